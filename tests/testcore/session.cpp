/*
 * Lets a test replace the sessions that provider::OpenSession makes, or open a real one itself.
 * ScopedSessionFactory installs a factory for its lifetime, and OpenRealSession picks server or
 * file without asking that factory, so a replacement can wrap its result without calling itself.
 */
#include "tests/testcore/session.h"

#include <cstdlib>
#include <utility>

#include "base/exceptions.h"
#include "provider/sqlite_session.h"
#ifdef DBSUITE_WITH_SERVER
#include "provider/pg_session.h"
#endif

namespace testcore {

FailingSession::FailingSession(std::string text, std::string fileName, bool readOnly)
    : text_(std::move(text)), fileName_(std::move(fileName)), readOnly_(readOnly) {}

provider::OpenResult FailingSession::Open(const std::string&, provider::SourceKind,
                                          const std::vector<provider::Param>&) {
    throw base::EProviderError(text_);
}

std::int64_t FailingSession::InsertRow(const provider::Rowset&, const provider::RowImage&) {
    return provider::kNoRowid;
}

ScopedSessionFactory::ScopedSessionFactory(provider::SessionFactory factory) {
    provider::SetSessionFactory(std::move(factory));
}

// The empty factory is set, not the one in force before, so ending an inner scope also ends the
// effect of an outer one.
ScopedSessionFactory::~ScopedSessionFactory() {
    provider::SetSessionFactory({});
}

std::unique_ptr<provider::Session> OpenRealSession(const std::string& connectionString) {
    // As provider::OpenSession chooses (provider/session_factory.cpp).
    const char* server = std::getenv("DBSUITE_SERVER");
    // An empty DBSUITE_SERVER counts as unset. A build without server support throws when it is
    // set, so a run meant for the server cannot pass on a file unnoticed.
    if (server != nullptr && *server != '\0') {
#ifdef DBSUITE_WITH_SERVER
        return provider::OpenServerSession(server, connectionString);
#else
        throw base::EProviderError(
            "DBSUITE_SERVER is set, but this build cannot open a database server (libpq was not "
            "found when it was built)");
#endif
    }
    return provider::OpenSqliteSession(connectionString);
}

}  // namespace testcore
