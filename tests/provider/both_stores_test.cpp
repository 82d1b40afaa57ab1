// What the provider does alike over a file and over a server schema: tables, the stored query and
// statements opened with their columns, parameters bound, rows written back by their identity and
// never more than one, a row another user changed or deleted refused, a row held by another
// program reported as locked, and values of every kind going back as they came. Each test runs over
// both stores (tests/testcore/on_both.h); what was written is read back with SQLite or libpq.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/convert.h"
#include "base/exceptions.h"
#include "base/value_kinds.h"
#include "provider/provider.h"
#include "tests/support/row_image.h"
#include "tests/testcore/on_both.h"

namespace {

using base::Variant;
using provider::ColumnType;
using provider::OpenResult;
using provider::Param;
using provider::RowImage;
using provider::Rowset;
using provider::SourceKind;
using provider::StatementEffect;
using testsupport::Change;
using testsupport::ColumnOf;
using testsupport::Image;

// Rows are indexed from 0 in this insertion order, so 李四 is row 1 of 成绩单, and row 1 of the view
// too. Several values are there for one test each: 王五 has exactly 60 in 语文 and so falls outside
// the view's `>60`, 刘洋 has no 英语 so a sum over it is NULL, zhang is in Latin letters for the
// letter-case tests, and the three rows of 名单 are alike in every value. Changing a row here shifts
// positions and totals in many tests.
const char* const kSchool =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT,"
    "                    数学 SMALLINT);\n"
    "INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),"
    "                         ('刘洋', 72, NULL, 85), ('zhang', 50, 50, 50);\n"
    "CREATE VIEW 语文大于60 AS select * from 成绩单 where 语文>60;\n"
    "CREATE TABLE 员工名单 (姓名 TEXT(10) COLLATE NOCASE, 部门代号 TEXT(3) COLLATE NOCASE);\n"
    "INSERT INTO 员工名单 VALUES ('张三', 'C01'), ('李四', 'C01'), ('王五', 'D01'),"
    "                          (NULL, 'C01'), ('赵六', '');\n"
    "CREATE TABLE 名单 (姓名 TEXT(10) COLLATE NOCASE, 年级 SMALLINT);\n"
    "INSERT INTO 名单 VALUES ('同名', 1), ('同名', 1), ('同名', 1);\n"
    "CREATE TABLE SALES (编号 INTEGER PRIMARY KEY, 产品 TEXT(20) COLLATE NOCASE,"
    "                    说明 LONGTEXT, 数量 SMALLINT, 库存 INTEGER, 单价 CURRENCY,"
    "                    日期 DATETIME, 已付款 BOOLEAN, 折扣 FLOAT);\n"
    "INSERT INTO SALES VALUES (1, '键盘', '黑色', 2, 100, 128.05, '2024-01-08 09:30:00', 1, 0.5),"
    "                         (2, '鼠标', NULL, 5, 300, 39.9, '2024-02-01 14:00:00', 0, NULL);\n";

// Turns the outcome of a call into text, so that one EXPECT_EQ covers both failure and success,
// the latter as "(no error)". Only base::EProviderError is caught; an exception of another type
// leaves this function and fails the test.
std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::EProviderError& e) {
        return e.Message();
    }
    return "(no error)";
}

// One column as text, in the rowset's order. It sees the rows the rowset holds at that moment, so
// the rowset has to be read first, which Open does.
std::vector<std::string> ColumnText(const Rowset& rs, size_t col) {
    std::vector<std::string> out;
    for (size_t r = 0; r < rs.rows.Size(); ++r) {
        const Variant v = rs.rows.Get(r, col);
        // NULL gets a marker of its own, so that a test can tell it from a text with no
        // characters.
        out.push_back(v.IsNull() ? "<null>" : base::VarToStr(v));
    }
    return out;
}

class ProviderOnBoth : public testcore::OnBothStores {
protected:
    void SetUp() override {
        // Set again before each test, so that a separator left by an earlier test does not carry
        // over.
        base::SetDecimalSeparator('.');
        // The store is made before the session is opened, because opening a database that does not
        // exist is an error.
        source_ = Db().Make("school", kSchool);
        session_ = provider::OpenSession(testcore::Backend::Connection(source_));
    }

    // Opens a source and reads all its rows. The result is null when the source gives no rowset,
    // such as for an UPDATE; that is recorded as a failure but does not stop the test, so callers
    // ASSERT the pointer before they use it. Statements meant to give no rowset go to
    // session_->Open directly.
    std::unique_ptr<Rowset> Open(const std::string& source, SourceKind kind = SourceKind::Table,
                                 const std::vector<Param>& params = {}) {
        OpenResult r = session_->Open(source, kind, params);
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so cannot be used in
        // a function that returns one.
        EXPECT_TRUE(r.rowset) << source;
        if (r.rowset) {
            r.rowset->ReadAll();
        }
        // The move has to be written out: `r.rowset` is a member of a local and not a local
        // itself, so it would be copied, which unique_ptr does not allow.
        return std::move(r.rowset);
    }

    // The rows of `sql` as the store holds them, read by the test's own connection.
    std::vector<std::string> Stored(const std::string& sql) { return Db().Rows("school", sql); }
    // SQL promises no order without ORDER BY, so the store supplies the term that sorts by
    // insertion. Tests use this to show that an update left a row in its place.
    std::vector<std::string> InOrder(const std::string& columns, const std::string& table) {
        return Stored("SELECT " + columns + " FROM " + table + " ORDER BY " + Db().AddedOrder());
    }

    std::string source_;
    std::unique_ptr<provider::Session> session_;
};

