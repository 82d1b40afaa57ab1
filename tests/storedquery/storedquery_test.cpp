// storedquery as its user sees it: the real window from its real definition over STUDENTS1, the
// sample or a score table of the test's own, made as a file or as a server schema; its button
// pressed with the mouse, the list box's items and every box shown checked against the stored
// query's rows, read with SQLite or libpq.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "form.h"
#include "tests/support/box_recorder.h"
#include "tests/support/program_on_both.h"
#include "tests/support/sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectErrorBoxes;

int Tabs(const std::string& line) {
    return static_cast<int>(std::count(line.begin(), line.end(), '\t'));
}

constexpr const char* kStudents = "STUDENTS1";
const char* const kNoObject = "Variant does not reference an automation object.";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h), but for that
// of the fixture marked "File only".
class StoredQueryTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    StoredQueryTest() : ProgramOnBoth("storedquery") {}

    // A score table and a stored query over it, as the sample holds them, with `rows` inserted.
    void MakeStudents(const std::string& rows) {
        ASSERT_NO_THROW(Db().Make(kStudents,
                                  "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 "
                                  "SMALLINT, 数学 SMALLINT);"
                                  "CREATE VIEW 语文大于60 AS select * from 成绩单 where 语文>60;" +
                                      rows));
    }
    // Creates the window as the program's main does and shows it, over the databases made so
    // far; throws when there is none, which ends the test there, failed.
    TForm1& Start() {
        StartOn({});
        if (form_ == nullptr) {
            throw std::runtime_error("storedquery: no window to test");
        }
        return *form_;
    }
    static void Press(TForm1& form) { QTest::mouseClick(form.Button1->Widget(), Qt::LeftButton); }
    static std::vector<std::string> Items(const TForm1& form) {
        return form.ListBox1->Items().Lines();
    }
    // The stored query's rows read by the test itself, as the list shows them: each value
    // followed by a tab, a null as nothing.
    std::vector<std::string> Listed() {
        std::vector<std::string> lines;
        for (const std::string& row : Db().Rows(kStudents, "select * from 语文大于60", "")) {
            std::string line;
            for (char c : row) {
                line += c == '|' ? '\t' : c;
            }
            lines.push_back(line + "\t");
        }
        return lines;
    }
};

// A press lists the rows read at start: the query does not run again, so another user's change
// since does not show.
TEST_P(StoredQueryTest, TwoPressesListTheStoredQuerysRowsTwice) {
    ASSERT_NO_THROW(Db().Sample(kStudents));
    const std::vector<std::string> rows = Listed();
    ASSERT_GT(rows.size(), 1u);
    TForm1& form = Start();
    EXPECT_EQ(form.Caption(), "storedquery");
    EXPECT_TRUE(Items(form).empty());

    Press(form);
    EXPECT_EQ(Items(form), rows);
    EXPECT_EQ(Items(form).front(), "张三\t80\t90\t70\t");

    Db().Exec(kStudents, "UPDATE 成绩单 SET 语文 = 10 WHERE 姓名 = '张三'");
    Press(form);
    std::vector<std::string> twice = rows;
    twice.insert(twice.end(), rows.begin(), rows.end());
    EXPECT_EQ(Items(form), twice);
    EXPECT_EQ(form.ListBox1->ItemIndex(), -1);
    ExpectErrorBoxes({});
}

TEST_P(StoredQueryTest, ANullKeepsItsTab) {
    MakeStudents("INSERT INTO 成绩单 VALUES (NULL, 61, NULL, NULL), ('李四', 90, 80, 70);");
    TForm1& form = Start();
    Press(form);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"\t61\t\t\t", "李四\t90\t80\t70\t"}));
    for (const std::string& line : Items(form)) {
        EXPECT_EQ(Tabs(line), 4) << line;
    }
    ExpectErrorBoxes({});
}

TEST_P(StoredQueryTest, AResultWithoutRowsAddsNoLine) {
    MakeStudents("INSERT INTO 成绩单 VALUES ('王五', 60, 82, 93);");
    TForm1& form = Start();
    Press(form);
    Press(form);
    EXPECT_TRUE(Items(form).empty());
    ExpectErrorBoxes({});
}

// The command runs once, at start: a row stored later does not show, as a press walks the rows
// that the command returned then.
TEST_P(StoredQueryTest, APressDoesNotRunTheQueryAgain) {
    MakeStudents("INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70);");
    TForm1& form = Start();
    Db().Exec(kStudents, "INSERT INTO 成绩单 VALUES ('赵六', 95, 67, 72);");
    Press(form);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"张三\t80\t90\t70\t"}));
}

// A failure at start leaves Rs empty, whatever step failed: every press then fails at once.
class StoredQueryStartFailure : public StoredQueryTest {
protected:
    void Expect(const std::string& atStart) {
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
};

TEST_P(StoredQueryStartFailure, StoredQueryMissing) {
    ASSERT_NO_THROW(Db().Make(
        kStudents,
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"));
    Expect("Cannot find the table or query '语文大于60' in 'STUDENTS1.mdb'");
}

// File only: the provider's message names the missing file's full path.
class StoredQueryStartFailureOnTheFile : public StoredQueryStartFailure {};

TEST_P(StoredQueryStartFailureOnTheFile, DatabaseMissing) {
    Expect("Could not find file '" + (fs::current_path() / "STUDENTS1.mdb").string() + "'");
}

DBSUITE_ON_BOTH_STORES(StoredQueryTest);
DBSUITE_ON_BOTH_STORES(StoredQueryStartFailure);
INSTANTIATE_TEST_SUITE_P(, StoredQueryStartFailureOnTheFile,
                         ::testing::Values(testcore::Store::File), testcore::StoreTestName);

}  // namespace
