// The provider's session on a server schema, against the throwaway server of server.h, with the
// samples loaded as makedb --server loads them.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/value_kinds.h"
#include "provider/pg_session.h"
#include "provider/provider.h"
#include "tests/server/server.h"
#include "tests/server/session_fixture.h"
#include "tests/support/row_image.h"

namespace {

using provider::ColumnType;
using provider::OpenResult;
using provider::Param;
using provider::RowImage;
using provider::Rowset;
using provider::SourceKind;
using provider::StatementEffect;
using servertest::Message;
using testsupport::Change;
using testsupport::ColumnOf;
using testsupport::Image;

std::vector<std::string> Column0(const Rowset& rs) {
    std::vector<std::string> names;
    for (size_t r = 0; r < rs.rows.Size(); ++r) {
        names.push_back(base::VarToStr(rs.rows.Get(r, 0)));
    }
    return names;
}

// Each test works on a schema of its own, loaded from a sample's SQL as makedb loads it.
class ServerSession : public servertest::SessionOnServer {
protected:
    // A new schema holding `sample`; returns the Data Source that opens it.
    static std::string Fresh(const std::string& sample) {
        return Load(sample, servertest::SampleSql(sample), sample + ".sql");
    }
};

TEST_F(ServerSession, SampleTablesAndStoredQueryReadAsFromTheFile) {
    // The schemas makedb --server loaded when the server started.
    auto session = Open("STUDENTS1.mdb");
    EXPECT_EQ(session->FileName(), "STUDENTS1.mdb");
    auto scores = Table(*session, "成绩单");
    ASSERT_EQ(scores->columns.size(), 4u);  // the hidden row id is not shown
    EXPECT_EQ(scores->columns[0].name, "姓名");
    EXPECT_EQ(scores->columns[0].type, ColumnType::Text);
    EXPECT_EQ(scores->columns[0].size, 10);
    EXPECT_EQ(scores->columns[1].type, ColumnType::SmallInt);
    EXPECT_EQ(scores->baseTable, "成绩单");
    EXPECT_TRUE(scores->hasRowid);
    ASSERT_EQ(scores->rows.Size(), 24u);
    EXPECT_EQ(Column0(*scores).front(), "张三");
    EXPECT_EQ(Column0(*scores).back(), "宋佳");
    EXPECT_TRUE(scores->rows.Get(5, 2).IsNull());  // 刘洋 has no 英语 score

    auto above = session->Open("语文大于60", SourceKind::Auto, {});
    ASSERT_TRUE(above.rowset);
    EXPECT_EQ(above.rowset->columns.size(), 4u);
    EXPECT_EQ(above.rowset->rows.Size(), 17u);
    for (size_t r = 0; r < above.rowset->rows.Size(); ++r) {
        EXPECT_GT(above.rowset->rows.Get(r, 1).Smallint(), 60);
    }

    auto sales = Open("SALES.mdb");
    auto rs = Table(*sales, "SALES");
    ASSERT_EQ(rs->rows.Size(), 8u);
    EXPECT_EQ(rs->columns[ColumnOf(*rs, "单价")].type, ColumnType::Currency);
    EXPECT_EQ(rs->columns[ColumnOf(*rs, "日期")].type, ColumnType::DateTime);
    EXPECT_EQ(rs->columns[ColumnOf(*rs, "已付款")].type, ColumnType::Boolean);
    EXPECT_EQ(rs->rows.Get(1, ColumnOf(*rs, "单价")).CurrencyValue().scaled, 12805000);
    EXPECT_EQ(base::VarToStr(rs->rows.Get(0, ColumnOf(*rs, "日期"))),
              base::VarToStr(
                  base::Variant(base::DateTime{*base::TextToDateTime("2024-01-08 09:30:00")})));
    EXPECT_EQ(rs->rows.Get(0, ColumnOf(*rs, "已付款")), base::Variant(true));
    EXPECT_EQ(rs->rows.Get(2, ColumnOf(*rs, "已付款")), base::Variant(false));
    for (const char* name : {"DEPT.mdb", "LEAVE.mdb", "MOVE.mdb"}) {
        EXPECT_NO_THROW(Open(name)) << name;
    }
}

TEST_F(ServerSession, MissingSchemaAndTableAreReportedAsMissingFileAndTable) {
    EXPECT_EQ(Message([] { Open("NOSUCH.mdb"); }).rfind("Could not find file 'NOSUCH.mdb'", 0), 0u);
    auto session = Open("STUDENTS1.mdb");
    const std::string missing = "Cannot find the table or query '不存在' in 'STUDENTS1.mdb'";
    EXPECT_EQ(Message([&] { session->Open("不存在", SourceKind::Auto, {}); }), missing);
    EXPECT_EQ(Message([&] { session->Open("SELECT * FROM 不存在", SourceKind::Auto, {}); }),
              missing);
}

TEST_F(ServerSession, ParametersAreBoundNeverSpliced) {
    auto session = Open("STUDENTS1.mdb");
    auto r = session->Open("SELECT 姓名 FROM 成绩单 WHERE 语文 > ? AND 姓名 <> ? ORDER BY 语文",
                           SourceKind::Statement, {Param{std::int32_t{60}}, Param{"x' OR '1'='1"}});
    ASSERT_TRUE(r.rowset);
    EXPECT_EQ(r.rowset->rows.Size(), 17u);
    EXPECT_EQ(Column0(*r.rowset).front(), "李四");
    // Text that only looks like the name matches nothing: it is a value.
    r = session->Open("SELECT 姓名 FROM 成绩单 WHERE 姓名 = ?", SourceKind::Statement,
                      {Param{"张三' OR '1'='1"}});
    EXPECT_EQ(r.rowset->rows.Size(), 0u);
    // A "?" in a string, a quoted name or a comment is no marker; "::" reaches the server.
    r = session->Open("SELECT '?' AS \"?\", 2::smallint AS n /* ? */ -- ?", SourceKind::Statement,
                      {});
    EXPECT_EQ(r.rowset->rows.Get(0, 0), base::Variant("?"));
    EXPECT_EQ(r.rowset->rows.Get(0, 1), base::Variant(std::int16_t{2}));
    // One text runs one statement.
    EXPECT_EQ(
        Message([&] { session->Open("SELECT 1; DELETE FROM 成绩单", SourceKind::Statement, {}); }),
        "Characters found after end of SQL statement");
    EXPECT_EQ(session->Open("SELECT 1; -- done", SourceKind::Statement, {}).rowset->rows.Size(),
              1u);
    EXPECT_EQ(Table(*session, "成绩单")->rows.Size(), 24u);
    auto twice = session->Open("SELECT 姓名, 姓名 AS 又名 FROM 成绩单", SourceKind::Statement, {});
    EXPECT_TRUE(twice.rowset->columns[0].Writable());
    EXPECT_FALSE(twice.rowset->columns[1].Writable());
    EXPECT_NE(Message([&] {
                  session->Open("SELECT ?, ?", SourceKind::Statement, {Param{1}});
              }).find("No value given for one or more required parameters"),
              std::string::npos);
}

TEST_F(ServerSession, TextComparesWithoutRegardToLetterCaseButWritesFindItByteForByte) {
    auto session = Open(Fresh("STUDENTS1"));
    auto book = Table(*session, "通讯录");
    RowImage row = Image(*book, 0);
    Change(row, 0, base::Variant("Zhang San"));
    session->UpdateRow(*book, row);
    for (const char* sql : {"SELECT 姓名 FROM 通讯录 WHERE 姓名 = 'zHANG sAN'",
                            "SELECT 姓名 FROM 通讯录 WHERE 姓名 LIKE 'zhang%'",
                            "SELECT 姓名 FROM 通讯录 WHERE 姓名 IN ('ZHANG SAN')"}) {
        auto r = session->Open(sql, SourceKind::Statement, {});
        ASSERT_EQ(r.rowset->rows.Size(), 1u) << sql;
        EXPECT_EQ(r.rowset->rows.Get(0, 0), base::Variant("Zhang San")) << sql;
    }
    // Another user changes only the letter case: that is a change, and the save is refused.
    auto other = Open(session->FileName());
    auto theirs = Table(*other, "通讯录");
    auto mine = Table(*session, "通讯录");
    RowImage their = Image(*theirs, 0);
    Change(their, 0, base::Variant("ZHANG SAN"));
    other->UpdateRow(*theirs, their);
    RowImage my = Image(*mine, 0);
    Change(my, 1, base::Variant("110"));
    EXPECT_EQ(Message([&] { session->UpdateRow(*mine, my); }),
              "The record in '通讯录' has been changed or deleted by another user since it was "
              "read");
}

TEST_F(ServerSession, RowsAreWrittenBackByIdentityAndKeepTheirOrder) {
    auto session = Open(Fresh("STUDENTS1"));
    auto scores = Table(*session, "成绩单");
    const std::vector<std::string> before = Column0(*scores);
    RowImage first = Image(*scores, 0);
    Change(first, 1, base::Variant(std::int16_t{99}));
    session->UpdateRow(*scores, first);
    RowImage inserted;
    inserted.current = {base::Variant("新生"), base::Variant(std::int16_t{70}),
                        base::Variant::Null(), base::Variant::Null()};
    inserted.changed = {true, true, false, false};
    const std::int64_t id = session->InsertRow(*scores, inserted);
    ASSERT_NE(id, provider::kNoRowid);
    EXPECT_EQ(session->ReadRow(*scores, id)[0], base::Variant("新生"));

    auto again = Table(*session, "成绩单");
    std::vector<std::string> after = Column0(*again);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "新生");
    after.pop_back();
    EXPECT_EQ(after, before);
    EXPECT_EQ(again->rows.Get(0, 1), base::Variant(std::int16_t{99}));