TEST_P(ProviderOnBoth, ATableOpensWithItsColumnsAndItsRowsInTheOrderTheyWereAdded) {
    EXPECT_EQ(session_->FileName(), "school.mdb");
    auto rs = Open("成绩单");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->columns.size(), 4u);  // a server's hidden row identity is never shown
    EXPECT_EQ(rs->columns[0].name, "姓名");
    EXPECT_EQ(rs->columns[0].type, ColumnType::Text);
    EXPECT_EQ(rs->columns[0].size, 10);
    // The first column is text and the other three are numbers, hence the check of the type only
    // from 1 on; the remaining checks hold for all four.
    for (size_t c = 0; c < 4; ++c) {
        if (c > 0) {
            EXPECT_EQ(rs->columns[c].type, ColumnType::SmallInt) << rs->columns[c].name;
        }
        EXPECT_EQ(rs->columns[c].baseTable, "成绩单");
        EXPECT_EQ(rs->columns[c].baseColumn, rs->columns[c].name);
        EXPECT_TRUE(rs->columns[c].Writable());
    }
    EXPECT_EQ(rs->baseTable, "成绩单");
    EXPECT_TRUE(rs->hasRowid);
    EXPECT_EQ(ColumnText(*rs, 0),
              (std::vector<std::string>{"张三", "李四", "王五", "刘洋", "zhang"}));
    EXPECT_EQ(rs->rows.Get(0, 1), Variant(std::int16_t{80}));
    // Row 3, column 2 is the 英语 of 刘洋, inserted as NULL: it must arrive as a null and not as 0.
    EXPECT_TRUE(rs->rows.Get(3, 2).IsNull());

    auto sales = Open("SALES");
    ASSERT_TRUE(sales);
    // Pairs each column of SALES with the type its declaration must lead to, for example LONGTEXT
    // with Memo and FLOAT with Double.
    struct Expected {
        const char* name;
        ColumnType type;
    };
    const Expected kinds[] = {
        {"编号", ColumnType::Integer},  {"产品", ColumnType::Text},
        {"说明", ColumnType::Memo},     {"数量", ColumnType::SmallInt},
        {"库存", ColumnType::Integer},  {"单价", ColumnType::Currency},
        {"日期", ColumnType::DateTime}, {"已付款", ColumnType::Boolean},
        {"折扣", ColumnType::Double},
    };
    // ASSERT, because the loop below indexes `columns` by the length of `kinds`.
    ASSERT_EQ(sales->columns.size(), std::size(kinds));
    for (size_t c = 0; c < std::size(kinds); ++c) {
        EXPECT_EQ(sales->columns[c].name, kinds[c].name);
        EXPECT_EQ(sales->columns[c].type, kinds[c].type) << kinds[c].name;
    }
    EXPECT_EQ(sales->columns[1].size, 20);
}

TEST_P(ProviderOnBoth, TheStoredQueryOpensByNameAndWritesToItsTable) {
    // A stored query has to be found by its name both when a table is asked for and when the kind
    // is left to the provider.
    for (SourceKind kind : {SourceKind::Table, SourceKind::Auto}) {
        auto rs = Open("语文大于60", kind);
        ASSERT_TRUE(rs);
        EXPECT_EQ(ColumnText(*rs, 0), (std::vector<std::string>{"张三", "李四", "刘洋"}));
        // Where the rows are written: the server writes through the view itself, the file to
        // the view's table (a refused write names the table on both).
        EXPECT_EQ(rs->baseTable, OnServer() ? "语文大于60" : "成绩单");
    }
    auto rs = Open("语文大于60");
    // Row 1 of the query is 李四, whose 数学 is 88 before the change.
    RowImage li = Image(*rs, 1);
    Change(li, 3, Variant(std::int16_t{99}));
    session_->UpdateRow(*rs, li);
    EXPECT_EQ(Stored("SELECT 数学 FROM 成绩单 WHERE 姓名 = '李四'"),
              std::vector<std::string>{"99"});
    // The whole column is compared, so a write that reached a second row, or moved the changed
    // one, would show.
    EXPECT_EQ(InOrder("数学", "成绩单"), (std::vector<std::string>{"70", "99", "93", "85", "50"}));
}

TEST_P(ProviderOnBoth, AWriteThroughTheStoredQueryThatIsRefusedNamesItsTable) {
    auto rs = Open("语文大于60");
    ASSERT_TRUE(rs);
    // Changes 英语, while the write below sets 数学. The refusal therefore shows that the row is
    // compared on more than the column being written.
    Db().Exec("school", "UPDATE 成绩单 SET 英语 = 76 WHERE 姓名 = '李四'");
    // `rs` was read before the other user's update, so this image still holds 75 for 英语 while the
    // store holds 76.
    RowImage li = Image(*rs, 1);
    Change(li, 3, Variant(std::int16_t{1}));
    const std::string refused =
        "The record in '成绩单' has been changed or deleted by another user since it was read";
    EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, li); }), refused);
    EXPECT_EQ(Message([&] { session_->DeleteRow(*rs, Image(*rs, 1)); }), refused);
    EXPECT_EQ(InOrder("姓名, 数学", "成绩单"),
              (std::vector<std::string>{"张三|70", "李四|88", "王五|93", "刘洋|85", "zhang|50"}));
}

// With Auto a name that fits a table wins. The text of a statement fits no table and is run, and
// its result still knows the table it came from.
TEST_P(ProviderOnBoth, AutoOpensATableByNameElseRunsTheTextAsAStatement) {
    auto table = Open("SALES", SourceKind::Auto);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->hasRowid);
    // The server keeps a name that was not quoted when made in lower case, and so names it.
    const std::string sales = OnServer() ? "sales" : "SALES";
    EXPECT_EQ(table->baseTable, sales);
    auto statement = Open("select 产品 from SALES", SourceKind::Auto);
    ASSERT_TRUE(statement);
    EXPECT_EQ(ColumnText(*statement, 0), (std::vector<std::string>{"键盘", "鼠标"}));
    EXPECT_EQ(statement->baseTable, sales);
}

TEST_P(ProviderOnBoth, AMissingTableOrQueryIsNamedWithItsDatabase) {
    const std::string missing = "Cannot find the table or query '无此表' in 'school.mdb'";
    EXPECT_EQ(Message([&] { session_->Open("无此表", SourceKind::Table, {}); }), missing);
    // With Auto a text that is neither a table nor a statement must give the same message as a
    // missing table, and not a complaint about its syntax.
    EXPECT_EQ(Message([&] { session_->Open("无此表", SourceKind::Auto, {}); }), missing);
    const std::string gone =
        Message([] { provider::OpenSession(testcore::Backend::Connection("NOSUCH.mdb")); });
    // The message holds a path that depends on where the test runs, so only its start (`rfind`
    // from position 0 matches nowhere else) and the file name before the closing quote are
    // compared.
    EXPECT_EQ(gone.rfind("Could not find file '", 0), 0u) << gone;
    EXPECT_NE(gone.find("NOSUCH.mdb'"), std::string::npos) << gone;
}

