// rowdump as its user sees it: the real window from its real definition over STUDENTS1, a file or
// a server schema, its button pressed with the mouse, the list box's items and every box shown
// checked against the database, read with SQLite or libpq.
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
#include "tests/support/program_on_both.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectErrorBoxes;

int Tabs(const std::string& line) {
    return static_cast<int>(std::count(line.begin(), line.end(), '\t'));
}

const char* const kStatement = "select * from 成绩单 where 语文>60";

constexpr const char* kSample = "STUDENTS1";

void Press(TForm1& form) {
    QTest::mouseClick(form.Button1->Widget(), Qt::LeftButton);
}
std::vector<std::string> Items(const TForm1& form) {
    return form.ListBox1->Items().Lines();
}

// The file's own tests: its path in the message, and no file made.
class RowdumpTest : public testing::Test {
protected:
    // Creates the window as the program's main does and shows it.
    TForm1& Start() { return testsupport::StartedProgram<TForm1>("rowdump"); }
};

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class RowdumpOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    RowdumpOnBoth() : ProgramOnBoth("rowdump") {}
    // The rows of `sql` on the store as the list box shows them: each value followed by a tab, a
    // null as nothing.
    std::vector<std::string> Listed(const std::string& sql) {
        std::vector<std::string> lines = Db().Rows(kSample, sql, "");
        for (std::string& line : lines) {
            std::replace(line.begin(), line.end(), '|', '\t');
            line += '\t';
        }
        return lines;
    }
};

// The sample score table: the rows above 60, then the same rows again.
TEST_P(RowdumpOnBoth, TwoPressesListEveryRowTwice) {
    ASSERT_NO_FATAL_FAILURE(StartOn({kSample}));
    TForm1& form = *form_;
    const std::vector<std::string> rows = Listed(kStatement);
    ASSERT_GT(rows.size(), 1u);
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
TEST_P(RowdumpOnBoth, ATabShowsAsABlank) {
    ASSERT_NO_FATAL_FAILURE(StartOn({kSample}));
    TForm1& form = *form_;
    Press(form);
    ASSERT_GT(form.ListBox1->Items().Count(), 0);
    EXPECT_EQ(form.ListBox1->DisplayText(0), "张三 80 90 70 ");
}

// Nulls anywhere in a row, the first and last column included: every line keeps one tab a column.
TEST_P(RowdumpOnBoth, ANullKeepsItsTab) {
    ASSERT_NO_THROW(Db().Make(
        kSample,
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT,"
        " 备注 TEXT(20));"
        "INSERT INTO 成绩单 VALUES (NULL, 61, NULL, 70, NULL), ('李四', 90, 80, NULL, '好'),"
        " ('王五', 60, 1, 1, 'x');"));
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    TForm1& form = *form_;
    Press(form);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"\t61\t\t70\t\t", "李四\t90\t80\t\t好\t"}));
    for (const std::string& line : Items(form)) {
        EXPECT_EQ(Tabs(line), 5) << line;
    }
    ExpectErrorBoxes({});
}

TEST_P(RowdumpOnBoth, AResultWithoutRowsAddsNoLine) {
    ASSERT_NO_THROW(Db().Make(
        kSample,
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('王五', 60, 82, 93), ('黄丽', 45, 60, 52);"));
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    TForm1& form = *form_;
    Press(form);
    Press(form);
    EXPECT_TRUE(Items(form).empty());
    ExpectErrorBoxes({});
}

// The database missing: the box at start, the window opens, and every press fails at its first
// call on the recordset that was never opened. File only: the message names the file's full path.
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

TEST_P(RowdumpOnBoth, TableMissing) {
    ASSERT_NO_THROW(Db().Make(kSample, "CREATE TABLE 通讯录 (姓名 TEXT(10));"));
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    TForm1& form = *form_;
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
TEST_P(RowdumpOnBoth, SpaceOnTheFocusedButtonLists) {
    ASSERT_NO_FATAL_FAILURE(StartOn({kSample}));
    TForm1& form = *form_;
    form.Button1->SetFocus();
    testsupport::PressKey(form.Button1->Widget(), Qt::Key_Space);
    EXPECT_EQ(Items(form), Listed(kStatement));
}

DBSUITE_ON_BOTH_STORES(RowdumpOnBoth);

}  // namespace