    // A statement's rows, with no row id among them, are found again by their values.
    auto li = session->Open("SELECT 姓名, 数学 FROM 成绩单 WHERE 姓名 = '李四'",
                            SourceKind::Statement, {});
    ASSERT_EQ(li.rowset->baseTable, "成绩单");
    EXPECT_FALSE(li.rowset->hasRowid);
    RowImage liRow = Image(*li.rowset, 0);
    Change(liRow, 1, base::Variant(std::int16_t{1}));
    session->UpdateRow(*li.rowset, liRow);
    auto check =
        session->Open("SELECT count(*) FROM 成绩单 WHERE 数学 = 1", SourceKind::Statement, {});
    EXPECT_EQ(base::VarToStr(check.rowset->rows.Get(0, 0)), "1");

    // The stored query's rows are written through it, by the row id it carries.
    auto above = session->Open("语文大于60", SourceKind::Table, {});
    ASSERT_TRUE(above.rowset->hasRowid);
    RowImage viaQuery = Image(*above.rowset, 1);  // 李四
    Change(viaQuery, 2, base::Variant(std::int16_t{76}));
    session->UpdateRow(*above.rowset, viaQuery);
    auto li2 =
        session->Open("SELECT 英语 FROM 成绩单 WHERE 姓名 = '李四'", SourceKind::Statement, {});
    EXPECT_EQ(li2.rowset->rows.Get(0, 0), base::Variant(std::int16_t{76}));

    // A computed result, and one over two tables, are read-only; no row id is shown.
    auto sum = session->Open("SELECT 语文 + 数学 AS 总分 FROM 成绩单", SourceKind::Statement, {});
    EXPECT_TRUE(sum.rowset->baseTable.empty());
    auto both = session->Open("SELECT * FROM 成绩单 s JOIN 通讯录 t ON s.姓名 = t.姓名",
                              SourceKind::Statement, {});
    EXPECT_TRUE(both.rowset->baseTable.empty());
    EXPECT_EQ(both.rowset->columns.size(), 7u);
    EXPECT_EQ(both.rowset->rows.Size(), 8u);

