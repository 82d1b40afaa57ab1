// rowdump as its user sees it: the real window from its real definition, its button pressed with
// the mouse, the list box's items and every box shown checked against the database, read with
// SQLite itself.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ado/errors.h"
#include "form.h"
#include "forms/application.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectErrorBoxes;
using testsupport::ListedLines;

int Tabs(const std::string& line) {
    return static_cast<int>(std::count(line.begin(), line.end(), '\t'));
}

const char* const kStatement = "select * from 成绩单 where 语文>60";

class RowdumpTest : public testing::Test {
protected:
    // Creates the window as the program's main does and shows it.
    TForm1& Start() { return testsupport::StartedProgram<TForm1>("rowdump"); }
    static void Press(TForm1& form) { QTest::mouseClick(form.Button1->Widget(), Qt::LeftButton); }
    static std::vector<std::string> Items(const TForm1& form) {
        return form.ListBox1->Items().Lines();
    }
};

// The sample score table: the rows above 60, then the same rows again.
TEST_F(RowdumpTest, TwoPressesListEveryRowTwice) {
    testsupport::ScopedTempDir dir(DBSUITE_SAMPLE_DIR, {"STUDENTS1.mdb"});
    const std::vector<std::string> rows = ListedLines("STUDENTS1.mdb", kStatement);
    ASSERT_GT(rows.size(), 1u);
    TForm1& form = Start();
    EXPECT_EQ(form.Caption(), "rowdump");
    EXPECT_TRUE(Items(form).empty());

    Press(form);
    EXPECT_EQ(Items(form), rows);
    EXPECT_EQ(Items(form).front(), "张三\t80\t90\t70\t");
    // 刘洋 has no 英语 score: the empty value keeps its tab.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "刘洋\t72\t\t85\t"), rows.end());

    Press(form);
    std::vector<std::string> twice = rows;
    twice.insert(twice.end(), rows.begin(), rows.end());
    EXPECT_EQ(Items(form), twice);
    EXPECT_EQ(form.ListBox1->ItemIndex(), -1);
    ExpectErrorBoxes({});
}

// With no tab stops a tab shows as a blank, while the item keeps it.
TEST_F(RowdumpTest, ATabShowsAsABlank) {
    testsupport::ScopedTempDir dir(DBSUITE_SAMPLE_DIR, {"STUDENTS1.mdb"});
    TForm1& form = Start();
    Press(form);
    ASSERT_GT(form.ListBox1->Items().Count(), 0);
    EXPECT_EQ(form.ListBox1->DisplayText(0), "张三 80 90 70 ");
}

// Nulls anywhere in a row, the first and last column included: every line keeps one tab a column.
TEST_F(RowdumpTest, ANullKeepsItsTab) {
    testsupport::ScopedTempDir dir;
    testsupport::ExecSql(
        "STUDENTS1.mdb",
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT,"
        " 备注 TEXT(20));"
        "INSERT INTO 成绩单 VALUES (NULL, 61, NULL, 70, NULL), ('李四', 90, 80, NULL, '好'),"
        " ('王五', 60, 1, 1, 'x');");
    TForm1& form = Start();
    Press(form);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"\t61\t\t70\t\t", "李四\t90\t80\t\t好\t"}));
    for (const std::string& line : Items(form)) {
        EXPECT_EQ(Tabs(line), 5) << line;
    }
    ExpectErrorBoxes({});
}

TEST_F(RowdumpTest, AResultWithoutRowsAddsNoLine) {
    testsupport::ScopedTempDir dir;
    testsupport::ExecSql(
        "STUDENTS1.mdb",
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('王五', 60, 82, 93), ('黄丽', 45, 60, 52);");
    TForm1& form = Start();
    Press(form);
    Press(form);
    EXPECT_TRUE(Items(form).empty());
    ExpectErrorBoxes({});
}

// The database missing: the box at start, the window opens, and every press fails at its first
// call on the recordset that was never opened.
TEST_F(RowdumpTest, DatabaseMissing) {
    testsupport::ScopedTempDir dir;
    // Ending in an apostrophe, which sorts below ".", the message gets no full stop.
    const std::string missing =
        "Could not find file '" + (fs::current_path() / "STUDENTS1.mdb").string() + "'";
    TForm1& form = Start();
    EXPECT_TRUE(form.Visible());
    ExpectErrorBoxes({missing});

    const std::string closed = std::string(ado::msg::kRecordsetClosed) + ".";
    Press(form);
    ExpectErrorBoxes({missing, closed});
    Press(form);
    ExpectErrorBoxes({missing, closed, closed});
    EXPECT_TRUE(Items(form).empty());
    EXPECT_FALSE(fs::exists("STUDENTS1.mdb"));  // the provider never creates a missing file
}

TEST_F(RowdumpTest, TableMissing) {
    testsupport::ScopedTempDir dir;
    testsupport::ExecSql("STUDENTS1.mdb", "CREATE TABLE 通讯录 (姓名 TEXT(10));");
    TForm1& form = Start();
    EXPECT_TRUE(form.Visible());
    ExpectErrorBoxes({"Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'"});

    const std::string closed = std::string(ado::msg::kRecordsetClosed) + ".";
    Press(form);
    Press(form);
    ExpectErrorBoxes(
        {"Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'", closed, closed});
    EXPECT_TRUE(Items(form).empty());
}

// The button is reached by the keyboard too: Space presses the button that has the focus.
TEST_F(RowdumpTest, SpaceOnTheFocusedButtonLists) {
    testsupport::ScopedTempDir dir(DBSUITE_SAMPLE_DIR, {"STUDENTS1.mdb"});
    TForm1& form = Start();
    form.Button1->SetFocus();
    testsupport::PressKey(form.Button1->Widget(), Qt::Key_Space);
    EXPECT_EQ(Items(form), ListedLines("STUDENTS1.mdb", kStatement));
}

}  // namespace