// One statement with what it must return. `params` are in the order of the `?` markers, `column`
// counts from 0, and a NULL in the result is written as "<null>" in `values`, as ColumnText gives
// it.
struct StatementCase {
    const char* name;
    std::string text;
    std::vector<Param> params;
    size_t column;                    // the column whose values are checked
    std::vector<std::string> values;  // in the result's order
};

Param Text(const char* s) {
    Param p;
    p.value = Variant(s);
    p.type = ColumnType::Text;
    return p;
}

Param Small(std::int16_t v) {
    Param p;
    p.value = Variant(v);
    p.type = ColumnType::SmallInt;
    return p;
}

// Sets the value alone and leaves `type` as Param makes it, so the provider has to bind a NULL
// that comes without a chosen type.
Param NullParam() {
    Param p;
    p.value = Variant::Null();
    return p;
}

// Expected values follow from kSchool. ComputedTotal: 80+90+70 = 240 for 张三, and NULL for 刘洋
// because a sum with a NULL is NULL. TwoParameters: 语文 > 60 leaves 80, 61 and 72; 数学 < 88 drops
// 李四, who has exactly 88; sorted by 语文 that is 刘洋 (72), then 张三 (80). NullParameterMatchesNoRow:
// `= NULL` is never true in SQL. In ParameterIsAValueNeverText the quotes belong to the value;
// pasted into the statement it would match every row, bound it matches none.
const StatementCase kStatements[] = {
    {"TwoBlanksAndALineBreak",
     "select * from  成绩单 where 语文 > 60\r\n",
     {},
     0,
     {"张三", "李四", "刘洋"}},
    {"ComputedTotal",
     "Select  姓名,语文,英语,数学, 语文+英语+数学 As 总分  From  成绩单\r\n",
     {},
     4,
     {"240", "224", "235", "<null>", "150"}},
    {"SubQuery",
     "Select  *  From  员工名单 where 姓名 In (Select 姓名 From 成绩单 Where 语文>60)",
     {},
     0,
     {"张三", "李四"}},
    {"OrderByDescending",
     "select * from 成绩单 where 语文 > 60 order by 语文 desc\r\n",
     {},
     1,
     {"80", "72", "61"}},
    {"TrailingSemicolonAndBlanks",
     "select 姓名 from 成绩单 where 语文=60 ;\r\n\r\n",
     {},
     0,
     {"王五"}},
    {"Parameter",
     "Select * FROM  员工名单 Where 部门代号 = ?\r\n",
     {Text("C01")},
     0,
     {"张三", "李四", "<null>"}},
    {"ParameterIgnoresLetterCase",
     "Select * FROM  员工名单 Where 部门代号 = ?",
     {Text("d01")},
     0,
     {"王五"}},
    {"TextComparedWithoutLetterCase",
     "select 姓名 from 成绩单 where 姓名 = 'ZHANG' or 姓名 like 'ZH%'",
     {},
     0,
     {"zhang"}},
    {"NullParameterMatchesNoRow",
     "Select * FROM  员工名单 Where 部门代号 = ?",
     {NullParam()},
     0,
     {}},
    {"ParameterIsAValueNeverText",
     "Select 姓名 FROM 成绩单 Where 姓名 = ?",
     {Text("张三' OR '1'='1")},
     0,
     {}},
    {"TwoParameters",
     "Select 姓名 FROM 成绩单 Where 语文 > ? and 数学 < ? order by 语文",
     {Small(60), Small(88)},
     0,
     {"刘洋", "张三"}},
    {"MarkerInAStringIsNoParameter",
     "Select 姓名 FROM 成绩单 Where 姓名 <> '?' and 语文 = ?",
     {Small(80)},
     0,
     {"张三"}},
    {"EmptyTextParameterMatchesOnlyEmptyCodes",
     "Select * FROM  员工名单 Where 部门代号 = ?",
     {Text("")},
     0,
     {"赵六"}},
};

class StatementOnBoth : public ProviderOnBoth {
protected:
    // The ASSERT leaves only this function, so a case that fails to open does not keep the
    // remaining cases from running.
    void Check(const StatementCase& c) {
        // All cases run inside one test, so a failure needs the case's name to be traced.
        SCOPED_TRACE(c.name);
        auto rs = Open(c.text, SourceKind::Statement, c.params);
        ASSERT_TRUE(rs);
        EXPECT_EQ(ColumnText(*rs, c.column), c.values);
    }
};

TEST_P(StatementOnBoth, RunsAsItStandsWithItsParametersBound) {
    for (const StatementCase& c : kStatements) {
        Check(c);
    }
    // The parameters never reached the table as text.
    EXPECT_EQ(Stored("SELECT count(*) FROM 成绩单"), std::vector<std::string>{"5"});
}

// Two markers and one value: the statement must be refused as a whole and not run with the second
// marker taken as NULL.
TEST_P(StatementOnBoth, AMissingParameterValueIsReported) {
    EXPECT_NE(Message([&] {
                  session_->Open("select * from 成绩单 where 语文 > ? and 数学 > ?",
                                 SourceKind::Statement, {Small(1)});
              }).find("No value given for one or more required parameters"),
              std::string::npos);
}

TEST_P(StatementOnBoth, AnActionStatementRunsAndReportsItsCountAndItsEffectIsKnownBefore) {
    const std::string update = "UPDATE 成绩单 SET 英语 = 0 WHERE 语文 > ?";
    // Effect is asked with a marker still in the text and no value for it, so the answer has to
    // come from the statement alone.
    EXPECT_EQ(session_->Effect("SELECT * FROM 成绩单 WHERE 语文 > ?"), StatementEffect::None);
    EXPECT_EQ(session_->Effect(update), StatementEffect::ChangesDatabase);
    EXPECT_TRUE(session_->ChangesData("DELETE FROM 成绩单"));
    EXPECT_FALSE(session_->ChangesData("select count(*) from 语文大于60"));
    // Asking about the DELETE must not have run it: all five rows are still there.
    EXPECT_EQ(Stored("SELECT count(*) FROM 成绩单"), std::vector<std::string>{"5"});

    // Called on the session and not through Open, which would record the absent rowset as a
    // failure.
    OpenResult done = session_->Open(update, SourceKind::Statement, {Small(70)});
    EXPECT_FALSE(done.rowset);
    // 语文 > 70 holds for 张三 (80) and 刘洋 (72).
    EXPECT_EQ(done.rowsAffected, 2);
    // The 0 in fourth place was NULL before the update; the other three rows keep their 英语.
    EXPECT_EQ(InOrder("英语", "成绩单"), (std::vector<std::string>{"0", "75", "82", "0", "50"}));
}