    session->DeleteRow(*again, Image(*again, again->rows.Size() - 1));
    EXPECT_EQ(Table(*session, "成绩单")->rows.Size(), before.size());
}

TEST_F(ServerSession, TwoSessionsEditingOneRowTheSecondSaveIsRefused) {
    const std::string source = Fresh("STUDENTS1");
    auto a = Open(source);
    auto b = Open(source);
    auto rowsA = Table(*a, "成绩单");
    auto rowsB = Table(*b, "成绩单");
    RowImage edit = Image(*rowsB, 2);
    Change(edit, 1, base::Variant(std::int16_t{10}));
    b->UpdateRow(*rowsB, edit);

    const std::string refused =
        "The record in '成绩单' has been changed or deleted by another user since it was read";
    RowImage late = Image(*rowsA, 2);
    Change(late, 2, base::Variant(std::int16_t{11}));
    EXPECT_EQ(Message([&] { a->UpdateRow(*rowsA, late); }), refused);
    EXPECT_EQ(Message([&] { a->DeleteRow(*rowsA, Image(*rowsA, 2)); }), refused);
    b->DeleteRow(*rowsB, Image(*rowsB, 3));
    EXPECT_EQ(Message([&] { a->ReadRow(*rowsA, rowsA->rows.Rowid(3)); }),
              "The record in '成绩单' has been deleted by another user");
    // What B saved is there, and A's refused edits changed nothing.
    auto now = Table(*a, "成绩单");
    EXPECT_EQ(now->rows.Size(), 23u);
    EXPECT_EQ(now->rows.Get(2, 1), base::Variant(std::int16_t{10}));
    EXPECT_EQ(now->rows.Get(2, 2), base::Variant(std::int16_t{82}));
}

TEST_F(ServerSession, ARowLockedByAnotherSessionIsWaitedForThenReported) {
    const std::string source = Fresh("STUDENTS1");
    const std::string schema = provider::SchemaOfDataSource(source);
    auto session = Open(source);
    auto scores = Table(*session, "成绩单");
    servertest::Conn holder = servertest::Connect(servertest::OwnerUri());
    ASSERT_TRUE(holder);
    ASSERT_TRUE(servertest::Exec(holder.get(), "BEGIN"));
    ASSERT_TRUE(servertest::Exec(
        holder.get(), "UPDATE \"" + schema + "\".成绩单 SET 数学 = 数学 WHERE 姓名 = '张三'"));
    RowImage row = Image(*scores, 0);
    Change(row, 1, base::Variant(std::int16_t{1}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Message([&] { session->UpdateRow(*scores, row); }),
              "The database '" + source + "' is locked by another user or program");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(30));
    // Once the other session ends its transaction the same save goes through.
    ASSERT_TRUE(servertest::Exec(holder.get(), "ROLLBACK"));
    session->UpdateRow(*scores, row);
    EXPECT_EQ(Table(*session, "成绩单")->rows.Get(0, 1), base::Variant(std::int16_t{1}));
}

TEST_F(ServerSession, TheServerDecidesWhetherAStatementChangesTheDatabase) {
    auto session = Open(Fresh("STUDENTS1"));
    struct Case {
        const char* sql;
        StatementEffect effect;
    };
    const Case cases[] = {
        {"SELECT * FROM 成绩单 WHERE 语文 > ?", StatementEffect::None},
        {"  select count(*) from 语文大于60", StatementEffect::None},
        {"UPDATE 成绩单 SET 语文 = 0 WHERE 姓名 = ?", StatementEffect::ChangesDatabase},
        {"/* a note */ DELETE FROM 成绩单", StatementEffect::ChangesDatabase},
        {"WITH gone AS (DELETE FROM 成绩单 RETURNING *) SELECT count(*) FROM gone",
         StatementEffect::ChangesDatabase},
        {"CREATE TABLE 新表 (a integer)", StatementEffect::ChangesDatabase},
        {"SELEC nonsense", StatementEffect::None},
        {"SELECT 1; DELETE FROM 成绩单", StatementEffect::None},
        // A query whose function writes changes the database, whatever the statement's form.
        {"SELECT nextval('成绩单__row_id_seq') FROM 成绩单", StatementEffect::ChangesDatabase},
        {"SELECT 姓名 FROM 成绩单 FOR UPDATE", StatementEffect::ChangesDatabase},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session->Effect(c.sql), c.effect) << c.sql;
        EXPECT_EQ(session->ChangesData(c.sql), c.effect != StatementEffect::None) << c.sql;
    }
    // Asking changed nothing.
    EXPECT_EQ(Table(*session, "成绩单")->rows.Size(), 24u);
    EXPECT_EQ(Message([&] { session->Open("新表", SourceKind::Table, {}); }).find("Cannot find"),
              0u);
    // Asked inside the user's own transaction, the question leaves it open and as it was.
    session->Open("BEGIN", SourceKind::Statement, {});
    session->Open("DELETE FROM 成绩单 WHERE 语文 < 60", SourceKind::Statement, {});
    EXPECT_EQ(session->Effect("COMMIT"), StatementEffect::None);
    EXPECT_EQ(session->Effect("DELETE FROM 成绩单"), StatementEffect::ChangesDatabase);
    EXPECT_EQ(Table(*session, "成绩单")->rows.Size(), 18u);
    session->Open("ROLLBACK", SourceKind::Statement, {});
    EXPECT_EQ(Table(*session, "成绩单")->rows.Size(), 24u);

    // An action statement runs and reports its count.
    auto done = session->Open("UPDATE 成绩单 SET 英语 = 0 WHERE 语文 > ?", SourceKind::Statement,
                              {Param{std::int32_t{90}}});
    EXPECT_FALSE(done.rowset);
    EXPECT_EQ(done.rowsAffected, 4);
}

