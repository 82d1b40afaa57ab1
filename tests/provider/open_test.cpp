// Opening tables, stored queries and statements: rows, column metadata, parameters, action
// statements, and the statements the provider must refuse. The tests on OpenTest run over both
// stores (tests/testcore/on_both.h); those on FileOpenTest are about the file alone, each saying
// why.
#include <gtest/gtest.h>

#include <ostream>

#include "base/convert.h"
#include "base/exceptions.h"
#include "fixture.h"
#include "provider/provider.h"

namespace {

using base::Variant;
using provider::ColumnType;
using provider::SourceKind;
using providertest::ConnectionFor;
using providertest::Exec;
using providertest::QueryOne;
using providertest::TempFolder;

// Opens tables, stored queries and statements on a small school database and checks the rowset or
// row count that comes back. OpenSteps keeps the session and wraps Open, turning columns into text
// and expected errors into messages. OpenTest runs these steps on both stores, and FileOpenTest on
// a file alone; each makes the database from this script before opening the session. Tests that
// change data read it back by a separate query instead of through the session. Expected rows and
// counts come straight from the values below, so changing this script means changing the tests.
const char* const kSchool =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT,"
    "                    数学 SMALLINT);"
    "INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),"
    "                         ('刘洋', 72, NULL, 85), ('zhang', 50, 50, 50);"
    "CREATE VIEW 语文大于60 AS select * from 成绩单 where 语文>60;"
    "CREATE TABLE 员工名单 (姓名 TEXT(10) COLLATE NOCASE, 部门代号 TEXT(3) COLLATE NOCASE);"
    "INSERT INTO 员工名单 VALUES ('张三', 'C01'), ('李四', 'C01'), ('王五', 'D01'),"
    "                          (NULL, 'C01'), ('赵六', '');"
    "CREATE TABLE SALES (编号 INTEGER PRIMARY KEY, 产品 TEXT(20));"
    "INSERT INTO SALES VALUES (1, '键盘');";

// What the tests do with the session on the database "school".
class OpenSteps {
protected:
    provider::OpenResult Run(const std::string& source, SourceKind kind = SourceKind::Statement,
                             const std::vector<provider::Param>& params = {}) {
        return session_->Open(source, kind, params);
    }

    // The values of one column, each as text ("<null>" for null).
    static std::vector<std::string> ColumnText(const provider::Rowset& rs, size_t col) {
        std::vector<std::string> out;
        for (size_t r = 0; r < rs.rows.Size(); ++r) {
            Variant v = rs.rows.Get(r, col);
            out.push_back(v.IsNull() ? "<null>" : base::VarToStr(v));
        }
        return out;
    }

    // Runs a source that must fail and returns the provider's message. If nothing is thrown it
    // records a failure and returns an empty text, so the caller's search for words in it fails as
    // well.
    std::string Error(const std::string& source, SourceKind kind = SourceKind::Statement,
                      const std::vector<provider::Param>& params = {}) {
        try {
            Run(source, kind, params);
        } catch (const base::EProviderError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no error for: " << source;
        return {};
    }

    std::unique_ptr<provider::Session> session_;
};

class OpenTest : public testcore::OnBothStores, protected OpenSteps {
protected:
    using OpenSteps::Run;
    void SetUp() override {
        // Numbers are compared as text in some tests, such as "2.5", so the separator must not
        // depend on what was set before.
        base::SetDecimalSeparator('.');
        session_ =
            provider::OpenSession(testcore::Backend::Connection(Db().Make("school", kSchool)));
    }
    // The rows of `sql` on the store, each its values joined by "|", NULL as "<null>".
    std::vector<std::string> Stored(const std::string& sql) {
        return Db().Rows("school", sql, "<null>");
    }
};

class FileOpenTest : public ::testing::Test, protected OpenSteps {
protected:
    using OpenSteps::Run;
    void SetUp() override {
        base::SetDecimalSeparator('.');
        // The file must exist before the session opens it; folder_ is already there, since members
        // are built before SetUp runs.
        Exec("school.mdb", kSchool);
        session_ = provider::OpenSession(ConnectionFor("school.mdb"));
    }

