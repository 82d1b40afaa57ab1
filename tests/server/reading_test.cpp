// How a server session reads and what it lets a user write: a large table opens with its first
// rows and an exact count, the rest read from the same snapshot while other sessions write; a
// user without the right to write is refused at once; a value its column's kind cannot hold
// opens as text; a COPY to a server file is known for what it does and never run to be asked; a
// key's refusal names its columns though the server hides the values from the user, and never
// names the hidden row id.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/exceptions.h"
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
using provider::StatementEffect;
using servertest::kConnection;
using servertest::Message;
using testsupport::Change;
using testsupport::Image;

class ServerReading : public servertest::SessionOnServer {
protected:
    static std::string Students() { return Load("READ", servertest::SampleSql("STUDENTS1")); }
    // A table 数 of `rows` rows: n = 1..rows, t = 'r' || n.
    static std::string Numbers(int rows) {
        const std::string source = Load("BIG", "CREATE TABLE 数 (n INTEGER, t TEXT(20));");
        servertest::Conn owner = servertest::Connect(servertest::OwnerUri());
        EXPECT_TRUE(servertest::Exec(
            owner.get(), "INSERT INTO \"" + provider::SchemaOfDataSource(source) +
                             "\".数 (n, t) SELECT g, 'r' || g FROM generate_series(1, " +
                             std::to_string(rows) + ") AS g"));
        return source;
    }
    static std::string Quoted(const std::string& source) {
        return "\"" + provider::SchemaOfDataSource(source) + "\"";
    }
};

TEST_F(ServerReading, ALargeTableOpensWithItsFirstRowsAndTheRestComesFromTheSameSnapshot) {
    const std::string source = Numbers(20000);
    auto session = Open(source);
    auto rows = Table(*session, "数");
    EXPECT_EQ(rows->rows.Size(), 1024u);
    EXPECT_FALSE(rows->Complete());
    EXPECT_EQ(rows->Total(), 20000u);

    // Another session writes while the rest is unread: nothing makes it wait (a second's lock
    // timeout would fail the write), and the reading does not see it.
    servertest::Conn other = servertest::Connect(servertest::OwnerUri());
    ASSERT_TRUE(servertest::Exec(other.get(), "SET lock_timeout = '1s'"));
    const std::string table = Quoted(source) + ".数";
    ASSERT_TRUE(
        servertest::Exec(other.get(), "UPDATE " + table + " SET t = 'changed' WHERE n = 3000"));
    ASSERT_TRUE(servertest::Exec(other.get(), "DELETE FROM " + table + " WHERE n > 19990"));
    ASSERT_TRUE(servertest::Exec(other.get(), "INSERT INTO " + table + " (n) VALUES (0)"));
    // The session's own write goes through while its reading is open.
    RowImage mine = Image(*rows, 0);
    Change(mine, 1, base::Variant("mine"));
    session->UpdateRow(*rows, mine);

    // The last rows read ahead for Ctrl+End are those of the snapshot too.
    auto [last, at] = rows->Find(19999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Get(at, 0), base::Variant(std::int32_t{20000}));
    EXPECT_FALSE(rows->Complete());

    // The application reads the rest while it waits for events, as it reads a file's.
    EXPECT_TRUE(provider::ReadPendingRows(1000));
    EXPECT_EQ(rows->rows.Size(), 2024u);
    provider::FinishPendingReads();
    EXPECT_FALSE(provider::ReadPendingRows(1000));
    EXPECT_TRUE(rows->Complete());
    ASSERT_EQ(rows->rows.Size(), 20000u);
    for (size_t r = 0; r < rows->rows.Size(); ++r) {
        ASSERT_EQ(rows->rows.Get(r, 0), base::Variant(static_cast<std::int32_t>(r + 1))) << r;
    }
    EXPECT_EQ(rows->rows.Get(2999, 1), base::Variant("r3000"));
    EXPECT_NE(rows->rows.Rowid(19999), provider::kNoRowid);

    // Opened again, the table is as the others left it.
    auto now = Table(*session, "数");
    now->ReadAll();
    EXPECT_EQ(now->rows.Size(), 19991u);
    EXPECT_EQ(now->rows.Get(0, 1), base::Variant("mine"));
    EXPECT_EQ(now->rows.Get(2999, 1), base::Variant("changed"));
}