TEST_F(ServerSession, ValuesOfEveryKindGoBackAsTheyCame) {
    auto session = Open(Fresh("SALES"));
    auto sales = Table(*session, "SALES");
    const size_t price = ColumnOf(*sales, "单价");
    const size_t paid = ColumnOf(*sales, "已付款");
    const size_t date = ColumnOf(*sales, "日期");
    RowImage row = Image(*sales, 2);
    Change(row, price, base::Variant(base::Currency{12345678}));
    Change(row, paid, base::Variant(true));
    Change(row, date, base::Variant(base::DateTime{45000.5}));
    session->UpdateRow(*sales, row);
    auto again = Table(*session, "SALES");
    EXPECT_EQ(again->rows.Get(2, price), base::Variant(base::Currency{12345678}));
    EXPECT_EQ(again->rows.Get(2, paid), base::Variant(true));
    EXPECT_EQ(again->rows.Get(2, date), base::Variant(base::DateTime{45000.5}));
    // The values read back find their row again.
    RowImage second = Image(*again, 2);
    Change(second, ColumnOf(*again, "数量"), base::Variant(std::int16_t{5}));
    session->UpdateRow(*again, second);
    // A new record without a number takes the next one.
    RowImage added;
    added.current.assign(again->columns.size(), base::Variant::Null());
    added.changed.assign(again->columns.size(), false);
    Change(added, ColumnOf(*again, "产品"), base::Variant("台灯"));
    const std::int64_t id = session->InsertRow(*again, added);
    EXPECT_EQ(session->ReadRow(*again, id)[ColumnOf(*again, "编号")],
              base::Variant(std::int32_t{9}));
    // A time with a zone reads as the time it shows.
    auto zoned = session->Open(
        "SELECT '2024-05-06 07:08:09+08'::timestamptz AT TIME ZONE 'UTC' "
        "AS a, '2024-05-06 07:08:09+00'::timestamptz AS b",
        SourceKind::Statement, {});
    EXPECT_EQ(zoned.rowset->columns[1].type, ColumnType::DateTime);
    EXPECT_EQ(zoned.rowset->rows.Get(0, 0),
              base::Variant(base::DateTime{*base::TextToDateTime("2024-05-05 23:08:09")}));
    // A value of the wrong kind is refused with the field's name, and nothing is written.
    RowImage wrong = Image(*again, 0);
    Change(wrong, ColumnOf(*again, "数量"), base::Variant("many"));
    EXPECT_NE(Message([&] { session->UpdateRow(*again, wrong); }).find("数量"), std::string::npos);
}