TEST_P(ProviderOnBoth, RowsAreWrittenBackByIdentityAndKeepTheirOrder) {
    auto rs = Open("成绩单");
    ASSERT_TRUE(rs);
    RowImage first = Image(*rs, 0);
    Change(first, 1, Variant(std::int16_t{99}));
    session_->UpdateRow(*rs, first);
    RowImage third = Image(*rs, 2);
    // Changes the name itself, so the row cannot be found by its new value: the write has to go by
    // the row's identity or the values as read.
    Change(third, 0, Variant("王小五"));
    session_->UpdateRow(*rs, third);

    RowImage added;
    // A new row has no earlier values, so its image is built by hand: one value for each column in
    // the rowset's order, with a flag of the same index telling whether it was set.
    added.current = {Variant("新生"), Variant(std::int16_t{70}), Variant::Null(), Variant::Null()};
    added.changed = {true, true, false, false};
    const std::int64_t id = session_->InsertRow(*rs, added);
    ASSERT_NE(id, provider::kNoRowid);
    // The id that InsertRow returned must lead back to the new row, which the already opened
    // rowset does not hold.
    EXPECT_EQ(session_->ReadRow(*rs, id)[0], Variant("新生"));

    EXPECT_EQ(InOrder("姓名, 语文", "成绩单"),
              (std::vector<std::string>{"张三|99", "李四|61", "王小五|60", "刘洋|72", "zhang|50",
                                        "新生|70"}));
    auto again = Open("成绩单");
    EXPECT_EQ(ColumnText(*again, 0),
              (std::vector<std::string>{"张三", "李四", "王小五", "刘洋", "zhang", "新生"}));

    // Taken from `again`, read after the writes, so the image agrees with what the store now
    // holds. Row 1 is 李四.
    session_->DeleteRow(*again, Image(*again, 1));
    EXPECT_EQ(InOrder("姓名", "成绩单"),
              (std::vector<std::string>{"张三", "王小五", "刘洋", "zhang", "新生"}));
}

TEST_P(ProviderOnBoth, AStatementsRowIsFoundAgainByItsValues) {
    auto rs = Open("SELECT 姓名, 数学 FROM 成绩单 WHERE 姓名 = '李四'", SourceKind::Statement);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->baseTable, "成绩单");
    // The statement returned only 姓名 and 数学, so those two are the values this image can offer for
    // finding the row.
    RowImage li = Image(*rs, 0);
    Change(li, 1, Variant(std::int16_t{1}));
    session_->UpdateRow(*rs, li);
    EXPECT_EQ(Stored("SELECT 姓名 FROM 成绩单 WHERE 数学 = 1"), std::vector<std::string>{"李四"});

    // A computed result, and one over two tables, cannot be written.
    auto sum = Open("SELECT 语文 + 数学 AS 总分 FROM 成绩单", SourceKind::Statement);
    // An expression belongs to no table, so the result has no base table and its column cannot be
    // written.
    EXPECT_TRUE(sum->baseTable.empty());
    EXPECT_FALSE(sum->columns[0].Writable());
    auto both =
        Open("SELECT * FROM 成绩单 s JOIN 员工名单 t ON s.姓名 = t.姓名", SourceKind::Statement);
    EXPECT_TRUE(both->baseTable.empty());
    // 张三, 李四 and 王五 are in both tables. The NULL name in 员工名单 joins with nothing, since NULL
    // equals no value.
    EXPECT_EQ(both->rows.Size(), 3u);
}

TEST_P(ProviderOnBoth, OfRowsAlikeInEveryValueOneIsChangedAndOneDeleted) {
    // By table name first, then as a statement naming the same columns; each pass must single out
    // one of three rows that no value tells apart.
    for (const char* source : {"名单", "SELECT 姓名, 年级 FROM 名单"}) {
        SCOPED_TRACE(source);
        auto rs = Open(source, SourceKind::Auto);
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->rows.Size(), 3u);
        RowImage row = Image(*rs, 1);
        Change(row, 1, Variant(std::int16_t{2}));
        // All three rows match this image by value, so a plain UPDATE by values would change
        // three. The count below allows one.
        session_->UpdateRow(*rs, row);
        EXPECT_EQ(Stored("SELECT count(*) FROM 名单 WHERE 年级 = 2"),
                  std::vector<std::string>{"1"});
        // Row 0 was read as ('同名', 1), which two rows still match after the update. Deleting one
        // of them leaves 2.
        session_->DeleteRow(*rs, Image(*rs, 0));
        EXPECT_EQ(Stored("SELECT count(*) FROM 名单"), std::vector<std::string>{"2"});
        // Both passes use one store, as SetUp runs once for the test and not for each pass, so the
        // three like rows are put back.
        Db().Exec("school",
                  "DELETE FROM 名单; INSERT INTO 名单 VALUES ('同名', 1), ('同名', 1), "
                  "('同名', 1)");
    }
}