// The row id is the rows' identity: unique, so a write by it finds one row through its index
// (not by reading the table), and the first rows of a table come in its order without a sort.
TEST_F(ServerReading, TheRowIdIsUniqueAndIndexed) {
    const std::string source = Numbers(3);
    servertest::Conn owner = servertest::Connect(servertest::OwnerUri());
    const std::string table = Quoted(source) + ".数";
    PGresult* twice = PQexec(
        owner.get(),
        ("INSERT INTO " + table + " (n, _row_id) OVERRIDING SYSTEM VALUE VALUES (4, 1)").c_str());
    EXPECT_EQ(std::string(PQresultErrorField(twice, PG_DIAG_SQLSTATE)
                              ? PQresultErrorField(twice, PG_DIAG_SQLSTATE)
                              : ""),
              "23505");
    PQclear(twice);
    ASSERT_TRUE(servertest::Exec(owner.get(), "SET enable_seqscan = off"));
    PGresult* plan =
        PQexec(owner.get(), ("EXPLAIN SELECT * FROM " + table + " WHERE _row_id = 2").c_str());
    ASSERT_EQ(PQresultStatus(plan), PGRES_TUPLES_OK);
    EXPECT_NE(std::string(PQgetvalue(plan, 0, 0)).find("Index"), std::string::npos)
        << PQgetvalue(plan, 0, 0);
    PQclear(plan);
}

TEST_F(ServerReading, AShortTableIsReadWholeAndATableInTheUsersTransactionShowsItsChanges) {
    const std::string source = Numbers(1024);
    auto session = Open(source);
    auto exact = Table(*session, "数");
    EXPECT_TRUE(exact->Complete());
    EXPECT_EQ(exact->rows.Size(), 1024u);

    session->Open("BEGIN", SourceKind::Statement, {});
    session->Open("DELETE FROM 数 WHERE n > 10", SourceKind::Statement, {});
    auto inside = Table(*session, "数");
    EXPECT_TRUE(inside->Complete());
    EXPECT_EQ(inside->rows.Size(), 10u);
    session->Open("ROLLBACK", SourceKind::Statement, {});
    EXPECT_EQ(Table(*session, "数")->rows.Size(), 1024u);
}

TEST_F(ServerReading, AServerLostWhileTheRestIsReadIsReported) {
    const std::string source = Numbers(3000);
    auto session = Open(source);
    auto rows = Table(*session, "数");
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
    // The session goes on, and the table opens again.
    auto again = Table(*session, "数");
    again->ReadAll();
    EXPECT_EQ(again->rows.Size(), 3000u);
}

TEST_F(ServerReading, AUserWithoutTheRightToWriteIsRefusedAtOnce) {
    const std::string source = Students();
    const std::string schema = Quoted(source);
    servertest::Conn super = servertest::Connect(servertest::SuperuserUri());
    ASSERT_TRUE(servertest::Exec(super.get(),
                                 "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                                 "= 'reader') THEN CREATE ROLE reader LOGIN; END IF; END $$"));
    servertest::Conn owner = servertest::Connect(servertest::OwnerUri());
    ASSERT_TRUE(servertest::Exec(owner.get(), "GRANT USAGE ON SCHEMA " + schema + " TO reader"));
    ASSERT_TRUE(servertest::Exec(owner.get(),
                                 "GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO reader"));
    const std::string readerUri = servertest::OwnerUri().replace(
        servertest::OwnerUri().find("user=owner"), 10, "user=reader");
    setenv("DBSUITE_SERVER", readerUri.c_str(), 1);

    // Reading only: the session is read-only, every result too.
    auto reading = Open(source);
    EXPECT_TRUE(reading->ReadOnly());
    auto scores = Table(*reading, "成绩单");
    EXPECT_EQ(scores->rows.Size(), 24u);
    EXPECT_TRUE(scores->baseTable.empty());
    EXPECT_FALSE(scores->columns[0].Writable());
    RowImage row = Image(*scores, 0);
    Change(row, 1, base::Variant(std::int16_t{1}));
    const std::string readOnly = Message([&] { reading->UpdateRow(*scores, row); });
    EXPECT_NE(readOnly, "(no error)");
    EXPECT_EQ(readOnly.find("permission denied"), std::string::npos) << readOnly;
    // A program's table refuses the edit itself, before anything is typed.
    db::TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(kConnection + source);
    table.SetTableName("成绩单");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 24);
    EXPECT_FALSE(table.CanModify());
    try {
        table.Edit();
        ADD_FAILURE() << "the edit was not refused";
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ADOTable1: Cannot modify a read-only dataset");
    }
    table.Close();

    // Allowed to change the rows of one table but not to add any: the rows of that table may be
    // edited, an insertion is refused before it is sent, and the other tables stay read-only.
    ASSERT_TRUE(servertest::Exec(owner.get(), "GRANT UPDATE ON " + schema + ".成绩单 TO reader"));
    auto editing = Open(source);
    EXPECT_FALSE(editing->ReadOnly());
    auto editable = Table(*editing, "成绩单");
    EXPECT_EQ(editable->baseTable, "成绩单");
    RowImage edit = Image(*editable, 0);
    Change(edit, 1, base::Variant(std::int16_t{1}));
    editing->UpdateRow(*editable, edit);
    RowImage added;
    added.current.assign(editable->columns.size(), base::Variant::Null());
    added.changed.assign(editable->columns.size(), false);
    Change(added, 0, base::Variant("新生"));
    const std::string refused = "The table '成绩单' in '" + source +
                                "' is read-only to you: the server gives you no right to change it";
    EXPECT_EQ(Message([&] { editing->InsertRow(*editable, added); }), refused);
    EXPECT_EQ(Message([&] { editing->DeleteRow(*editable, Image(*editable, 1)); }), refused);
    EXPECT_TRUE(Table(*editing, "通讯录")->baseTable.empty());
    // A statement the server refuses for want of a right says so in the same words.
    EXPECT_EQ(Message([&] {
                  editing->Open("DELETE FROM 成绩单", SourceKind::Statement, {});
              }).rfind("The server holding '" + source + "' refuses it: permission denied", 0),
              0u);
    setenv("DBSUITE_SERVER", servertest::OwnerUri().c_str(), 1);
    auto check = Table(*Open(source), "成绩单");
    EXPECT_EQ(check->rows.Size(), 24u);
    EXPECT_EQ(check->rows.Get(0, 1), base::Variant(std::int16_t{1}));
}