TEST_F(ServerSession, ALostConnectionIsReportedWhatWasSavedStaysAndTheNextCallConnectsAgain) {
    const std::string source = Fresh("STUDENTS1");
    auto session = Open(source);
    auto scores = Table(*session, "成绩单");
    RowImage saved = Image(*scores, 0);
    Change(saved, 1, base::Variant(std::int16_t{42}));
    session->UpdateRow(*scores, saved);

    servertest::Conn super = servertest::Connect(servertest::SuperuserUri());
    ASSERT_TRUE(super);
    ASSERT_TRUE(servertest::Exec(super.get(),
                                 "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                 "WHERE usename = 'owner' AND pid <> pg_backend_pid()"));
    RowImage next = Image(*scores, 1);
    Change(next, 1, base::Variant(std::int16_t{43}));
    const std::string lost = Message([&] { session->UpdateRow(*scores, next); });
    EXPECT_EQ(lost.rfind("The connection to the server holding '" + source + "' was lost", 0), 0u)
        << lost;
    // The next call connects again: what was saved is there, and the session goes on.
    auto again = Table(*session, "成绩单");
    EXPECT_EQ(again->rows.Get(0, 1), base::Variant(std::int16_t{42}));
    EXPECT_EQ(again->rows.Get(1, 1), base::Variant(std::int16_t{61}));
    RowImage retry = Image(*again, 1);
    Change(retry, 1, base::Variant(std::int16_t{43}));
    session->UpdateRow(*again, retry);
    auto fresh = Open(source);
    EXPECT_EQ(Table(*fresh, "成绩单")->rows.Get(1, 1), base::Variant(std::int16_t{43}));
}

TEST_F(ServerSession, ACommitOfATransactionTheServerUndidIsReportedNotSaved) {
    const std::string source = Fresh("STUDENTS1");
    auto session = Open(source);
    auto run = [&](const std::string& sql) {
        return session->Open(sql, SourceKind::Statement, {});
    };
    auto chinese = [&] {
        return base::VarToStr(
            run("SELECT 语文 FROM 成绩单 WHERE 姓名 = '张三'").rowset->rows.Get(0, 0));
    };
    const std::string before = chinese();
    run("BEGIN");
    run("UPDATE 成绩单 SET 语文 = 1 WHERE 姓名 = '张三'");
    EXPECT_NE(Message([&] { run("SELECT 1 / 0"); }), "(no error)");
    EXPECT_EQ(Message([&] { run("COMMIT"); }),
              "The transaction was not saved: a statement in it failed, and the server holding '" +
                  source + "' undid every change made since it began");
    EXPECT_EQ(chinese(), before);

    // A transaction that failed nowhere is saved; its ROLLBACK is no failure.
    run("BEGIN");
    run("UPDATE 成绩单 SET 语文 = 2 WHERE 姓名 = '张三'");
    run("END");
    EXPECT_EQ(chinese(), "2");
    run("BEGIN");
    run("UPDATE 成绩单 SET 语文 = 3 WHERE 姓名 = '张三'");
    EXPECT_EQ(Message([&] { run("ROLLBACK"); }), "(no error)");
    EXPECT_EQ(chinese(), "2");
}

// What `command` prints on both its outputs; its exit status in `status`.
std::string Output(const std::string& command, int& status) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int rc = pclose(pipe);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// `text` as one word of the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TEST(ServerName, APasswordIsNeverShown) {
    // Strings libpq cannot read (its account of them quotes them) and strings it reads whose
    // server is not there, each holding the password Sek...r3tPw; none is ever shown, by the
    // provider nor by makedb --server.
    const char* const servers[] = {
        "postgresql://owner:Sek%zzr3tPw@/class?host=/nonexistent-folder",  // a bad %-escape
        "postgresql://owner:Sek%00r3tPw@/class?host=/nonexistent-folder",  // a forbidden one
        "postgresql:///class?host=/nonexistent-folder&password=Sek%zzr3tPw",
        "postgresql://owner:Sekr3tPw@[::1/class",  // an address left open
        "postgresql://owner:Sekr3tPw@/class?host=/nonexistent-folder&nosuch=1",
        "host=/nonexistent-folder password='Sekr3tPw",  // a quote left open
        "host=/nonexistent-folder password=Sekr3tPw dbname=class",
        "postgresql://owner:Sekr3tPw@/class?host=/nonexistent-folder",
    };
    auto showsPassword = [](const std::string& text) {
        return text.find("Sek") != std::string::npos || text.find("r3tPw") != std::string::npos;
    };
    for (const std::string server : servers) {
        SCOPED_TRACE(server);
        setenv("DBSUITE_SERVER", server.c_str(), 1);
        const std::string message = Message(
            [] { provider::OpenSession("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=A.mdb"); });
        unsetenv("DBSUITE_SERVER");
        EXPECT_EQ(message.rfind("Cannot open 'A.mdb': the ", 0), 0u) << message;
        EXPECT_FALSE(showsPassword(message)) << message;
        EXPECT_FALSE(showsPassword(provider::ServerDisplayName(server)));

        // makedb --server SERVER as a teacher types it, and with the server in DBSUITE_SERVER
        // as ./run and dbsuite give it.
        const std::string makedb = std::string(DBSUITE_MAKEDB) + " --server ";
        for (const std::string& command :
             {makedb + Quoted(server) + " " + DBSUITE_SAMPLE_SQL,
              "DBSUITE_SERVER=" + Quoted(server) + " " + makedb + DBSUITE_SAMPLE_SQL}) {
            int status = 0;
            const std::string loaded = Output(command, status);
            EXPECT_EQ(status, 1) << command << "\n" << loaded;
            EXPECT_NE(loaded.find("makedb: "), std::string::npos) << loaded;
            EXPECT_FALSE(showsPassword(loaded)) << loaded;
        }
    }
    int status = 0;
    const std::string unnamed = Output(
        "env -u DBSUITE_SERVER " + std::string(DBSUITE_MAKEDB) + " --server " + DBSUITE_SAMPLE_SQL,
        status);
    EXPECT_EQ(status, 2) << unnamed;
    EXPECT_NE(unnamed.find("DBSUITE_SERVER"), std::string::npos) << unnamed;

    EXPECT_EQ(
        provider::ServerDisplayName("postgresql://owner:hunter2@/test?host=/tmp/x").find("hunter2"),
        std::string::npos);
    EXPECT_NE(provider::ServerDisplayName("postgresql://owner:hunter2@/test?host=/tmp/x")
                  .find("user=owner"),
              std::string::npos);
    EXPECT_EQ(
        provider::ServerDisplayName("host=/tmp/x password=hunter2 dbname=test").find("hunter2"),
        std::string::npos);
    setenv("DBSUITE_SERVER", "postgresql://owner:hunter2@/test?host=/nonexistent-folder", 1);
    const std::string message = Message(
        [] { provider::OpenSession("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=A.mdb"); });
    unsetenv("DBSUITE_SERVER");
    EXPECT_EQ(message.rfind("Cannot open 'A.mdb': the database server", 0), 0u) << message;
    EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
    EXPECT_EQ(provider::SchemaOfDataSource("data/STUDENTS1.mdb"), "STUDENTS1");
    EXPECT_EQ(provider::SchemaOfDataSource("Sales.MDB"), "Sales");
}

// Tables the user makes on the server, without the loader's hidden row id: rows found again by
// their place and their values, each write reaching the one row read, read back as psql shows it.
class UserTables : public ServerSession {
protected:
    void SetUp() override {
        ServerSession::SetUp();
        source_ = Fresh("STUDENTS1");
        session_ = Open(source_);
    }
    // Runs a statement of the user's through the session.
    void Run(const std::string& sql) { session_->Open(sql, SourceKind::Statement, {}); }
    // The rows `sql` gives on a connection of its own, as psql shows them unaligned: the fields
    // of a row joined by "|", the rows by ";".
    std::string Psql(const std::string& sql) const {
        servertest::Conn c = servertest::Connect(servertest::OwnerUri());
        if (!c) {
            return "(no connection)";
        }
        const std::string path =
            "SET search_path TO \"" + provider::SchemaOfDataSource(source_) + "\"; ";
        PGresult* r = PQexec(c.get(), (path + sql).c_str());
        std::string out;
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            out = std::string("(refused: ") + PQresultErrorMessage(r) + ")";
        }
        for (int row = 0; row < PQntuples(r); ++row) {
            out += row == 0 ? "" : ";";
            for (int f = 0; f < PQnfields(r); ++f) {
                out += (f == 0 ? "" : "|") +
                       std::string(PQgetisnull(r, row, f) ? "NULL" : PQgetvalue(r, row, f));
            }
        }
        PQclear(r);
        return out;
    }
    // Row `row` of `rs` changed in column `col` and saved, the store following as the data
    // components make it follow.
    void Save(Rowset& rs, size_t row, size_t col, base::Variant value) {
        RowImage image = Image(rs, row);
        Change(image, col, value);
        session_->UpdateRow(rs, image);
        rs.rows.Set(row, col, value);
    }
    // The row of `rs` whose column `col` reads as `text`.
    static size_t RowOf(const Rowset& rs, size_t col, const std::string& text) {
        for (size_t r = 0; r < rs.rows.Size(); ++r) {
            if (base::VarToStr(rs.rows.Get(r, col)) == text) {
                return r;
            }
        }
        ADD_FAILURE() << "no row with " << text;
        return 0;
    }

    std::string source_;
    std::unique_ptr<provider::Session> session_;
};