TEST_P(ProviderOnBoth, ARowAnotherUserChangedOrDeletedSinceItWasReadIsRefused) {
    const std::string refused =
        "The record in '成绩单' has been changed or deleted by another user since it was read";
    for (const char* source : {"成绩单", "SELECT * FROM 成绩单"}) {
        SCOPED_TRACE(source);
        auto rs = Open(source, SourceKind::Auto);
        ASSERT_TRUE(rs);
        // Comes after the rowset was read, which makes the rowset's copy of 李四 out of date: 75
        // there, 76 in the store.
        Db().Exec("school", "UPDATE 成绩单 SET 英语 = 76 WHERE 姓名 = '李四'");
        RowImage li = Image(*rs, 1);
        Change(li, 3, Variant(std::int16_t{1}));
        EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, li); }), refused);
        EXPECT_EQ(Message([&] { session_->DeleteRow(*rs, Image(*rs, 1)); }), refused);
        // Only the letter case changed: still a change.
        Db().Exec("school", "UPDATE 成绩单 SET 姓名 = 'ZHANG' WHERE 姓名 = 'zhang'");
        // 姓名 was declared NOCASE, so an ordinary comparison would find 'zhang' and 'ZHANG' equal
        // and let the delete through. The check has to compare letter by letter.
        EXPECT_EQ(Message([&] { session_->DeleteRow(*rs, Image(*rs, 4)); }), refused);
        Db().Exec("school", "DELETE FROM 成绩单 WHERE 姓名 = '王五'");
        // The row is gone from the store but still in the rowset, so an image of it can be taken.
        // The update then finds no row, which is refused in the same words as a changed one.
        RowImage wang = Image(*rs, 2);
        Change(wang, 1, Variant(std::int16_t{1}));
        EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, wang); }), refused);
        // The refused writes changed nothing.
        EXPECT_EQ(InOrder("姓名, 语文, 英语, 数学", "成绩单"),
                  (std::vector<std::string>{"张三|80|90|70", "李四|61|76|88", "刘洋|72|NULL|85",
                                            "ZHANG|50|50|50"}));
        // Puts the starting rows back in their order, because the second pass relies on the same
        // positions.
        Db().Exec("school",
                  "DELETE FROM 成绩单; INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), "
                  "('李四', 61, 75, 88), ('王五', 60, 82, 93), ('刘洋', 72, NULL, 85), "
                  "('zhang', 50, 50, 50)");
    }
    auto rs = Open("成绩单");
    Db().Exec("school", "DELETE FROM 成绩单 WHERE 姓名 = '李四'");
    // Reading by a remembered id compares no values, so the only thing that can go wrong here is
    // that the row is absent; the message therefore speaks of deletion alone.
    EXPECT_EQ(Message([&] { session_->ReadRow(*rs, rs->rows.Rowid(1)); }),
              "The record in '成绩单' has been deleted by another user");
}

TEST_P(ProviderOnBoth, ARowHeldByAnotherProgramIsReportedLockedThenWrittenOnceReleased) {
    auto rs = Open("成绩单");
    ASSERT_TRUE(rs);
    RowImage row = Image(*rs, 0);
    Change(row, 1, Variant(std::int16_t{1}));
    {
        // The row stays held for as long as `hold` lives, so the closing brace of this block is
        // what releases it. The refused write has to come inside the block.
        auto hold = Db().HoldRows("school", "成绩单", "姓名 = '张三'");
        EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, row); }),
                  "The database 'school.mdb' is locked by another user or program");
    }
    EXPECT_EQ(Stored("SELECT 语文 FROM 成绩单 WHERE 姓名 = '张三'"),
              std::vector<std::string>{"80"});
    // The same image is used again: the refused attempt changed nothing, so the values as read
    // still match the store.
    session_->UpdateRow(*rs, row);
    EXPECT_EQ(Stored("SELECT 语文 FROM 成绩单 WHERE 姓名 = '张三'"), std::vector<std::string>{"1"});
}

TEST_P(ProviderOnBoth, ValuesOfEveryKindGoBackAsTheyCame) {
    const base::DateTime when{*base::TextToDateTime("2025-03-04 05:06:07")};
    const base::DateTime withMs{*base::TextToDateTime("2025-03-04 05:06:07.250")};
    // One value to write into one column of the second row. `stored` is null where the text is too
    // long to be worth comparing; the value read back through the provider is still checked.
    struct Case {
        const char* column;
        Variant value;
        const char* stored;  // as the test's own reading gives it
    };
    // Chosen at the edges: -32768 and 2147483647 are the limits of 16 and 32 bits, and 0.125 has
    // an exact binary form. Currency counts ten-thousandths, so 12345678 is 1234.5678 and -5 is
    // -0.0005. The long text ends in a character of several bytes, so a cut at its end would show.
    const Case cases[] = {
        {"产品", Variant("无线鼠标"), "无线鼠标"},
        {"说明", Variant(std::string(3000, 'x') + "长"), nullptr},
        {"数量", Variant(std::int16_t{-32768}), "-32768"},
        {"库存", Variant(std::int32_t{2147483647}), "2147483647"},
        {"单价", Variant(base::Currency{12345678}), "1234.5678"},
        {"单价", Variant(base::Currency{-5}), "-0.0005"},
        {"日期", Variant(when), "2025-03-04 05:06:07"},
        {"日期", Variant(withMs), "2025-03-04 05:06:07.250"},
        {"已付款", Variant(true), "1"},
        {"已付款", Variant(false), "0"},
        {"折扣", Variant(0.125), "0.125"},
        {"说明", Variant::Null(), "NULL"},
    };
    // The cases build on each other: each starts from the row as the previous one left it, and so
    // the table is opened anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        auto rs = Open("SALES");
        ASSERT_TRUE(rs);
        const size_t col = ColumnOf(*rs, c.column);
        RowImage row = Image(*rs, 1);
        Change(row, col, c.value);
        // Written from the values as read, and again from the values read back: each time the
        // row is found by what it holds.
        EXPECT_EQ(Message([&] { session_->UpdateRow(*rs, row); }), "(no error)");
        auto again = Open("SALES");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->rows.Get(1, col), c.value);
        RowImage next = Image(*again, 1);
        // The second write must go to another column, or it would overwrite the value under test
        // before it is compared with `stored`. It goes to 产品, except when 产品 is itself under test;
        // then 库存 is set to 7.
        const bool name = std::string(c.column) == "产品";
        Change(next, ColumnOf(*again, name ? "库存" : "产品"),
               name ? Variant(std::int32_t{7}) : Variant("另一个"));
        EXPECT_EQ(Message([&] { session_->UpdateRow(*again, next); }), "(no error)");
        if (c.stored != nullptr) {
            EXPECT_EQ(Stored("SELECT " + std::string(c.column) + " FROM SALES WHERE 编号 = 2"),
                      std::vector<std::string>{c.stored});
        }
    }
    // The first row was never touched.
    EXPECT_EQ(Stored("SELECT 编号, 产品, 数量, 库存, 单价, 日期, 已付款, 折扣 FROM SALES "
                     "WHERE 编号 = 1"),
              std::vector<std::string>{"1|键盘|2|100|128.05|2024-01-08 09:30:00|1|0.5"});

    // A new record without a number takes the next one; the rest take their defaults.
    auto rs = Open("SALES");
    RowImage added;
    added.current.assign(rs->columns.size(), Variant::Null());
    added.changed.assign(rs->columns.size(), false);
    // Only 产品 is set. The flags of the other columns stay false, which is how 编号 is left for the
    // store to fill and not written as NULL.
    Change(added, ColumnOf(*rs, "产品"), Variant("台灯"));
    const std::int64_t id = session_->InsertRow(*rs, added);
    // The rows have the numbers 1 and 2, so the next is 3. It is read back by the returned id, as
    // the image itself never held it.
    EXPECT_EQ(session_->ReadRow(*rs, id)[ColumnOf(*rs, "编号")], Variant(std::int32_t{3}));
    EXPECT_EQ(Stored("SELECT 编号, 产品, 单价 FROM SALES WHERE 产品 = '台灯'"),
              std::vector<std::string>{"3|台灯|NULL"});
}

