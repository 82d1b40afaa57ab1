// OpenSession and the replaceable factory behind it; the defaults of Session's optional members.
#include <cstdlib>

#include "base/exceptions.h"
#include "provider/provider.h"
#include "provider/sqlite_session.h"
#ifdef DBSUITE_WITH_SERVER
#include "provider/pg_session.h"
#endif

namespace provider {

namespace {

// Built on the first call, so it is ready even for code that runs during static initialisation;
// the reference lets SetSessionFactory replace it in place.
SessionFactory& Factory() {
    static SessionFactory factory;
    return factory;
}

}  // namespace

std::vector<base::Variant> Session::ReadRow(const Rowset& rowset, std::int64_t) {
    throw base::EProviderError("The record in '" + rowset.baseTable +
                               "' cannot be read back through this session");
}

// Gives back no store at all rather than an empty one, so a caller must test the pointer before
// using it.
std::unique_ptr<RowStore> Session::MatchingRows(const std::string&, SourceKind, const Rowset&,
                                                const std::vector<TextMatch>&) {
    return nullptr;
}

bool Session::ChangesData(const std::string&) {
    return false;
}

// Follows ChangesData, so with both defaults every statement reports None.
StatementEffect Session::Effect(const std::string& sql) {
    return ChangesData(sql) ? StatementEffect::ChangesDatabase : StatementEffect::None;
}

std::unique_ptr<Session> OpenSession(const std::string& connectionString) {
    // An installed factory takes precedence: DBSUITE_SERVER is then not even read.
    if (Factory()) {
        return Factory()(connectionString);
    }
    // DBSUITE_SERVER names a database server whose schemas stand for the .mdb files.
    const char* server = std::getenv("DBSUITE_SERVER");
    // Set but empty counts as unset and leads to SQLite.
    if (server != nullptr && *server != '\0') {
#ifdef DBSUITE_WITH_SERVER
        return OpenServerSession(server, connectionString);
#else
        // Throws instead of falling through to SQLite, which would open a different database from
        // the one asked for.
        throw base::EProviderError(
            "DBSUITE_SERVER is set, but this build cannot open a database server (libpq was not "
            "found when it was built)");
#endif
    }
    return OpenSqliteSession(connectionString);
}

// Affects later OpenSession calls only; an empty factory brings back the built-in choice.
void SetSessionFactory(SessionFactory factory) {
    Factory() = std::move(factory);
}

}  // namespace provider
