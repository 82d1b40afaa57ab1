// How a server session reads a query's rows: one that gives many rows opens with its first rows
// and an exact count, its parameters bound, the rest read from the same snapshot while other
// sessions write; one that sorts, groups or gives few rows, or one inside the user's transaction,
// is read whole; a query that writes through a function, and any other statement, runs once on
// the session's connection, never in the reading snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/ado_components.h"
#include "provider/pg_session.h"
#include "provider/provider.h"
#include "tests/server/server.h"
#include "tests/server/session_fixture.h"
#include "tests/support/row_image.h"

namespace {

using provider::OpenResult;
using provider::Param;
using provider::RowImage;
using provider::Rowset;
using provider::SourceKind;
using servertest::kConnection;
using servertest::Message;
using testsupport::Change;
using testsupport::Image;

Param Value(base::Variant v) {
    Param p;
    p.value = std::move(v);
    return p;
}

class ServerStatementReading : public servertest::SessionOnServer {
protected:
    void SetUp() override {
        SessionOnServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        owner_ = servertest::Connect(servertest::OwnerUri());
    }

    // A schema of its own with a table 数 of `rows` rows: n = 1..rows, t = 'r' || n; the Data
    // Source.
    std::string Numbers(int rows) {
        const std::string source = Load("STMT", "CREATE TABLE 数 (n INTEGER, t TEXT(20));");
        table_ = "\"" + provider::SchemaOfDataSource(source) + "\".数";
        EXPECT_TRUE(servertest::Exec(owner_.get(), "INSERT INTO " + table_ +
                                                       " (n, t) SELECT g, 'r' || g FROM "
                                                       "generate_series(1, " +
                                                       std::to_string(rows) + ") AS g"));
        EXPECT_TRUE(servertest::Exec(owner_.get(), "ANALYZE " + table_));
        return source;
    }
    static std::unique_ptr<Rowset> Query(provider::Session& s, const std::string& sql,
                                         const std::vector<Param>& params = {}) {
        OpenResult r = s.Open(sql, SourceKind::Statement, params);
        EXPECT_TRUE(r.rowset) << sql;
        return std::move(r.rowset);
    }
    // One number the server gives for `sql`, asked on a connection of the test's own.
    std::string Ask(const std::string& sql) {
        PGresult* r = PQexec(owner_.get(), sql.c_str());
        std::string value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                                ? PQgetvalue(r, 0, 0)
                                : "(" + std::string(PQresultErrorMessage(r)) + ")";
        PQclear(r);
        return value;
    }

    servertest::Conn owner_;
    std::string table_;  // 数, qualified by its schema
};

TEST_F(ServerStatementReading, AQueryOfManyRowsOpensWithItsFirstRowsAndTheRestFromOneSnapshot) {
    const std::string source = Numbers(20000);
    auto session = Open(source);
    // The text value holds a quote and a marker: bound, never spliced into the statement.
    auto rows = Query(*session, "SELECT * FROM 数 WHERE n > ? AND t <> ? AND t <> 'x?'",
                      {Value(base::Variant(std::int32_t{100})), Value(base::Variant("r' OR '1"))});
    EXPECT_EQ(rows->rows.Size(), 1024u);
    EXPECT_FALSE(rows->Complete());
    EXPECT_EQ(rows->Total(), 19900u);
    EXPECT_EQ(rows->rows.Get(0, 0), base::Variant(std::int32_t{101}));
    EXPECT_EQ(rows->baseTable, "数");

    // Another session writes while the rest is unread: nothing makes it wait (a second's lock
    // timeout would fail the write), and the reading does not see it.
    servertest::Conn other = servertest::Connect(servertest::OwnerUri());
    ASSERT_TRUE(servertest::Exec(other.get(), "SET lock_timeout = '1s'"));
    ASSERT_TRUE(
        servertest::Exec(other.get(), "UPDATE " + table_ + " SET t = 'changed' WHERE n = 3000"));
    ASSERT_TRUE(servertest::Exec(other.get(), "DELETE FROM " + table_ + " WHERE n > 19990"));
    ASSERT_TRUE(servertest::Exec(other.get(), "INSERT INTO " + table_ + " (n) VALUES (20001)"));
    // The session's own write through the result goes through while its reading is open.
    RowImage mine = Image(*rows, 0);
    Change(mine, 1, base::Variant("mine"));
    session->UpdateRow(*rows, mine);

    // The application reads the rest while it waits for events.
    EXPECT_TRUE(provider::ReadPendingRows(1000));
    EXPECT_EQ(rows->rows.Size(), 2024u);
    // A row near the end is read through, in the same snapshot.
    auto [last, at] = rows->Find(19899);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Get(at, 0), base::Variant(std::int32_t{20000}));
    provider::FinishPendingReads();
    EXPECT_TRUE(rows->Complete());
    ASSERT_EQ(rows->rows.Size(), 19900u);
    for (size_t r = 0; r < rows->rows.Size(); ++r) {
        ASSERT_EQ(rows->rows.Get(r, 0), base::Variant(static_cast<std::int32_t>(r + 101))) << r;
    }
    EXPECT_EQ(rows->rows.Get(2899, 1), base::Variant("r3000"));

