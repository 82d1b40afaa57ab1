// Where a test's databases live: a file in a fresh folder, or a schema of a throwaway PostgreSQL
// server (tests/server). A test written against a Backend runs once over each: it makes the
// database it needs (a sample, or a small one of its own SQL), opens it by the same connection
// string, and reads back what was written with SQLite or with libpq, never through the provider.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testcore {

enum class Store { File, Server };

// "File" or "Server": the last part of a shared test's name.
const char* StoreName(Store store);

// The stores this run of the test program tests on: the server alone when the environment holds
// DBSUITE_TEST_STORE=server (the CTest test "<program>_on_server"), else the file alone.
std::vector<Store> StoresUnderTest();

class Backend {
public:
    virtual ~Backend() = default;
    virtual Store Kind() const = 0;

    // Makes the database `name` from `sql` (the samples' SQL: tables, views and rows) and returns
    // the Data Source that opens it, "NAME.mdb". On the server the one loader that makes the
    // sample schemas translates it. Throws std::runtime_error naming what failed.
    virtual std::string Make(const std::string& name, const std::string& sql) = 0;
    // Makes the sample database `name` ("STUDENTS1", "DEPT", ...) as the programs find it: the
    // built file copied, or the sample's SQL loaded into the schema of that name.
    virtual std::string Sample(const std::string& name) = 0;

    // Runs `sql` on database `name` through a connection of the test's own: another program's
    // change. Throws std::runtime_error holding the database's message.
    virtual void Exec(const std::string& name, const std::string& sql) = 0;
    // The rows of `sql` on database `name`, each its values joined by "|", a NULL written as
    // `null`. Values read alike on both stores: a true-or-false value as 1 or 0, an amount
    // without trailing zeros, a time's fraction of a second in milliseconds, and the server's
    // hidden row identity left out.
    virtual std::vector<std::string> Rows(const std::string& name, const std::string& sql,
                                          const std::string& null = "NULL") = 0;
    // The expression that orders a table's rows as they were added ("rowid" on a file).
    virtual std::string AddedOrder() const = 0;

    // Another program's transaction that holds the rows of `table` matching `where` locked for
    // writing (a file is locked whole) until the Hold ends, when it is rolled back.
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    virtual std::unique_ptr<Hold> HoldRows(const std::string& name, const std::string& table,
                                           const std::string& where) = 0;

    // The connection string with which the data components open `dataSource`.
    static std::string Connection(const std::string& dataSource);
    // A Data Source's database name: "STUDENTS1.mdb" -> "STUDENTS1".
    static std::string NameOf(const std::string& dataSource);
};

// A backend of kind `store`, alive for one test: it makes a fresh folder the current directory
// and, for the server, a fresh server database that DBSUITE_SERVER names while it lives (the
// schemas may then be named as the samples are); everything is removed when it ends.
std::unique_ptr<Backend> MakeBackend(Store store);

// Made by tests/server when it is linked into the test program (registers itself).
using ServerBackendFactory = std::unique_ptr<Backend> (*)();
void SetServerBackendFactory(ServerBackendFactory factory);

}  // namespace testcore
