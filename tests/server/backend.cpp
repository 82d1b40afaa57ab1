// The server's Backend (tests/testcore/backend.h): each test on a fresh database of the throwaway
// server, its schemas made by the loader that makes the sample schemas, read back with libpq.
#include "tests/testcore/backend.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "databases/server_load.h"
#include "tests/server/server.h"
#include "tests/testcore/folder.h"

namespace servertest {

namespace {

// libpq gives a column's type only as a number, and libpq-fe.h has no names for the built-in
// types. Rows uses these three to pick the columns whose text it must rewrite.
constexpr Oid kBoolOid = 16;
constexpr Oid kNumericOid = 1700;
constexpr Oid kTimestampOid = 1114;

// A name as a quoted SQL identifier, inner quotes doubled: a"b becomes "a""b". Without quotes the
// server would fold STUDENTS1 to lower case and look for another schema.
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// "12.5000" -> "12.5", "3.0000" -> "3": an amount as SQLite gives its text.
std::string Amount(std::string text) {
    // Without a point the zeros at the end count: "100" must not become "1".
    if (text.find('.') == std::string::npos) {
        return text;
    }
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// A row lock: another session's open transaction that selected the rows for update.
// "09:30:00.25" -> "09:30:00.250": a time with a fraction as the file holds it, to the millisecond.
std::string Moment(std::string text) {
    const size_t dot = text.find('.');
    // Only a fraction of one or two digits is padded: ".25" has two, so one zero is added. Text
    // without a point, or with three digits or more, stays as it is.
    if (dot != std::string::npos && text.size() - dot - 1 < 3) {
        text.append(3 - (text.size() - dot - 1), '0');
    }
    return text;
}

// Keeps a transaction open on its own connection for as long as the object lives. The destructor
// rolls back before conn_ is destroyed, so the locks end with the object and nothing run through
// it is stored.
class RowHold : public testcore::Backend::Hold {
public:
    explicit RowHold(Conn conn) : conn_(std::move(conn)) {}
    ~RowHold() override {
        PGresult* r = PQexec(conn_.get(), "ROLLBACK");
        PQclear(r);
    }
    void Run(const std::string& sql) {
        PGresult* r = PQexec(conn_.get(), sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        // The message belongs to the result, so it is copied before PQclear frees it.
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error(sql + ": " + message);
        }
    }

private:
    Conn conn_;
};

// One fresh database per object, dropped with it. Make and Sample fill schemas in it, while Exec,
// Rows and HoldRows each open a connection of their own through On, so they see only what other
// sessions have committed.
class ServerBackend : public testcore::Backend {
public:
    ServerBackend() : database_(CreateDatabase()), uri_(OwnerUri(database_)) {
        // The variable is process-wide, so two of these objects alive at once would overwrite each
        // other's address.
        setenv("DBSUITE_SERVER", uri_.c_str(), 1);
    }
    ~ServerBackend() override {
        unsetenv("DBSUITE_SERVER");
        // An exception leaving a destructor would end the whole test program, so a failed drop is
        // reported as a test failure instead.
        try {
            DropDatabase(database_);
        } catch (const std::exception& e) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << e.what();
        }
    }

    testcore::Store Kind() const override { return testcore::Store::Server; }

    std::string Make(const std::string& name, const std::string& sql) override {
        // False means the schema was there before and `sql` was not loaded, so going on would test
        // other data.
        if (!databases::LoadIntoServer(uri_, name, sql, name + ".sql")) {
            throw std::runtime_error("the schema " + name + " is there already");
        }
        return name + ".mdb";
    }

    std::string Sample(const std::string& name) override {
        const std::string path = std::string(DBSUITE_SAMPLE_SQL) + "/" + name + ".sql";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read " + path);
        }
        std::ostringstream text;
        text << in.rdbuf();
        return Make(name, text.str());
    }

    void Exec(const std::string& name, const std::string& sql) override {
        Conn conn = On(name);
        PGresult* r = PQexec(conn.get(), sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error(name + ": " + sql + ": " + message);
        }
    }

    std::vector<std::string> Rows(const std::string& name, const std::string& sql,
                                  const std::string& null) override {
        Conn conn = On(name);
        PGresult* r = PQexec(conn.get(), sql.c_str());
        // A statement that returns no row set, such as an UPDATE, is refused here too; a query
        // that finds no rows gives an empty vector.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(name + ": " + sql + ": " + message);
        }
        std::vector<std::string> rows;
        for (int row = 0; row < PQntuples(r); ++row) {
            std::string line;
            bool first = true;
            for (int col = 0; col < PQnfields(r); ++col) {
                // Left out so that "select *" gives only the table's other columns.
                if (std::string(PQfname(r, col)) == "_row_id") {
                    continue;
                }
                // Testing `col` instead would put a bar at the front of the line when the skipped
                // column comes first.
                if (!first) {
                    line += "|";
                }
                first = false;
                // PQgetvalue gives an empty string for a null, so only this test tells the two
                // apart.
                if (PQgetisnull(r, row, col)) {
                    line += null;
                    continue;
                }
                const std::string value = PQgetvalue(r, row, col);
                if (PQftype(r, col) == kBoolOid) {
                    line += value == "t" ? "1" : "0";
                } else if (PQftype(r, col) == kNumericOid) {
                    line += Amount(value);
                } else if (PQftype(r, col) == kTimestampOid) {
                    line += Moment(value);
                } else {
                    line += value;
                }
            }
            rows.push_back(line);
        }
        PQclear(r);
        return rows;
    }

    std::string AddedOrder() const override { return "_row_id"; }

    std::unique_ptr<Hold> HoldRows(const std::string& name, const std::string& table,
                                   const std::string& where) override {
        auto hold = std::make_unique<RowHold>(On(name));
        // Outside a transaction block the row locks would be gone as soon as the SELECT ended. If
        // either Run throws, `hold` is destroyed and rolls back.
        hold->Run("BEGIN");
        hold->Run("SELECT 1 FROM " + table + " WHERE " + where + " FOR UPDATE");
        return hold;
    }

private:
    // A connection of the test's own whose names are those of schema `name`.
    Conn On(const std::string& name) {
        Conn conn(PQconnectdb(uri_.c_str()));
        // A failed connection normally still gives an object, which carries the message; it is
        // null only when memory ran out.
        if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
            throw std::runtime_error("cannot connect to the test server: " +
                                     std::string(conn ? PQerrorMessage(conn.get()) : ""));
        }
        PGresult* r =
            PQexec(conn.get(), ("SET search_path TO " + Quoted(name) + ", public").c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) {
            throw std::runtime_error("cannot reach the schema " + name);
        }
        return conn;
    }

    // Declared first, so the folder is made before the database and removed after it is dropped.
    // `database_` must also stay before `uri_`, which is built from it.
    testcore::TempFolder folder_;  // the programs' current folder, as over a file
    std::string database_;
    std::string uri_;
};

std::unique_ptr<testcore::Backend> MakeServerBackend() {
    return std::make_unique<ServerBackend>();
}

// Linked into a test program, the server is one of its stores.
const bool kRegistered = [] {
    testcore::SetServerBackendFactory(&MakeServerBackend);
    return true;
}();

}  // namespace

}  // namespace servertest