    TempFolder folder_;
};

TEST_P(OpenTest, ATableGivesEveryRowWithItsRowidAndItsColumnsInTableOrder) {
    auto result = Run("成绩单", SourceKind::Table);
    ASSERT_TRUE(result.rowset);
    const provider::Rowset& rs = *result.rowset;
    ASSERT_EQ(rs.columns.size(), 4u);
    EXPECT_EQ(rs.columns[0].name, "姓名");
    EXPECT_EQ(rs.columns[0].type, ColumnType::Text);
    EXPECT_EQ(rs.columns[0].size, 10);
    // Starts at 1 because the text column was checked above; the other three are all SMALLINT.
    for (size_t c = 1; c < 4; ++c) {
        EXPECT_EQ(rs.columns[c].type, ColumnType::SmallInt) << rs.columns[c].name;
        EXPECT_EQ(rs.columns[c].baseTable, "成绩单");
        EXPECT_EQ(rs.columns[c].baseColumn, rs.columns[c].name);
    }
    EXPECT_EQ(rs.baseTable, "成绩单");
    EXPECT_TRUE(rs.hasRowid);
    ASSERT_EQ(rs.rows.Size(), 5u);
    for (size_t r = 0; r < rs.rows.Size(); ++r) {
        // The five rows went into a new table in order, so row 0 has rowid 1 and row 4 has rowid
        // 5.
        EXPECT_EQ(rs.rows.Rowid(r), static_cast<std::int64_t>(r + 1));
    }
    EXPECT_EQ(rs.rows.Get(0, 0), Variant("张三"));
    EXPECT_EQ(rs.rows.Get(0, 1), Variant(std::int16_t{80}));
    // Row 3 is 刘洋 and column 2 is 英语, the one NULL in the table.
    EXPECT_TRUE(rs.rows.Get(3, 2).IsNull());
}

// File only: the file writes a stored query's rows to its table, by their values; the server writes
// through the view itself, by its row id
// (ProviderOnBoth.TheStoredQueryOpensByNameAndWritesToItsTable in both_stores_test.cpp has both).
TEST_F(FileOpenTest, TheStoredQueryOpensByNameAndWritesToItsTable) {
    // A name given as a table and one whose kind must be worked out have to lead to the same
    // query.
    for (SourceKind kind : {SourceKind::Table, SourceKind::Auto}) {
        auto result = Run("语文大于60", kind);
        ASSERT_TRUE(result.rowset);
        // The condition is strictly above 60: 80, 61 and 72 pass, while 王五 with exactly 60 and
        // zhang with 50 are left out.
        EXPECT_EQ(ColumnText(*result.rowset, 0),
                  (std::vector<std::string>{"张三", "李四", "刘洋"}));
        EXPECT_EQ(result.rowset->baseTable, "成绩单");
        // The view does not select the rowid, so its rows can be found again only by their values.
        EXPECT_FALSE(result.rowset->hasRowid);
    }
}

// File only: the server names a table made without quotes in lower case, 'sales' (README.md,
// "Where a server differs from a file").
TEST_F(FileOpenTest, AutoFindsATableRegardlessOfLetterCaseElseRunsAStatement) {
    // Auto has to match the name against the tables first. The base table is then reported as
    // SALES, the way it was created, not as it was typed.
    auto table = Run("sales", SourceKind::Auto);
    ASSERT_TRUE(table.rowset);
    EXPECT_TRUE(table.rowset->hasRowid);
    EXPECT_EQ(table.rowset->baseTable, "SALES");
    // This text is not the name of any table, so the same kind runs it as a statement, which gives
    // no rowids.
    auto statement = Run("select 产品 from SALES", SourceKind::Auto);
    ASSERT_TRUE(statement.rowset);
    EXPECT_FALSE(statement.rowset->hasRowid);
    EXPECT_EQ(ColumnText(*statement.rowset, 0), std::vector<std::string>{"键盘"});
}

TEST_P(OpenTest, AMissingTableOrQueryIsNamedWithTheFile) {
    std::string message = Error("无此表", SourceKind::Table);
    EXPECT_NE(message.find("'无此表'"), std::string::npos) << message;
    EXPECT_NE(message.find("school.mdb"), std::string::npos) << message;
}

provider::Param Text(const char* s) {
    provider::Param p;
    p.value = Variant(s);
    p.type = ColumnType::Text;
    return p;
}

struct RefusedCase {
    const char* name;
    std::string text;
    std::string message;  // a part of the message
};

// Texts that both stores must refuse with the same words. Some are empty once blanks, line breaks
// and semicolons are set aside; others have something after the first statement. In two of them
// the first statement is valid, so the whole text must be checked before any part is run.
const RefusedCase kRefused[] = {
    {"NoSuchTable", "select * from 无此表\r\n",
     "Cannot find the table or query '无此表' in 'school.mdb'"},
    {"Empty", "", "the statement is empty"},
    {"Blanks", "   ", "the statement is empty"},
    {"LineBreakAlone", "\r\n", "the statement is empty"},
    {"SemicolonAlone", " ;\r\n", "the statement is empty"},
    {"SecondStatement", "select * from 成绩单; delete from 成绩单",
     "Characters found after end of SQL statement"},
    {"SecondStatementAfterLineBreak", "select 1;\r\ndelete from 成绩单\r\n",
     "Characters found after end of SQL statement"},
    {"WordAfterStatement", "delete from 成绩单; x", "Characters found after end of SQL statement"},
};

// File only: SQLite's own words for a statement it cannot read.
TEST_F(FileOpenTest, AStatementSqliteCannotReadIsReportedInItsWords) {
    for (const RefusedCase& c :
         {RefusedCase{"SyntaxError", "selec * from 成绩单", "near \"selec\": syntax error"},
          RefusedCase{"NoSuchColumn", "select 无此列 from 成绩单", "no such column: 无此列"}}) {
        SCOPED_TRACE(c.name);
        std::string message = Error(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Five rows is the number the script inserts; it is checked after each case so that a
        // change is tied to the statement that made it.
        EXPECT_EQ(QueryOne("school.mdb", "SELECT count(*) FROM 成绩单"), "5");
    }
}

TEST_P(OpenTest, ARefusedStatementIsReportedAndChangesNothing) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        std::string message = Error(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Matters most for "delete from 成绩单; x": had the delete run before the stray word was
        // noticed, the count would be 0.
        EXPECT_EQ(Stored("SELECT count(*) FROM 成绩单"), std::vector<std::string>{"5"});
    }
}

TEST_P(OpenTest, AParameterCountThatDoesNotMatchIsRefused) {
    const std::string text = "select * from 员工名单 where 部门代号 = ? and 姓名 = ?";
    // Two markers with one value, then below no marker with one value: too few and too many are
    // refused with different words.
    EXPECT_NE(Error(text, SourceKind::Statement, {Text("C01")}).find("No value given"),
              std::string::npos);
    EXPECT_NE(Error("select * from 员工名单", SourceKind::Statement, {Text("C01")})
                  .find("values were given"),
              std::string::npos);
}

TEST_P(OpenTest, AnActionStatementIsCarriedOutAndCountsItsRows) {
    auto update = Run("update 成绩单 set 语文 = 语文 + 1 where 语文 > 60\r\n");
    EXPECT_FALSE(update.rowset);
    // 80, 61 and 72 are above 60, so three rows change, to 81, 62 and 73; the 60 and the 50 stay.
    EXPECT_EQ(update.rowsAffected, 3);
    // SQL promises no row order without ORDER BY, so each store is asked for its own way to sort
    // rows as they were added.
    EXPECT_EQ(Stored("SELECT 语文 FROM 成绩单 ORDER BY " + Db().AddedOrder()),
              (std::vector<std::string>{"81", "62", "60", "73", "50"}));

    auto create = Run("create table 备注 (内容 TEXT)");
    EXPECT_FALSE(create.rowset);
    // SQLite's change counter keeps its last value across a CREATE TABLE, so passing it on
    // unchecked would give 3 here, left from the update.
    EXPECT_EQ(create.rowsAffected, 0) << "a statement that changes no rows counts none";

    auto insert =
        Run("insert into 成绩单 (姓名) values (?)", SourceKind::Statement, {Text("新生")});
    EXPECT_EQ(insert.rowsAffected, 1);
    EXPECT_EQ(Stored("SELECT count(*) FROM 成绩单 WHERE 姓名 = '新生'"),
              std::vector<std::string>{"1"});
}

TEST_P(OpenTest, AStatementOverOneTableWritesToItByValuesAndAJoinIsReadOnly) {
    // The uneven spacing and letter case are part of the test, as is the mix of plain columns with
    // a computed one.
    auto one = Run("Select  姓名,语文,英语,数学, 语文+英语+数学 As 总分  From  成绩单");
    ASSERT_TRUE(one.rowset);
    EXPECT_EQ(one.rowset->baseTable, "成绩单");
    EXPECT_FALSE(one.rowset->hasRowid);
    // A plain column can be traced to a column of 成绩单 and can be written; the sum in column 4 has
    // none behind it.
    EXPECT_TRUE(one.rowset->columns[0].Writable());
    EXPECT_FALSE(one.rowset->columns[4].Writable()) << "总分 is computed";

    auto join = Run("select a.姓名, a.语文, b.部门代号 from 成绩单 a join 员工名单 b using (姓名)");
    ASSERT_TRUE(join.rowset);
    // Without one single table to write to, the base table stays empty and even columns taken
    // straight from a table are read-only.
    EXPECT_TRUE(join.rowset->baseTable.empty());
    for (const auto& c : join.rowset->columns) {
        EXPECT_FALSE(c.Writable()) << c.name;
    }
}

// File only: the sum of SMALLINT columns opens as Integer from a file; from a server it opens as
// SmallInt (the server's type of smallint + smallint).
TEST_F(FileOpenTest, ASumOfSmallIntColumnsOpensAsInteger) {
    auto one = Run("Select  姓名,语文,英语,数学, 语文+英语+数学 As 总分  From  成绩单");
    ASSERT_TRUE(one.rowset);
    EXPECT_EQ(one.rowset->columns[4].type, ColumnType::Integer);
}

// File only: the declared type names a file may hold (LONG, COUNTER, YESNO, ...), which a server
// column cannot be made with.
TEST_F(FileOpenTest, ColumnsTakeTheirKindFromTheDeclaredTypeAndNullabilityFromTheSchema) {
    // The table is added by another connection after the session was opened, so the session must
    // see the new schema when it opens the table.
    Exec("school.mdb",
         "CREATE TABLE kinds (a TEXT(10) NOT NULL, b VARCHAR(20), c CHAR(3), d TEXT, e SMALLINT,"
         " f INTEGER, g INT, h LONG, i COUNTER, j DOUBLE, k REAL, l FLOAT, m SINGLE,"
         " n CURRENCY, o MONEY, p DATETIME, q DATE, r BIT, s BOOLEAN, t YESNO, u MEMO,"
         " v LONGTEXT)");
    auto result = Run("kinds", SourceKind::Table);
    ASSERT_TRUE(result.rowset);
    struct Expected {
        ColumnType type;
        int size;
    };
    // In the order of columns a to v, so entry 3 belongs to d. A TEXT without a length gets 255,
    // and every kind other than Text has size 0.
    const std::vector<Expected> expected = {
        {ColumnType::Text, 10},    {ColumnType::Text, 20},    {ColumnType::Text, 3},
        {ColumnType::Text, 255},   {ColumnType::SmallInt, 0}, {ColumnType::Integer, 0},
        {ColumnType::Integer, 0},  {ColumnType::Integer, 0},  {ColumnType::Integer, 0},
        {ColumnType::Double, 0},   {ColumnType::Double, 0},   {ColumnType::Double, 0},
        {ColumnType::Double, 0},   {ColumnType::Currency, 0}, {ColumnType::Currency, 0},
        {ColumnType::DateTime, 0}, {ColumnType::DateTime, 0}, {ColumnType::Boolean, 0},
        {ColumnType::Boolean, 0},  {ColumnType::Boolean, 0},  {ColumnType::Memo, 0},
        {ColumnType::Memo, 0},
    };
    const auto& columns = result.rowset->columns;
    ASSERT_EQ(columns.size(), expected.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        EXPECT_EQ(columns[c].type, expected[c].type) << columns[c].name;
        EXPECT_EQ(columns[c].size, expected[c].size) << columns[c].name;
        // Only column a is declared NOT NULL.
        EXPECT_EQ(columns[c].nullable, c != 0) << columns[c].name;
    }
}

// One computed column: the values that go in, the kind they must lead to, and the texts they must
// then read as.
struct LearntCase {
    const char* name;
    std::string values;  // a VALUES list of one column
    ColumnType type;
    std::vector<std::string> text;
};

void PrintTo(const LearntCase& c, std::ostream* os) {
    *os << c.name;
}

// File only: a file's computed column has no declared kind, and takes the one its values give it.
class ComputedColumn : public FileOpenTest, public ::testing::WithParamInterface<LearntCase> {};

TEST_P(ComputedColumn, TakesItsKindFromItsValues) {
    // SQLite names the columns of a VALUES list column1, column2 and so on. Going through a
    // subquery leaves the column without a declared type.
    auto result = Run("SELECT column1 AS v FROM (VALUES " + GetParam().values + ")");
    ASSERT_TRUE(result.rowset);
    const provider::Column& column = result.rowset->columns[0];
    EXPECT_EQ(column.type, GetParam().type);
    // A computed text has no declared length, so it gets the same 255 as a TEXT column without
    // one.
    EXPECT_EQ(column.size, GetParam().type == ColumnType::Text ? 255 : 0);
    EXPECT_FALSE(column.Writable());
    EXPECT_EQ(ColumnText(*result.rowset, 0), GetParam().text);
}

// All values count, not just the first. Whole numbers and NULL give Integer; a fraction, or a
// whole number above 2147483647 such as 3000000000, gives Double; a single text makes the column
// Text, so 1 and 2.5 come back as "1" and "2.5".
INSTANTIATE_TEST_SUITE_P(
    FileOpenTest, ComputedColumn,
    ::testing::Values(
        LearntCase{"AllWhole", "(1), (NULL), (-7)", ColumnType::Integer, {"1", "<null>", "-7"}},
        LearntCase{"AllNull", "(NULL), (NULL)", ColumnType::Integer, {"<null>", "<null>"}},
        LearntCase{"AnyReal", "(1), (2.5)", ColumnType::Double, {"1", "2.5"}},
        LearntCase{
            "WholeBeyond32Bits", "(1), (3000000000)", ColumnType::Double, {"1", "3000000000"}},
        LearntCase{"AnyText", "(1), ('甲'), (2.5)", ColumnType::Text, {"1", "甲", "2.5"}},
        LearntCase{"TextFirst", "('甲'), (7)", ColumnType::Text, {"甲", "7"}}),
    [](const auto& info) { return std::string(info.param.name); });

// File only: a text in a SMALLINT column, which a server's column cannot hold.
TEST_F(FileOpenTest, AValueThatDoesNotFitItsKindOpensAsItsText) {
    // SQLite keeps a text it cannot turn into a number as it is, even in a SMALLINT column.
    Exec("school.mdb", "INSERT INTO 成绩单 VALUES ('错', 'abc', 1, 1)");
    auto result = Run("成绩单", SourceKind::Table);
    ASSERT_TRUE(result.rowset);
    const auto& rows = result.rowset->rows;
    // The row was added last, so it is the last one read. The column's kind does not stop the
    // value from opening as a text, and its neighbour is still a 16-bit number.
    EXPECT_EQ(rows.Get(rows.Size() - 1, 1), base::Variant("abc"));
    EXPECT_EQ(rows.Get(rows.Size() - 1, 2), base::Variant(std::int16_t{1}));
}

// File only: a file holds its dates as texts, in any of these forms.
TEST_F(FileOpenTest, DatesAreReadFromTheirTextForms) {
    Exec("school.mdb",
         "CREATE TABLE d (t DATETIME);"
         "INSERT INTO d VALUES ('2024-03-05 14:30:00'), ('2024-03-05'), ('1899-12-30 12:00'),"
         "                     ('1899-12-29 06:00:00'), (NULL);");
    auto result = Run("d", SourceKind::Table);
    ASSERT_TRUE(result.rowset);
    const auto& rows = result.rowset->rows;
    ASSERT_EQ(rows.Size(), 5u);
    // Dates count days from 1899-12-30, with the time as a fraction: 2024-03-05 is day 45356, and
    // 14:30 adds 14.5 / 24.
    EXPECT_DOUBLE_EQ(rows.Get(0, 0).Date().days, 45356.0 + 14.5 / 24);
    EXPECT_DOUBLE_EQ(rows.Get(1, 0).Date().days, 45356.0);
    // Noon on day zero itself, given without seconds, is half a day.
    EXPECT_DOUBLE_EQ(rows.Get(2, 0).Date().days, 0.5);
    // Before day zero the time still counts away from zero: the 29th is day -1 and 06:00 is a
    // quarter, which gives -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(rows.Get(3, 0).Date().days, -1.25);
    EXPECT_TRUE(rows.Get(4, 0).IsNull());
}

// Tests written with TEST_P run only for a suite that is instantiated. FileOpenTest needs no such
// line, because its own tests use TEST_F.
DBSUITE_ON_BOTH_STORES(OpenTest);

}  // namespace