// Column 1 is a SMALLINT and the text cannot be read as a number. The message is searched only for
// the field's name, so its other words may change freely.
TEST_P(ProviderOnBoth, AValueOfTheWrongKindIsRefusedNamingTheFieldAndNothingIsWritten) {
    auto rs = Open("成绩单");
    ASSERT_TRUE(rs);
    RowImage row = Image(*rs, 0);
    Change(row, 1, Variant("八十"));
    const std::string message = Message([&] { session_->UpdateRow(*rs, row); });
    EXPECT_NE(message.find("语文"), std::string::npos) << message;
    EXPECT_EQ(Stored("SELECT 语文 FROM 成绩单 WHERE 姓名 = '张三'"),
              std::vector<std::string>{"80"});
}

TEST_P(ProviderOnBoth, AWriteTheTableRefusesIsReportedNamingItAndChangesNothing) {
    // A second store beside "school", with rules on its table that the school data does not have,
    // and a session of its own.
    Db().Make("rules",
              "CREATE TABLE 成绩单 (姓名 TEXT(10) NOT NULL UNIQUE,"
              "                    语文 SMALLINT CHECK (语文 BETWEEN 0 AND 100), 备注 TEXT(20));\n"
              "INSERT INTO 成绩单 VALUES ('张三', 80, NULL), ('李四', 61, NULL);\n");
    auto session = provider::OpenSession(testcore::Backend::Connection("rules.mdb"));
    OpenResult opened = session->Open("成绩单", SourceKind::Table, {});
    ASSERT_TRUE(opened.rowset);
    const Rowset& rs = *opened.rowset;
    // Builds a new row with all three columns flagged, so a NULL is written as a value and not
    // left to a default. That is what the NotNull case needs to meet the rule.
    auto row = [](const Variant& name, const Variant& score) {
        RowImage image;
        image.current = {name, score, Variant::Null()};
        image.changed = {true, true, true};
        return image;
    };
    // The lambdas capture by reference and run later in the loop, so the session, the rowset and
    // `row` have to outlive the array.
    struct Case {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"NotNull",
         [&] { session->InsertRow(rs, row(Variant::Null(), Variant(std::int16_t{1}))); }},
        {"Unique", [&] { session->InsertRow(rs, row(Variant("张三"), Variant(std::int16_t{1}))); }},
        {"Check",
         [&] {
             RowImage image = Image(rs, 0);
             // 101 is one above the upper limit of the CHECK.
             Change(image, 1, Variant(std::int16_t{101}));
             session->UpdateRow(rs, image);
         }},
    };
    const std::string order = "SELECT * FROM 成绩单 ORDER BY " + Db().AddedOrder();
    // Read once before any case; each refused write must leave the table equal to this.
    const std::vector<std::string> before = Db().Rows("rules", order);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Message(c.write);
        EXPECT_NE(message.find("refused by table '成绩单'"), std::string::npos) << message;
        EXPECT_EQ(Db().Rows("rules", order), before);
    }
    // The session goes on after a refusal.
    RowImage fine = Image(rs, 1);
    // 62 lies within the 0 to 100 of the CHECK, so the same session and rowset that met the
    // refusals must accept it.
    Change(fine, 1, Variant(std::int16_t{62}));
    session->UpdateRow(rs, fine);
    EXPECT_EQ(Db().Rows("rules", order),
              (std::vector<std::string>{"张三|80|NULL", "李四|62|NULL"}));
}

// Tables whose rules refuse writes: keys of one and of two columns (the two in an order other
// than the table's), a key on an expression, NOT NULL, CHECKs with and without a name (one on a
// table whose name leaves the server no room for a whole chosen name), a reference, and a stored
// query over one of them.
const char* const kRules =
    "CREATE TABLE 学生 (学号 INTEGER PRIMARY KEY, 姓名 TEXT(10) NOT NULL);\n"
    "INSERT INTO 学生 VALUES (1, '张三'), (2, '李四');\n"
    "CREATE TABLE 成绩单 (学号 INTEGER REFERENCES 学生 (学号), 班 SMALLINT,"
    "                    姓名 TEXT(10) NOT NULL, 语文 SMALLINT CHECK (语文 <= 100),"
    "                    数学 SMALLINT CONSTRAINT 数学及格 CHECK (数学 >= 60),"
    "                    英语 SMALLINT CHECK (英语 BETWEEN 0 AND 100), UNIQUE (班, 学号));\n"
    "INSERT INTO 成绩单 VALUES (1, 1, '张三', 80, 70, 90), (2, 1, '李四', 61, 88, 75);\n"
    "CREATE TABLE 科目 (编号 INTEGER PRIMARY KEY, 名称 TEXT(10) UNIQUE, 代号 TEXT(3));\n"
    "INSERT INTO 科目 VALUES (1, '语文', 'yw'), (2, '数学', 'sx');\n"
    "CREATE UNIQUE INDEX 代号小写 ON 科目 (lower(代号));\n"
    "CREATE TABLE 很长很长很长很长很长很长很长很长很长很长表 (分数 SMALLINT CHECK (分数 >= 0));\n"
    "CREATE VIEW 及格 AS select * from 成绩单 where 数学 >= 60;\n";

// Must stay the same as the table name written inside kRules, which is one literal and cannot use
// this constant.
const char* const kLongTable = "很长很长很长很长很长很长很长很长很长很长表";