    // Opened again, the query gives what the others left.
    auto now = Query(*session, "SELECT * FROM 数 WHERE n > ? ORDER BY _row_id",
                     {Value(base::Variant(std::int32_t{100}))});
    now->ReadAll();
    EXPECT_EQ(now->rows.Size(), 19891u);
    EXPECT_EQ(now->rows.Get(0, 1), base::Variant("mine"));
    EXPECT_EQ(now->rows.Get(2899, 1), base::Variant("changed"));
}

TEST_F(ServerStatementReading, AQueryWhoseCountWouldCostItsWorkAgainIsReadWhole) {
    const std::string source = Numbers(20000);
    auto session = Open(source);
    const struct {
        const char* sql;
        bool inPart;
        size_t rows;
        std::int32_t first;
    } cases[] = {
        {"SELECT n, t FROM 数", true, 20000, 1},
        {"select * from 数 where n > 10 -- the last line is a comment", true, 19990, 11},
        {"SELECT * FROM 数 ORDER BY _row_id;", true, 20000, 1},     // in the index's order
        {"SELECT * FROM 数 ORDER BY n DESC", false, 20000, 20000},  // sorted
        {"SELECT n % 3000 AS k, count(*) FROM 数 GROUP BY 1 ORDER BY 1", false, 3000, 0},
        {"SELECT * FROM 数 WHERE n <= 5000", false, 5000, 1},  // few rows
        {"SELECT * FROM 数 WHERE n > 0 LIMIT 3000", false, 3000, 1},
        {"(SELECT n FROM 数) UNION ALL (SELECT n FROM 数)", true, 40000, 1},
        {"VALUES (1), (2)", false, 2, 1},
        // Rows that a second run (the count) could give otherwise.
        {"SELECT *, random() FROM 数", false, 20000, 1},
        {"SELECT * FROM 数 TABLESAMPLE SYSTEM (100)", false, 20000, 1},
    };
    for (const auto& c : cases) {
        auto rows = Query(*session, c.sql);
        ASSERT_TRUE(rows) << c.sql;
        EXPECT_EQ(!rows->Complete(), c.inPart) << c.sql;
        EXPECT_EQ(rows->Total(), c.rows) << c.sql;
        EXPECT_EQ(rows->rows.Get(0, 0), base::Variant(c.first)) << c.sql;
        rows->ReadAll();
        EXPECT_EQ(rows->rows.Size(), c.rows) << c.sql;
    }

    // Inside the user's own transaction a query is read whole there, with what it changed.
    session->Open("BEGIN", SourceKind::Statement, {});
    session->Open("DELETE FROM 数 WHERE n > 15000", SourceKind::Statement, {});
    auto inside = Query(*session, "SELECT * FROM 数");
    EXPECT_TRUE(inside->Complete());
    EXPECT_EQ(inside->rows.Size(), 15000u);
    session->Open("ROLLBACK", SourceKind::Statement, {});
    EXPECT_EQ(Query(*session, "SELECT * FROM 数")->Total(), 20000u);
}

