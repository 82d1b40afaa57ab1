// storedquery as its user sees it: the real window from its real definition, its button pressed
// with the mouse, the list box's items and every box shown checked against the stored query's
// rows, read with SQLite itself.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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

const char* const kStoredQuery = "select * from 语文大于60";
const char* const kNoObject = "Variant does not reference an automation object.";

// A score table and a stored query over it, as the sample holds them, with `rows` inserted.
void MakeStudents(const std::string& rows) {
    testsupport::ExecSql(
        "STUDENTS1.mdb",
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
        "CREATE VIEW 语文大于60 AS select * from 成绩单 where 语文>60;" +
            rows);
}

class StoredQueryTest : public testing::Test {
protected:
    // Creates the window as the program's main does and shows it.
    TForm1& Start() { return testsupport::StartedProgram<TForm1>("storedquery"); }
    static void Press(TForm1& form) { QTest::mouseClick(form.Button1->Widget(), Qt::LeftButton); }
    static std::vector<std::string> Items(const TForm1& form) {
        return form.ListBox1->Items().Lines();
    }
};

TEST_F(StoredQueryTest, TwoPressesListTheStoredQuerysRowsTwice) {
    testsupport::ScopedTempDir dir(DBSUITE_SAMPLE_DIR, {"STUDENTS1.mdb"});
    const std::vector<std::string> rows = ListedLines("STUDENTS1.mdb", kStoredQuery);
    ASSERT_GT(rows.size(), 1u);
    TForm1& form = Start();
    EXPECT_EQ(form.Caption(), "storedquery");
    EXPECT_TRUE(Items(form).empty());

    Press(form);
    EXPECT_EQ(Items(form), rows);
    EXPECT_EQ(Items(form).front(), "张三\t80\t90\t70\t");

    Press(form);
    std::vector<std::string> twice = rows;
    twice.insert(twice.end(), rows.begin(), rows.end());
    EXPECT_EQ(Items(form), twice);
    EXPECT_EQ(form.ListBox1->ItemIndex(), -1);
    ExpectErrorBoxes({});
}

TEST_F(StoredQueryTest, ANullKeepsItsTab) {
    testsupport::ScopedTempDir dir;
    MakeStudents("INSERT INTO 成绩单 VALUES (NULL, 61, NULL, NULL), ('李四', 90, 80, 70);");
    TForm1& form = Start();
    Press(form);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"\t61\t\t\t", "李四\t90\t80\t70\t"}));
    for (const std::string& line : Items(form)) {
        EXPECT_EQ(Tabs(line), 4) << line;
    }
    ExpectErrorBoxes({});
}

TEST_F(StoredQueryTest, AResultWithoutRowsAddsNoLine) {
    testsupport::ScopedTempDir dir;
    MakeStudents("INSERT INTO 成绩单 VALUES ('王五', 60, 82, 93);");
    TForm1& form = Start();
    Press(form);
    Press(form);
    EXPECT_TRUE(Items(form).empty());
    ExpectErrorBoxes({});
}

// The command runs once, at start: a row stored later does not show, as a press walks the rows
// that the command returned then.
TEST_F(StoredQueryTest, APressDoesNotRunTheQueryAgain) {
    testsupport::ScopedTempDir dir;
    MakeStudents("INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70);");
    TForm1& form = Start();
    testsupport::ExecSql("STUDENTS1.mdb", "INSERT INTO 成绩单 VALUES ('赵六', 95, 67, 72);");
    Press(form);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"张三\t80\t90\t70\t"}));
}

// A failure at start leaves Rs empty, whatever step failed: every press then fails at once.
struct StartFailure {
    const char* what;
    const char* schema;  // nullptr: no database file at all
    std::string (*message)();
};

void PrintTo(const StartFailure& failure, std::ostream* out) {
    *out << failure.what;
}

class StoredQueryStartFailure : public StoredQueryTest,
                                public testing::WithParamInterface<StartFailure> {};

TEST_P(StoredQueryStartFailure, EveryPressFindsNoObject) {
    testsupport::ScopedTempDir dir;
    if (GetParam().schema) {
        testsupport::ExecSql("STUDENTS1.mdb", GetParam().schema);
    }
    const std::string atStart = GetParam().message();
    TForm1& form = Start();
    EXPECT_TRUE(form.Visible());
    ExpectErrorBoxes({atStart});
    EXPECT_TRUE(form.Rs.IsEmpty());

    Press(form);
    ExpectErrorBoxes({atStart, kNoObject});
    Press(form);
    ExpectErrorBoxes({atStart, kNoObject, kNoObject});
    EXPECT_TRUE(Items(form).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredQueryStartFailure,
    testing::Values(StartFailure{"DatabaseMissing", nullptr,
                                 [] {
                                     return "Could not find file '" +
                                            (fs::current_path() / "STUDENTS1.mdb").string() + "'";
                                 }},
                    StartFailure{
                        "StoredQueryMissing",
                        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT,"
                        " 数学 SMALLINT);",
                        [] {
                            return std::string(
                                "Cannot find the table or query '语文大于60' in 'STUDENTS1.mdb'");
                        }}),
    [](const testing::TestParamInfo<StartFailure>& info) { return info.param.what; });

}  // namespace