// Works on kRules in place of kSchool. Its helpers open the table anew for each write, so an image
// always agrees with the store and a refusal can only come from a rule of the table, not from the
// check for another user's change.
class RefusalOnBoth : public testcore::OnBothStores {
protected:
    void SetUp() override {
        base::SetDecimalSeparator('.');
        Db().Make("rules", kRules);
        session_ = provider::OpenSession(testcore::Backend::Connection("rules.mdb"));
        // A file checks references only when asked to; a server always does.
        if (!OnServer()) {
            // In SQLite this setting belongs to one connection, so it has to be made through the
            // session that does the writes; another connection to the file would not pass it on.
            session_->Open("PRAGMA foreign_keys = ON", SourceKind::Statement, {});
        }
    }

    std::unique_ptr<Rowset> Table(const std::string& name) {
        OpenResult r = session_->Open(name, SourceKind::Table, {});
        EXPECT_TRUE(r.rowset) << name;
        if (r.rowset) {
            r.rowset->ReadAll();
        }
        return std::move(r.rowset);
    }
    // Starts from a row that is NULL and unflagged in every column and sets the named ones, so a
    // column left out of `set` is not written. The NotNull case relies on this to leave out a
    // name.
    void Insert(const std::string& table, const std::vector<std::pair<const char*, Variant>>& set) {
        auto rs = Table(table);
        RowImage row;
        row.current.assign(rs->columns.size(), Variant::Null());
        row.changed.assign(rs->columns.size(), false);
        for (const auto& [column, value] : set) {
            Change(row, ColumnOf(*rs, column), value);
        }
        session_->InsertRow(*rs, row);
    }
    // `at` counts from 0 in the rows as just read.
    void Update(const std::string& table, size_t at, const char* column, Variant value) {
        auto rs = Table(table);
        RowImage row = Image(*rs, at);
        Change(row, ColumnOf(*rs, column), std::move(value));
        session_->UpdateRow(*rs, row);
    }
    // Drops the result, as the callers only care whether the statement is refused.
    void Run(const std::string& statement) { session_->Open(statement, SourceKind::Statement, {}); }
    // Every row of every table, in the order they were added.
    std::vector<std::string> Everything() {
        std::vector<std::string> rows;
        for (const std::string table : {"学生", "成绩单", "科目", kLongTable}) {
            for (const std::string& row :
                 Db().Rows("rules", "SELECT * FROM " + table + " ORDER BY " + Db().AddedOrder())) {
                // The table's name goes in front, so that a row turning up in another table would
                // not pass for the same one.
                rows.push_back(table + ": " + row);
            }
        }
        return rows;
    }

    std::unique_ptr<provider::Session> session_;
};

TEST_P(RefusalOnBoth, EachRuleRefusesInTheFilesWordsAndNothingIsWritten) {
    using Row = std::vector<std::pair<const char*, Variant>>;
    const Variant one(std::int16_t{1});
    // `refused` is the whole message expected. `onServer` replaces it on a server and is left
    // empty where both stores use the same words.
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string refused;
        std::string onServer;  // where the server's words differ (README: where a server differs)
    };
    const std::string table = "The change was refused by table ";
    const Case cases[] = {
        {"AKeyOfTwoColumnsNamedInTheKeysOrder",
         [&] {
             // 班 1 with 学号 2 is already held by 李四. The table declares 学号 first but the key lists
             // 班 first, and the message must follow the key.
             Insert(
                 "成绩单",
                 Row{{"学号", Variant(std::int32_t{2})}, {"班", one}, {"姓名", Variant("王五")}});
         },
         table + "'成绩单': UNIQUE constraint failed: 成绩单.班, 成绩单.学号"},
        {"AKeyOfOneColumn",
         [&] {
             Insert("科目", Row{{"名称", Variant("语文")}});
         },
         table + "'科目': UNIQUE constraint failed: 科目.名称"},
        {"TheTablesOwnKey", [&] { Update("科目", 1, "编号", Variant(std::int32_t{1})); },
         table + "'科目': UNIQUE constraint failed: 科目.编号"},
        {"AKeyOnAnExpressionIsNamedByItsIndex",
         [&] {
             // 英语 is a new name, so the UNIQUE on 名称 is satisfied and only the index can refuse:
             // lower('YW') is 'yw', which the first row has.
             Insert("科目", Row{{"名称", Variant("英语")}, {"代号", Variant("YW")}});
         },
         table + "'科目': UNIQUE constraint failed: index '代号小写'"},
        {"NotNull",
         [&] {
             // 班 2 with 学号 1 is a new key and 学号 1 exists in 学生, so the missing 姓名 is the only
             // rule broken.
             Insert("成绩单",
                    Row{{"学号", Variant(std::int32_t{1})}, {"班", Variant(std::int16_t{2})}});
         },
         table + "'成绩单': NOT NULL constraint failed: 成绩单.姓名"},
        {"ACheckWithAName", [&] { Update("成绩单", 0, "数学", Variant(std::int16_t{10})); },
         table + "'成绩单': CHECK constraint failed: 数学及格"},
        {"ACheckWithoutANameIsNamedByItsExpression",
         [&] { Update("成绩单", 0, "语文", Variant(std::int16_t{101})); },
         table + "'成绩单': CHECK constraint failed: 语文 <= 100"},
        {"ACheckWithoutANameOnATableOfALongName",
         [&] {
             // The table starts without rows, so its CHECK is tried by an insert and not by an
             // update.
             Insert(kLongTable, Row{{"分数", Variant(std::int16_t{-1})}});
         },
         table + "'" + kLongTable + "': CHECK constraint failed: 分数 >= 0"},
        {"AnExpressionTheServerReadsOtherwise",
         [&] { Update("成绩单", 0, "英语", Variant(std::int16_t{101})); },
         table + "'成绩单': CHECK constraint failed: 英语 BETWEEN 0 AND 100",
         table + "'成绩单': CHECK constraint failed: 英语 >= 0 AND 英语 <= 100"},
        {"ThroughAStoredQueryItsTableIsNamed",
         [&] { Update("及格", 0, "语文", Variant(std::int16_t{101})); },
         table + "'成绩单': CHECK constraint failed: 语文 <= 100"},
        {"AReferenceToNoRow",
         [&] {
             // No student has 学号 9. The name is given and the key is new, so nothing but the
             // reference stands in the way.
             Insert("成绩单", Row{{"学号", Variant(std::int32_t{9})},
                                  {"班", Variant(std::int16_t{3})},
                                  {"姓名", Variant("赵六")}});
         },
         table + "'成绩单': FOREIGN KEY constraint failed"},
        {"ARowStillReferenced",
         [&] {
             auto rs = Table("学生");
             // Row 0 is the student with 学号 1, to whom the first row of 成绩单 refers.
             session_->DeleteRow(*rs, Image(*rs, 0));
         },
         table + "'学生': FOREIGN KEY constraint failed"},
        {"AStatementNamesNoTableOfItsOwn", [&] { Run("INSERT INTO 科目 (名称) VALUES ('数学')"); },
         "The change was refused: UNIQUE constraint failed: 科目.名称"},
        {"AKeyMadeOverRowsAlreadyAlike", [&] { Run("CREATE UNIQUE INDEX 班号 ON 成绩单 (班)"); },
         "The change was refused: UNIQUE constraint failed: 成绩单.班"},
        {"InTheUsersOwnTransaction",
         [&] {
             Run("BEGIN");
             // The transaction has to be ended before the error goes on to Message. Left open, it
             // would take in the cases that follow, and PostgreSQL refuses further statements in a
             // transaction after one has failed.
             try {
                 Run("INSERT INTO 成绩单 (学号, 班, 姓名) VALUES (1, 1, '王五')");
             } catch (...) {
                 Run("ROLLBACK");
                 // Throws the caught exception on unchanged, so the message compared is the
                 // refusal itself.
                 throw;
             }
             // Reached only if the insert was accepted; it then takes the row out again, and the
             // case fails on its message.
             Run("ROLLBACK");
         },
         "The change was refused: UNIQUE constraint failed: 成绩单.班, 成绩单.学号"},
    };
    const std::vector<std::string> before = Everything();
    // Two rows in each of three tables and none in the long-named one. It guards the comparisons
    // below, which would also hold between two empty lists.
    ASSERT_EQ(before.size(), 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Message(c.write);
        // The full text is compared and not just a part, so the words of both stores are fixed
        // here.
        EXPECT_EQ(message, OnServer() && !c.onServer.empty() ? c.onServer : c.refused);
        // None of the tables declares a column of this name, so a user could make nothing of it in
        // a message.
        EXPECT_EQ(message.find("_row_id"), std::string::npos) << message;
        // Checked after every case, since a row let through by one would also change what the next
        // one meets.
        EXPECT_EQ(Everything(), before);
    }
    // The session goes on after its refusals.
    Update("成绩单", 0, "数学", Variant(std::int16_t{99}));
    EXPECT_EQ(Db().Rows("rules", "SELECT 数学 FROM 成绩单 WHERE 学号 = 1"),
              std::vector<std::string>{"99"});
}

