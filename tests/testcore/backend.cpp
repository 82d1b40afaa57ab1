/*
 * Decides which store a test runs on and supplies the one over files. MakeBackend builds a
 * FileBackend, or calls the factory that SetServerBackendFactory has stored, which must happen
 * first. FileBackend turns a database name into the relative file name "NAME.mdb", so its calls
 * depend on the folder entered by its TempFolder member still being the current directory.
 */
#include "tests/testcore/backend.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "tests/testcore/folder.h"
#include "tests/testcore/sqlite_file.h"

namespace testcore {

namespace {

// A static inside a function is initialised at the first call, so a registration made during
// another file's static initialisation works in whatever order the files come.
ServerBackendFactory& ServerFactory() {
    static ServerBackendFactory factory = nullptr;
    return factory;
}

// SQLite locks the file, not a row: another connection's write transaction.
class FileHold : public Backend::Hold {
public:
    explicit FileHold(const std::string& file) {
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first
        // write and hold nobody off.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // The message belongs to the handle, so it is copied before the close. Closing is
            // needed here because the destructor does not run after a throwing constructor.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error(file + ": cannot lock: " + message);
        }
    }
    ~FileHold() override {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

class FileBackend : public Backend {
public:
    // A DBSUITE_SERVER left in the environment would send OpenRealSession to the server instead of
    // this folder's files.
    FileBackend() { unsetenv("DBSUITE_SERVER"); }
    Store Kind() const override { return Store::File; }

    std::string Make(const std::string& name, const std::string& sql) override {
        testcore::Exec(name + ".mdb", sql);
        return name + ".mdb";
    }

    std::string Sample(const std::string& name) override {
        const std::filesystem::path built =
            std::filesystem::path(DBSUITE_SAMPLE_DIR) / (name + ".mdb");
        std::error_code error;
        std::filesystem::copy_file(built, folder_.Path() / (name + ".mdb"),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            throw std::runtime_error("cannot copy " + built.string() + ": " + error.message());
        }
        return name + ".mdb";
    }

    void Exec(const std::string& name, const std::string& sql) override {
        testcore::Exec(name + ".mdb", sql);
    }

    std::vector<std::string> Rows(const std::string& name, const std::string& sql,
                                  const std::string& null) override {
        return QueryRows(name + ".mdb", sql, null);
    }

    std::string AddedOrder() const override { return "rowid"; }

    // The table and the condition are ignored: the hold covers the whole file, so a write to
    // another table is kept out too.
    std::unique_ptr<Hold> HoldRows(const std::string& name, const std::string&,
                                   const std::string&) override {
        return std::make_unique<FileHold>(name + ".mdb");
    }

private:
    TempFolder folder_;
};

}  // namespace

const char* StoreName(Store store) {
    return store == Store::Server ? "Server" : "File";
}

// Only the exact text "server" selects the server; an unset variable or "Server" gives the file
// store.
std::vector<Store> StoresUnderTest() {
    const char* store = getenv("DBSUITE_TEST_STORE");
    if (store != nullptr && std::string(store) == "server") {
        return {Store::Server};
    }
    return {Store::File};
}

std::string Backend::Connection(const std::string& dataSource) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dataSource +
           ";Persist Security Info=False";
}

std::string Backend::NameOf(const std::string& dataSource) {
    const std::string suffix = ".mdb";
    // The name must be longer than the suffix, so ".mdb" alone comes back unchanged. "DEPT.mdb"
    // has 8 characters and keeps its first 4; the comparison is case-sensitive, so "DEPT.MDB"
    // stays whole.
    if (dataSource.size() > suffix.size() &&
        dataSource.compare(dataSource.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return dataSource.substr(0, dataSource.size() - suffix.size());
    }
    return dataSource;
}

std::unique_ptr<Backend> MakeBackend(Store store) {
    if (store == Store::File) {
        return std::make_unique<FileBackend>();
    }
    if (ServerFactory() == nullptr) {
        throw std::runtime_error(
            "this test program was built without the test server (libpq and the PostgreSQL "
            "server programs, scripts/deps test)");
    }
    return ServerFactory()();
}

void SetServerBackendFactory(ServerBackendFactory factory) {
    ServerFactory() = factory;
}

}  // namespace testcore