TEST_F(ServerStatementReading, AStatementThatWritesRunsOnceAndNeverInTheSnapshot) {
    const std::string source = Numbers(20000);
    const std::string schema = source.substr(0, source.size() - 4);
    const std::string log = "\"" + schema + "\".计";
    ASSERT_TRUE(servertest::Exec(owner_.get(), "CREATE TABLE " + log + " (k integer)"));
    ASSERT_TRUE(servertest::Exec(owner_.get(), "CREATE FUNCTION \"" + schema +
                                                   "\".bump() RETURNS integer LANGUAGE sql "
                                                   "VOLATILE AS $$INSERT INTO " +
                                                   log + " VALUES (1) RETURNING k$$"));
    auto session = Open(source);
    const std::string count = "SELECT count(*) FROM " + log;
    // A query that writes through a function in each row: refused by the reading snapshot before
    // anything was written, then run once.
    auto bumped = Query(*session, "SELECT n, bump() FROM 数");
    EXPECT_TRUE(bumped->Complete());
    EXPECT_EQ(bumped->rows.Size(), 20000u);
    EXPECT_EQ(Ask(count), "20000");
    // A query with a writing part: the cursor refuses it, it runs once.
    auto added = Query(*session,
                       "WITH x AS (INSERT INTO 数 (n) SELECT g FROM generate_series(1, 20000) AS g "
                       "RETURNING n) SELECT n FROM x");
    EXPECT_TRUE(added->Complete());
    EXPECT_EQ(added->rows.Size(), 20000u);
    EXPECT_EQ(Ask("SELECT count(*) FROM " + table_), "40000");
    // A change that gives rows back runs once.
    auto returned =
        Query(*session, "DELETE FROM 数 WHERE n > ? RETURNING n", {Value(base::Variant(10))});
    EXPECT_TRUE(returned->Complete());
    EXPECT_EQ(returned->rows.Size(), 39980u);
    EXPECT_EQ(Ask("SELECT count(*) FROM " + table_), "20");
    // A query taking its rows' locks is not read in a snapshot that may take none.
    ASSERT_TRUE(servertest::Exec(owner_.get(), "INSERT INTO " + table_ +
                                                   " (n) SELECT g FROM generate_series(1, 20000) "
                                                   "AS g; ANALYZE " +
                                                   table_));
    auto locked = Query(*session, "SELECT * FROM 数 FOR UPDATE");
    EXPECT_TRUE(locked->Complete());
    EXPECT_EQ(locked->rows.Size(), 20020u);

    // The session's own change of a table it is still reading, by name or by a query, waits for
    // no snapshot of its own: the reading is finished first.
    const struct {
        const char* source;
        SourceKind kind;
        const char* change;
    } readings[] = {
        {"SELECT * FROM 数", SourceKind::Statement, "ALTER TABLE 数 ADD COLUMN e1 integer"},
        {"数", SourceKind::Table, "ALTER TABLE 数 ADD COLUMN e2 integer"},
    };
    size_t columns = 2;
    for (const auto& r : readings) {
        auto reading = std::move(session->Open(r.source, r.kind, {}).rowset);
        ASSERT_TRUE(reading) << r.source;
        ASSERT_FALSE(reading->Complete()) << r.source;
        EXPECT_EQ(Message([&] { session->Open(r.change, SourceKind::Statement, {}); }),
                  "(no error)")
            << r.source;
        EXPECT_TRUE(reading->Complete()) << r.source;
        EXPECT_EQ(reading->rows.Size(), 20020u) << r.source;
        EXPECT_EQ(Query(*session, "SELECT * FROM 数 WHERE n = 1")->columns.size(), ++columns)
            << r.source;
    }
}