TEST_P(ProviderOnBoth, AComputedFieldAndAJoinedResultCannotBeChangedAndReadBackEmpty) {
    auto computed = Open("select 姓名, 语文 + 英语 as 总分 from 成绩单", SourceKind::Statement);
    ASSERT_TRUE(computed);
    RowImage total = Image(*computed, 0);
    // Column 1 is the sum, which has no column of a table behind it.
    Change(total, 1, Variant(std::int32_t{1}));
    const std::string field = Message([&] { session_->UpdateRow(*computed, total); });
    EXPECT_NE(field.find("'总分' cannot be changed"), std::string::npos) << field;

    auto join = Open(
        "select 成绩单.姓名, 部门代号 from 成绩单, 员工名单 "
        "where 成绩单.姓名 = 员工名单.姓名",
        SourceKind::Statement);
    ASSERT_TRUE(join);
    RowImage joined = Image(*join, 0);
    // 部门代号 is a plain column of 员工名单, yet the result joins two tables, and that alone makes it
    // read-only.
    Change(joined, 1, Variant("x"));
    const std::string message = Message([&] { session_->UpdateRow(*join, joined); });
    EXPECT_NE(message.find("read-only"), std::string::npos) << message;
    EXPECT_EQ(Stored("SELECT count(*) FROM 员工名单 WHERE 部门代号 = 'x'"),
              std::vector<std::string>{"0"});

    // A table's row read back through a result with a computed field: that field is empty.
    auto table = Open("成绩单");
    auto mixed = Open("select 姓名, 语文 + 英语 as 总分 from 成绩单", SourceKind::Statement);
    ASSERT_TRUE(mixed);
    // Reading by id only makes sense for a result that carries row identities; where the
    // statement's result has none, this part is passed over.
    if (mixed->hasRowid) {
        // The id comes from the table's own rowset and is used with the statement's. This works
        // because both stand for rows of 成绩单.
        const auto back = session_->ReadRow(*mixed, table->rows.Rowid(0));
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], Variant("张三"));
        EXPECT_TRUE(back[1].IsNull());
    }
}

// A quote inside a quoted SQL name is doubled, so the table is a"b and its columns are c"d and e
// f. The provider is given the bare names and has to do the quoting itself, both when it opens the
// table and when it writes.
TEST_P(ProviderOnBoth, NamesThatNeedQuotingAreWrittenAsNames) {
    Db().Make("quoted",
              "CREATE TABLE \"a\"\"b\" (\"c\"\"d\" TEXT(5), \"e f\" SMALLINT);\n"
              "INSERT INTO \"a\"\"b\" VALUES ('x', 1);\n");
    auto session = provider::OpenSession(testcore::Backend::Connection("quoted.mdb"));
    OpenResult opened = session->Open("a\"b", SourceKind::Table, {});
    ASSERT_TRUE(opened.rowset);
    EXPECT_EQ(opened.rowset->columns[0].name, "c\"d");
    EXPECT_EQ(opened.rowset->columns[1].name, "e f");
    RowImage row = Image(*opened.rowset, 0);
    Change(row, 0, Variant("y"));
    // The update has to name the table and its columns in SQL of its own making, so a name put in
    // without quoting would break the statement.
    session->UpdateRow(*opened.rowset, row);
    EXPECT_EQ(Db().Rows("quoted", "SELECT \"c\"\"d\", \"e f\" FROM \"a\"\"b\""),
              std::vector<std::string>{"y|1"});
}

// A TEST_P suite runs only for the parameters it is instantiated with. Each fixture class needs a
// line of its own; StatementOnBoth gains nothing from the line for its base class.
DBSUITE_ON_BOTH_STORES(ProviderOnBoth);
DBSUITE_ON_BOTH_STORES(StatementOnBoth);
DBSUITE_ON_BOTH_STORES(RefusalOnBoth);

}  // namespace