TEST_F(UserTables, AWriteReachesTheOneRowReadInEveryPartitionOrInheritanceChild) {
    struct Case {
        const char* table;
        std::vector<const char*> made;
    };
    // In each, the row k=1 and the row k=2 lie in tables of their own, both at the same tuple id.
    const Case cases[] = {
        {"pt",
         {"CREATE TABLE pt (k integer, v text) PARTITION BY LIST (k)",
          "CREATE TABLE pt_1 PARTITION OF pt FOR VALUES IN (1, 3)",
          "CREATE TABLE pt_2 PARTITION OF pt FOR VALUES IN (2, 4)",
          "INSERT INTO pt VALUES (1, 'a'), (2, 'a')"}},
        {"inh",
         {"CREATE TABLE inh (k integer, v text)", "CREATE TABLE inh_child (w text) INHERITS (inh)",
          "INSERT INTO inh VALUES (1, 'a')", "INSERT INTO inh_child VALUES (2, 'a', 'child')"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        for (const char* sql : c.made) {
            Run(sql);
        }
        const std::string t = c.table;
        ASSERT_EQ(Psql("SELECT count(DISTINCT ctid) FROM " + t), "1");
        auto rs = Table(*session_, t);
        EXPECT_TRUE(rs->hasRowid);
        const size_t k = ColumnOf(*rs, "k");
        const size_t v = ColumnOf(*rs, "v");

        // An edit, and a second edit of the same row as read.
        const size_t one = RowOf(*rs, k, "1");
        Save(*rs, one, v, base::Variant("b"));
        EXPECT_EQ(Psql("SELECT k, v FROM " + t + " ORDER BY k"), "1|b;2|a");
        Save(*rs, one, v, base::Variant("c"));
        EXPECT_EQ(Psql("SELECT k, v FROM " + t + " ORDER BY k"), "1|c;2|a");

        // A row written into another partition is found there by the next edit.
        const size_t two = RowOf(*rs, k, "2");
        Save(*rs, two, k, base::Variant(std::int32_t{3}));
        Save(*rs, two, v, base::Variant("d"));
        EXPECT_EQ(Psql("SELECT k, v FROM " + t + " ORDER BY k"), "1|c;3|d");

        // A row of a statement, with no place, is found by its values.
        auto picked =
            session_->Open("SELECT k, v FROM " + t + " WHERE k = 3", SourceKind::Statement, {});
        ASSERT_EQ(picked.rowset->rows.Size(), 1u);
        ASSERT_EQ(picked.rowset->baseTable, t);
        Save(*picked.rowset, 0, 1, base::Variant("e"));
        EXPECT_EQ(Psql("SELECT k, v FROM " + t + " ORDER BY k"), "1|c;3|e");

        // An added row is read back at its place, and written again there.
        RowImage added;
        added.current.assign(rs->columns.size(), base::Variant::Null());
        added.changed.assign(rs->columns.size(), false);
        Change(added, k, base::Variant(std::int32_t{1}));
        Change(added, v, base::Variant("c"));
        const std::int64_t id = session_->InsertRow(*rs, added);
        ASSERT_NE(id, provider::kNoRowid);
        const std::vector<base::Variant> read = session_->ReadRow(*rs, id);
        EXPECT_EQ(read[k], base::Variant(std::int32_t{1}));
        EXPECT_EQ(read[v], base::Variant("c"));
        const size_t last = rs->rows.AppendRow(id);
        for (size_t col = 0; col < read.size(); ++col) {
            rs->rows.Set(last, col, read[col]);
        }
        Save(*rs, last, v, base::Variant("f"));
        EXPECT_EQ(Psql("SELECT k, v FROM " + t + " ORDER BY k, v"), "1|c;1|f;3|e");

        // Deleting the row first read takes it alone, though the added row holds its values.
        const std::string place = "SELECT tableoid::regclass || ' ' || ctid FROM " + t;
        const std::string first = Psql(place + " WHERE v = 'c'");
        Save(*rs, last, v, base::Variant("c"));
        const std::string second = Psql(place + " WHERE v = 'c' AND k = 1 AND ctid <> '" +
                                        first.substr(first.find(' ') + 1) + "'");
        ASSERT_NE(second, first);
        session_->DeleteRow(*rs, Image(*rs, one));
        EXPECT_EQ(Psql("SELECT k, v FROM " + t + " ORDER BY k, v"), "1|c;3|e");
        EXPECT_EQ(Psql(place + " WHERE k = 1"), second);
    }
}

TEST_F(UserTables, ARowReadAfterTheFirstWindowIsWrittenAtItsPlace) {
    Run("CREATE TABLE many (k integer, v text) PARTITION BY RANGE (k)");
    Run("CREATE TABLE many_low PARTITION OF many FOR VALUES FROM (0) TO (2000)");
    Run("CREATE TABLE many_high PARTITION OF many FOR VALUES FROM (2000) TO (10000)");
    Run("INSERT INTO many SELECT i, 'x' FROM generate_series(0, 2999) i");
    auto rs = Table(*session_, "many");
    EXPECT_FALSE(rs->Complete());
    rs->ReadAll();
    ASSERT_EQ(rs->rows.Size(), 3000u);
    for (const char* k : {"2500", "500", "2999"}) {
        Save(*rs, RowOf(*rs, 0, k), 1, base::Variant(std::string("y") + k));
    }
    EXPECT_EQ(Psql("SELECT k, v FROM many WHERE v <> 'x' ORDER BY k"),
              "500|y500;2500|y2500;2999|y2999");
    session_->DeleteRow(*rs, Image(*rs, RowOf(*rs, 0, "2000")));
    EXPECT_EQ(Psql("SELECT count(*), min(k) FILTER (WHERE k >= 2000) FROM many"), "2999|2001");
}

TEST_F(UserTables, RowsAlikeAreWrittenOneAtATimeAndAnotherUsersChangeIsRefused) {
    Run("CREATE TABLE twins (v text, n integer)");
    Run("INSERT INTO twins VALUES ('a', 1), ('a', 1), ('a', 1), ('z', 9)");
    auto rs = Table(*session_, "twins");
    ASSERT_EQ(rs->rows.Size(), 4u);
    Save(*rs, 1, 1, base::Variant(std::int32_t{2}));
    EXPECT_EQ(Psql("SELECT v, n FROM twins ORDER BY v, n"), "a|1;a|1;a|2;z|9");
    Save(*rs, 1, 1, base::Variant(std::int32_t{3}));
    Save(*rs, 2, 1, base::Variant(std::int32_t{4}));
    EXPECT_EQ(Psql("SELECT v, n FROM twins ORDER BY v, n"), "a|1;a|3;a|4;z|9");
    session_->DeleteRow(*rs, Image(*rs, 0));
    EXPECT_EQ(Psql("SELECT v, n FROM twins ORDER BY v, n"), "a|3;a|4;z|9");

    // Another user changes a row, or deletes it: the write of the row as read is refused.
    const std::string refused =
        "The record in 'twins' has been changed or deleted by another user since it was read";
    auto other = Open(source_);
    other->Open("UPDATE twins SET n = 5 WHERE n = 4", SourceKind::Statement, {});
    RowImage late = Image(*rs, 2);
    Change(late, 0, base::Variant("b"));
    EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, late); }), refused);
    EXPECT_EQ(Message([&] { session_->DeleteRow(*rs, Image(*rs, 2)); }), refused);
    other->Open("DELETE FROM twins WHERE v = 'z'", SourceKind::Statement, {});
    EXPECT_EQ(Message([&] { session_->DeleteRow(*rs, Image(*rs, 3)); }), refused);
    EXPECT_EQ(Psql("SELECT v, n FROM twins ORDER BY v, n"), "a|3;a|5");

    // So too when another row holds the values the row had: the row read is gone, and its twin is
    // not it.
    Run("INSERT INTO twins VALUES ('t', 0), ('t', 0)");
    auto again = Table(*session_, "twins");
    const size_t first = RowOf(*again, 0, "t");
    other->Open(
        "DELETE FROM twins WHERE ctid = (SELECT ctid FROM twins WHERE v = 't' ORDER BY ctid "
        "LIMIT 1)",
        SourceKind::Statement, {});
    RowImage gone = Image(*again, first);
    Change(gone, 1, base::Variant(std::int32_t{1}));
    EXPECT_EQ(Message([&] { session_->UpdateRow(*again, gone); }), refused);
    EXPECT_EQ(Message([&] { session_->DeleteRow(*again, Image(*again, first)); }), refused);
    other->Open("UPDATE twins SET n = 6 WHERE v = 't'", SourceKind::Statement, {});
    other->Open("INSERT INTO twins VALUES ('t', 0)", SourceKind::Statement, {});
    EXPECT_EQ(Message([&] { session_->DeleteRow(*again, Image(*again, first + 1)); }), refused);
    EXPECT_EQ(Psql("SELECT v, n FROM twins ORDER BY v, n"), "a|3;a|5;t|0;t|6");

    // A write of another user's that leaves a row's values as they were moves it all the same:
    // refused, and written once the table is read again.
    auto touched = Table(*session_, "twins");
    other->Open("UPDATE twins SET n = n WHERE n = 3", SourceKind::Statement, {});
    const size_t three = RowOf(*touched, 1, "3");
    RowImage moved = Image(*touched, three);
    Change(moved, 1, base::Variant(std::int32_t{7}));
    EXPECT_EQ(Message([&] { session_->UpdateRow(*touched, moved); }), refused);
    auto reread = Table(*session_, "twins");
    Save(*reread, RowOf(*reread, 1, "3"), 1, base::Variant(std::int32_t{7}));
    EXPECT_EQ(Psql("SELECT v, n FROM twins ORDER BY v, n"), "a|5;a|7;t|0;t|6");
}