TEST_F(ServerReading, AKeysRefusalNamesItsColumnsThoughTheServerHidesItsValuesFromTheUser) {
    const std::string source =
        Load("HIDDEN",
             "CREATE TABLE 名册 (学号 INTEGER, 班 SMALLINT, UNIQUE (班, 学号));"
             "INSERT INTO 名册 VALUES (1, 1);");
    const std::string schema = Quoted(source);
    servertest::Conn super = servertest::Connect(servertest::SuperuserUri());
    ASSERT_TRUE(servertest::Exec(super.get(),
                                 "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                                 "= 'adder') THEN CREATE ROLE adder LOGIN; END IF; END $$"));
    servertest::Conn owner = servertest::Connect(servertest::OwnerUri());
    ASSERT_TRUE(servertest::Exec(owner.get(), "GRANT USAGE ON SCHEMA " + schema + " TO adder"));
    ASSERT_TRUE(servertest::Exec(owner.get(), "GRANT INSERT ON " + schema + ".名册 TO adder"));
    const std::string adderUri =
        servertest::OwnerUri().replace(servertest::OwnerUri().find("user=owner"), 10, "user=adder");
    const std::string insert = "INSERT INTO 名册 (学号, 班) VALUES (1, 1)";
    // The user may add rows but not read them: the server's refusal leaves out the key's detail.
    servertest::Conn adder = servertest::Connect(adderUri);
    PGresult* own = PQexec(adder.get(), ("INSERT INTO " + schema + ".名册 VALUES (1, 1)").c_str());
    EXPECT_EQ(std::string(PQresultErrorField(own, PG_DIAG_SQLSTATE)), "23505");
    EXPECT_EQ(PQresultErrorField(own, PG_DIAG_MESSAGE_DETAIL), nullptr);
    PQclear(own);

    setenv("DBSUITE_SERVER", adderUri.c_str(), 1);
    auto session = Open(source);
    const std::string refused =
        "The change was refused: UNIQUE constraint failed: 名册.班, 名册.学号";
    EXPECT_EQ(Message([&] { session->Open(insert, SourceKind::Statement, {}); }), refused);
    // Inside the user's own transaction, which the refusal leaves taking nothing more until it is
    // rolled back, the key is read from the catalog on a connection of its own.
    session->Open("BEGIN", SourceKind::Statement, {});
    EXPECT_EQ(Message([&] { session->Open(insert, SourceKind::Statement, {}); }), refused);
    session->Open("ROLLBACK", SourceKind::Statement, {});
    setenv("DBSUITE_SERVER", servertest::OwnerUri().c_str(), 1);
    auto check = Table(*Open(source), "名册");
    check->ReadAll();
    EXPECT_EQ(check->rows.Size(), 1u);
}

TEST_F(ServerReading, ARefusalOfTheHiddenRowIdNamesItAsTheFileNamesARowsIdentity) {
    const std::string source = Load("ROWID",
                                    "CREATE TABLE 名册 (学号 INTEGER NOT NULL);"
                                    "INSERT INTO 名册 VALUES (1);");
    auto session = Open(source);
    // Only a statement that sets the row id itself, past its refusal of any value, can meet them.
    const std::string given = "INSERT INTO 名册 (学号, _row_id) OVERRIDING SYSTEM VALUE VALUES ";
    EXPECT_EQ(Message([&] { session->Open(given + "(2, 1)", SourceKind::Statement, {}); }),
              "The change was refused: UNIQUE constraint failed: 名册.rowid");
    EXPECT_EQ(Message([&] { session->Open(given + "(2, NULL)", SourceKind::Statement, {}); }),
              "The change was refused: NOT NULL constraint failed: 名册.rowid");
}

TEST_F(ServerReading, AValueItsColumnsKindCannotHoldOpensAsItsText) {
    const std::string source = Load("FOREIGN",
                                    "CREATE TABLE 杂 (名 TEXT(10), n INTEGER, d DATETIME, "
                                    "m CURRENCY);"
                                    "INSERT INTO 杂 VALUES ('a', 1, '2024-01-02 03:04:05', 1.5);");
    servertest::Conn owner = servertest::Connect(servertest::OwnerUri());
    const std::string table = Quoted(source) + ".杂";
    // Values another program put there that the columns' kinds cannot hold.
    ASSERT_TRUE(
        servertest::Exec(owner.get(), "ALTER TABLE " + table + " ALTER COLUMN n TYPE bigint"));
    ASSERT_TRUE(servertest::Exec(owner.get(), "INSERT INTO " + table +
                                                  " (名, n, d, m) VALUES ('b', 1099511627776, "
                                                  "'infinity', 'NaN')"));
    auto session = Open(source);
    auto rows = Table(*session, "杂");
    ASSERT_EQ(rows->rows.Size(), 2u);
    EXPECT_EQ(rows->rows.Get(0, 1), base::Variant(std::int32_t{1}));
    EXPECT_EQ(rows->rows.Get(1, 1), base::Variant("1099511627776"));
    EXPECT_EQ(rows->rows.Get(1, 2), base::Variant("infinity"));
    EXPECT_EQ(rows->rows.Get(1, 3), base::Variant("NaN"));
    // The row is found again by those texts: another field of it can be changed.
    RowImage row = Image(*rows, 1);
    Change(row, 0, base::Variant("c"));
    session->UpdateRow(*rows, row);
    auto again = Table(*session, "杂");
    EXPECT_EQ(again->rows.Get(1, 0), base::Variant("c"));
    EXPECT_EQ(again->rows.Get(1, 1), base::Variant("1099511627776"));
}

TEST_F(ServerReading, ACopyToAServerFileIsKnownAsWritingAFileAndNeverRunToBeAsked) {
    const std::string source = Students();
    auto session = Open(source);
    // The owner may not write server files: the server refuses such a COPY when it runs.
    const std::string file = servertest::SocketFolder() + "/copy.txt";
    const struct {
        std::string sql;
        StatementEffect effect;
    } cases[] = {
        {"COPY 成绩单 TO '" + file + "'", StatementEffect::None},
        {"copy (SELECT 'a TO b' FROM 成绩单) to program 'cat > " + file + "'",
         StatementEffect::None},
        {"COPY 成绩单 TO STDOUT", StatementEffect::None},
        {"COPY 成绩单 (姓名) FROM '" + file + "'", StatementEffect::ChangesDatabase},
        {"COPY 成绩单 FROM STDIN", StatementEffect::ChangesDatabase},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(session->Effect(c.sql), c.effect) << c.sql;
    }
    EXPECT_EQ(Message([&] {
                  session->Open(cases[0].sql, SourceKind::Statement, {});
              }).rfind("The server holding '" + source + "' refuses it:", 0),
              0u);
    // Rows are not copied through the program; the session takes the next statement.
    for (const char* sql : {"COPY 成绩单 TO STDOUT", "COPY 成绩单 FROM STDIN"}) {
        EXPECT_EQ(Message([&] {
                      session->Open(sql, SourceKind::Statement, {});
                  }).rfind("Rows cannot be copied to or from this program", 0),
                  0u)
            << sql;
        EXPECT_EQ(Table(*session, "成绩单")->rows.Size(), 24u) << sql;
    }

    // A superuser may: the question says so, and asking writes nothing.
    setenv("DBSUITE_SERVER",
           servertest::OwnerUri()
               .replace(servertest::OwnerUri().find("user=owner"), 10, "user=postgres")
               .c_str(),
           1);
    auto super = Open(source);
    EXPECT_EQ(super->Effect(cases[0].sql), StatementEffect::WritesFile);
    EXPECT_EQ(super->Effect(cases[1].sql), StatementEffect::WritesFile);
    EXPECT_EQ(super->Effect(cases[2].sql), StatementEffect::None);
    EXPECT_FALSE(std::filesystem::exists(file));
    super->Open(cases[0].sql, SourceKind::Statement, {});
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