// A program's query with a parameter shows its first rows and its exact record count at once, and
// its last record, which it saves when edited.
TEST_F(ServerStatementReading, AProgramsQueryOpensWithItsCountAndLastRecord) {
    const std::string source = Numbers(20000);
    db::TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnectionString(kConnection + source);
    q.SQL().Add("SELECT n, t FROM 数 WHERE n > :least");
    ASSERT_EQ(q.Parameters().Count(), 1);
    q.Parameters()[0].Value = base::Variant(std::int32_t{100});
    q.Open();
    EXPECT_EQ(q.RecordCount(), 19900);
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 101);
    EXPECT_TRUE(provider::ReadPendingRows(1));  // the rest is still to read
    q.Last();
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 20000);
    EXPECT_EQ(q.FieldByName("t")->AsString(), "r20000");
    q.Edit();
    q.FieldByName("t")->SetAsString("last");
    q.Post();
    q.Close();
    EXPECT_EQ(Ask("SELECT t FROM " + table_ + " WHERE n = 20000"), "last");
}

// A reading connection has only the session's own settings: a query after the user changed the
// session's (its search path, a temporary table of the same name) reads what the user's
// connection sees.
TEST_F(ServerStatementReading, AQueryReadsWhatTheSessionsOwnSettingsShow) {
    const std::string other = Numbers(25000);
    const std::string otherSchema = "\"" + provider::SchemaOfDataSource(other) + "\"";
    const std::string source = Numbers(20000);
    const struct {
        std::string setting;
        size_t rows;
    } cases[] = {
        {"CREATE TEMP TABLE 数 AS SELECT g AS n FROM generate_series(1, 30000) AS g", 30000},
        {"SET search_path = " + otherSchema, 25000},
        {"SELECT set_config('search_path', '" + otherSchema + "', false)", 25000},
        {"DO $$ BEGIN PERFORM set_config('search_path', '" + otherSchema + "', false); END $$",
         25000},
    };
    for (const auto& c : cases) {
        auto session = Open(source);
        EXPECT_EQ(Query(*session, "SELECT * FROM 数")->Total(), 20000u) << c.setting;
        session->Open(c.setting, SourceKind::Statement, {});
        auto rows = Query(*session, "SELECT * FROM 数");
        rows->ReadAll();
        EXPECT_EQ(rows->rows.Size(), c.rows) << c.setting;
    }
}

TEST_F(ServerStatementReading, AServerLostWhileAQuerysRestIsReadIsReported) {
    const std::string source = Numbers(20000);
    auto session = Open(source);
    auto rows = Query(*session, "SELECT * FROM 数 WHERE n > ?", {Value(base::Variant(0))});
    ASSERT_FALSE(rows->Complete());
    servertest::Conn super = servertest::Connect(servertest::SuperuserUri());
    ASSERT_TRUE(servertest::Exec(super.get(),
                                 "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                 "WHERE usename = 'owner' AND state = 'idle in transaction'"));
    const std::string lost = Message([&] { rows->ReadAll(); });
    EXPECT_EQ(lost.rfind("The connection to the server holding '" + source + "' was lost", 0), 0u)
        << lost;
    EXPECT_TRUE(rows->Complete());
    EXPECT_EQ(rows->rows.Size(), 1024u);
    // The session goes on, and the query opens again.
    auto again = Query(*session, "SELECT * FROM 数 WHERE n > ?", {Value(base::Variant(0))});
    EXPECT_FALSE(again->Complete());
    again->ReadAll();
    EXPECT_EQ(again->rows.Size(), 20000u);
}

}  // namespace