TEST_F(UserTables, ANumberOfAnyScaleFindsItsRowAndNoOtherAndGoesBackAsTyped) {
    struct Case {
        const char* type;
        const char* stored;   // as inserted
        const char* near;     // another value, close by, in a row otherwise alike
        base::Variant typed;  // a new value as the user types it
        const char* shown;    // that value as psql shows it
    };
    const Case cases[] = {
        {"numeric(10,2)", "39.90", "39.91", base::Variant(12.5), "12.50"},
        {"numeric(10,2)", "0.1", "0.11", base::Variant(0.3), "0.30"},
        {"numeric(10,2)", "99999999.99", "99999999.98", base::Variant(12345678.9), "12345678.90"},
        {"numeric(12,0)", "123456789012", "123456789011", base::Variant(7.0), "7"},
        {"numeric", "0.1", "0.1000001", base::Variant(0.3), "0.3"},
        {"numeric", "39.9", "39.90001", base::Variant(1e-7), "0.0000001"},
        {"numeric", "123456789012345678901234567890.125", "120000000000000000000000000000",
         base::Variant(39.9), "39.9"},
        {"numeric", "1e400", "1e401", base::Variant(2.5), "2.5"},
        {"real", "0.1", "0.1000001", base::Variant(0.3), "0.3"},
        {"double precision", "0.1", "0.1000000000000001", base::Variant(0.3), "0.3"},
        {"money", "12.34", "12.35", base::Variant("$99.50"), "$99.50"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        const std::string t = "num" + std::to_string(++n);
        Run("CREATE TABLE " + t + " (name text, x " + c.type + ")");
        Run("INSERT INTO " + t + " VALUES ('a', '" + c.stored + "'), ('a', '" + c.near + "')");
        const std::string stored = Psql("SELECT x FROM " + t + " WHERE x = '" + c.stored + "'");
        const std::string near = Psql("SELECT x FROM " + t + " WHERE x = '" + c.near + "'");
        ASSERT_NE(stored, near);
        auto rs = Table(*session_, t);
        ASSERT_EQ(rs->rows.Size(), 2u);
        // The rows come in the order of their adding (a table just made and filled).
        ASSERT_EQ(Psql("SELECT x FROM " + t + " WHERE ctid = '(0,1)'"), stored);

        // Another column of the row changed: found, and nothing else changes.
        Save(*rs, 0, 0, base::Variant("b"));
        EXPECT_EQ(Psql("SELECT name, x FROM " + t + " ORDER BY name"),
                  "a|" + near + ";b|" + stored);
        // The value itself changed, as typed; then the row is found by it.
        Save(*rs, 0, 1, c.typed);
        EXPECT_EQ(Psql("SELECT name, x FROM " + t + " ORDER BY name"),
                  "a|" + near + ";b|" + c.shown);
        Save(*rs, 0, 0, base::Variant("c"));
        EXPECT_EQ(Psql("SELECT name, x FROM " + t + " ORDER BY name"),
                  "a|" + near + ";c|" + c.shown);
        // The other row is found by its own value.
        session_->DeleteRow(*rs, Image(*rs, 1));
        EXPECT_EQ(Psql("SELECT name, x FROM " + t + " ORDER BY name"), std::string("c|") + c.shown);
        // Another user changes the value: the row as read is not found.
        Run("UPDATE " + t + " SET x = '" + c.near + "'");
        RowImage late = Image(*rs, 0);
        Change(late, 0, base::Variant("d"));
        EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, late); }),
                  "The record in '" + t +
                      "' has been changed or deleted by another user since it was read");
        EXPECT_EQ(Psql("SELECT name, x FROM " + t), "c|" + near);
    }
}

TEST_F(UserTables, AWriteThatWouldReachMoreThanOneRowIsUndoneAndRefused) {
    // A row id of the user's own that is no key: two rows hold one.
    Run("CREATE TABLE loose (v text, _row_id bigint)");
    Run("INSERT INTO loose VALUES ('a', 1), ('a', 1), ('b', 2)");
    Run("CREATE VIEW loose_view AS SELECT * FROM loose");
    const std::string refused =
        "The record in 'loose' was not saved: the change would have reached more than one record";
    for (const char* name : {"loose", "loose_view"}) {
        SCOPED_TRACE(name);
        const std::string before = Psql("SELECT v, _row_id FROM loose ORDER BY v");
        auto rs = Table(*session_, name);
        ASSERT_EQ(rs->rows.Size(), 3u);
        RowImage both = Image(*rs, 0);
        Change(both, 0, base::Variant("x"));
        EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, both); }), refused);
        EXPECT_EQ(Message([&] { session_->DeleteRow(*rs, Image(*rs, 1)); }), refused);
        EXPECT_EQ(Psql("SELECT v, _row_id FROM loose ORDER BY v"), before);
        // A row held to one is written as usual.
        const std::string next = std::string(name) == "loose" ? "c" : "d";
        Save(*rs, 2, 0, base::Variant(next));
        EXPECT_EQ(Psql("SELECT v, _row_id FROM loose ORDER BY v"), "a|1;a|1;" + next + "|2");
    }

    // Inside the user's own transaction the refused write is undone alone: the transaction goes on
    // and saves the rest.
    auto rs = Table(*session_, "loose");
    Run("BEGIN");
    Run("UPDATE loose SET v = 'e' WHERE _row_id = 2");
    RowImage both = Image(*rs, 0);
    Change(both, 0, base::Variant("x"));
    EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, both); }), refused);
    Run("INSERT INTO loose VALUES ('f', 3)");
    Run("COMMIT");
    EXPECT_EQ(Psql("SELECT v, _row_id FROM loose ORDER BY v"), "a|1;a|1;e|2;f|3");
}

TEST_F(UserTables, AnAddedRowTakesItsDefaultsAndIsFoundByThemAfterwards) {
    Run("CREATE TABLE made (id serial, v text, at integer DEFAULT 7)");
    Run("INSERT INTO made (v) VALUES ('a')");
    auto rs = Table(*session_, "made");
    RowImage added;
    added.current.assign(rs->columns.size(), base::Variant::Null());
    added.changed.assign(rs->columns.size(), false);
    Change(added, ColumnOf(*rs, "v"), base::Variant("b"));
    const std::int64_t id = session_->InsertRow(*rs, added);
    ASSERT_NE(id, provider::kNoRowid);
    const std::vector<base::Variant> read = session_->ReadRow(*rs, id);
    EXPECT_EQ(read[ColumnOf(*rs, "id")], base::Variant(std::int32_t{2}));
    EXPECT_EQ(read[ColumnOf(*rs, "at")], base::Variant(std::int32_t{7}));
    const size_t row = rs->rows.AppendRow(id);
    for (size_t col = 0; col < read.size(); ++col) {
        rs->rows.Set(row, col, read[col]);
    }
    Save(*rs, row, ColumnOf(*rs, "v"), base::Variant("c"));
    EXPECT_EQ(Psql("SELECT id, v, at FROM made ORDER BY id"), "1|a|7;2|c|7");
    // Deleted by another user, it cannot be read back.
    Run("DELETE FROM made WHERE id = 2");
    EXPECT_EQ(Message([&] { session_->ReadRow(*rs, id); }),
              "The record in 'made' has been deleted by another user");
}

}  // namespace
