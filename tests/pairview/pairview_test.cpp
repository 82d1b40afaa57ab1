// pairview as the user meets it: the real window over the sample STUDENTS1, a copy of the file or
// a server schema, its two grids on one connection driven by keys and clicks, the store read back
// with SQLite or libpq, and every box counted, in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace {

using db::TDataSetState;
using gridtest::ClickCell;
using gridtest::CurrentRowText;
using gridtest::Press;
using gridtest::Rows;
using gridtest::RowText;
using gridtest::Type;
using testing::ElementsAre;
using testsupport::Boxes;

// This one name picks the sample to copy and is passed to every read of the store, so the window
// and the checks work on the same data.
constexpr const char* kSample = "STUDENTS1";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class PairviewTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    PairviewTest() : ProgramOnBoth("pairview") {}
    void StartOnTheSample() { StartOn({kSample}); }
    forms::TDBGrid& Upper() { return *form_->DBGrid1; }
    forms::TDBGrid& Lower() { return *form_->DBGrid2; }
    // Reads the score table from the store itself, not through a grid, so a test sees what was
    // really saved. The text in `where` is put between the table name and ORDER BY as it stands,
    // so it must bring its own WHERE; left empty, it gives every record. A row comes back as
    // 张三|80|90|70, with an empty score as NULL.
    std::vector<std::string> Scores(const std::string& where = "") {
        return Db().Rows(kSample, "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 " + where +
                                      " ORDER BY " + Db().AddedOrder());
    }
};

TEST_P(PairviewTest, TheWindowIsTheDefinedOne) {
    StartOnTheSample();
    EXPECT_EQ(form_->Caption(), "pairview");
    EXPECT_EQ(form_->Left(), 202);
    EXPECT_EQ(form_->Top(), 147);
    EXPECT_EQ(form_->Width(), 387);
    EXPECT_EQ(form_->Height(), 324);
    EXPECT_EQ(Upper().Top(), 32);
    EXPECT_EQ(Lower().Top(), 168);
    EXPECT_EQ(Lower().Width(), 361);
    EXPECT_EQ(form_->ADODataSet1->Connection(), form_->Connection1);
    EXPECT_EQ(form_->ADODataSet2->Connection(), form_->Connection1);
    // Neither data set has a connection string of its own, so Connection1 is their only way to the
    // store.
    EXPECT_TRUE(form_->ADODataSet1->ConnectionString().empty());
    EXPECT_TRUE(form_->ADODataSet2->ConnectionString().empty());
    // The comparison is exact, down to the two spaces after "from".
    EXPECT_EQ(form_->ADODataSet2->CommandText(), "select * from  成绩单 where 语文 > 60");
    EXPECT_EQ(form_->ADODataSet2->CommandType(), db::TCommandType::cmdText);
    EXPECT_EQ(form_->Connection1->Mode(), "cmShareDenyNone");
    EXPECT_FALSE(form_->Connection1->LoginPrompt());
}

TEST_P(PairviewTest, BothGridsAreFilledAtStartFromTheOneConnection) {
    StartOnTheSample();
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_TRUE(form_->Connection1->Connected());
    EXPECT_THAT(gridtest::Titles(Upper()), ElementsAre("姓名", "电话", "地址"));
    EXPECT_EQ(RowText(Upper(), 0), "张三|010-62751234|北京市海淀区中关村大街1号");
    EXPECT_THAT(gridtest::Titles(Lower()), ElementsAre("姓名", "语文", "英语", "数学"));
    EXPECT_EQ(RowText(Lower(), 0), "张三|80|90|70");
    // A score of 61 is the lowest whole number that passes the query's > 60; the test that changes
    // it to 50 starts from this row.
    EXPECT_EQ(RowText(Lower(), 1), "李四|61|75|88");
    EXPECT_EQ(Upper().CurrentRow(), 0);
    EXPECT_EQ(Lower().CurrentRow(), 0);
    EXPECT_TRUE(Upper().Focused());
    // The expected count comes from the store, not from a fixed number. The cast keeps the
    // comparison between signed values.
    EXPECT_EQ(form_->ADODataSet2->RecordCount(),
              static_cast<std::int64_t>(Scores("WHERE 语文 > 60").size()));
}

TEST_P(PairviewTest, AScoreOfExactlySixtyIsNotInTheLowerGrid) {
    // Four records around the limit: 60 and 59 fail > 60, 61 passes, and a NULL score compares as
    // unknown, which WHERE leaves out as well.
    StartOn({kSample},
            "DELETE FROM 成绩单; INSERT INTO 成绩单 VALUES ('甲', 60, 1, 1), "
            "('乙', 61, 2, 2), ('丙', 59, 3, 3), ('丁', NULL, 4, 4)");
    EXPECT_THAT(Rows(Lower()), ElementsAre("乙|61|2|2"));
}

TEST_P(PairviewTest, MovingOrEditingOneGridChangesNothingInTheOther) {
    StartOnTheSample();
    const std::vector<std::string> lowerBefore = Rows(Lower());
    Press(Upper(), Qt::Key_Down);
    Press(Upper(), Qt::Key_Down);
    EXPECT_EQ(Upper().CellText(Upper().CurrentRow(), 0), "王五");
    EXPECT_EQ(Lower().CurrentRow(), 0);
    // RecNo counts from 1 while grid rows count from 0, so both checks say that the lower grid is
    // still on its first record.
    EXPECT_EQ(form_->ADODataSet2->RecNo(), 1);

    ClickCell(Upper(), 2, 1);
    Type(Upper(), "020-00000000");
    // Clicking another row leaves the changed record, and that saves it; the store can be read for
    // the new number only after this click.
    ClickCell(Upper(), 0, 0);
    EXPECT_THAT(Db().Rows(kSample, "SELECT 电话 FROM 通讯录 WHERE 姓名 = '王五'"),
                ElementsAre("020-00000000"));
    EXPECT_EQ(Rows(Lower()), lowerBefore);
    EXPECT_EQ(form_->ADODataSet2->State(), TDataSetState::dsBrowse);

    // This change is left unsaved on purpose: only the lower data set may be in dsEdit, while the
    // upper one stays in dsBrowse on row 0, where the last click put it.
    ClickCell(Lower(), 1, 2);
    Type(Lower(), "1");
    EXPECT_EQ(form_->ADODataSet2->State(), TDataSetState::dsEdit);
    EXPECT_EQ(form_->ADODataSet1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Upper().CurrentRow(), 0);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(PairviewTest, ASixtyOneChangedToFiftyIsSavedAndStaysInTheLowerGrid) {
    StartOnTheSample();
    ASSERT_EQ(RowText(Lower(), 1), "李四|61|75|88");
    ClickCell(Lower(), 1, 1);
    Type(Lower(), "50");
    ClickCell(Lower(), 0, 0);
    EXPECT_THAT(Scores("WHERE 姓名 = '李四'"), ElementsAre("李四|50|75|88"));
    // The record no longer meets > 60, yet it stays, because saving does not run the query again.
    EXPECT_EQ(RowText(Lower(), 1), "李四|50|75|88");
    // Down enters the changed row and Up leaves it again, so plain movement must not drop it
    // either.
    Press(Lower(), Qt::Key_Down);
    Press(Lower(), Qt::Key_Up);
    EXPECT_EQ(RowText(Lower(), 1), "李四|50|75|88");
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(PairviewTest, ARecordAppendedInTheLowerGridIsSavedWhateverItsScore) {
    StartOnTheSample();
    // Counted without a condition, since the new record's 30 would be missed by > 60.
    const size_t before = Scores().size();
    // The upper grid has the focus at the start, so the lower one must take it before the keys are
    // pressed.
    Lower().SetFocus();
    Press(Lower(), Qt::Key_End, Qt::ControlModifier);
    // Down on the last record opens a new one, hence dsInsert; Up below leaves it and so saves it.
    Press(Lower(), Qt::Key_Down);
    ASSERT_EQ(form_->ADODataSet2->State(), TDataSetState::dsInsert);
    Type(Lower(), "新人");
    Press(Lower(), Qt::Key_Tab);
    Type(Lower(), "30");
    Press(Lower(), Qt::Key_Up);
    EXPECT_EQ(form_->ADODataSet2->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Scores().size(), before + 1);
    // The two scores never typed are stored as NULL, not as 0.
    EXPECT_THAT(Scores("WHERE 姓名 = '新人'"), ElementsAre("新人|30|NULL|NULL"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

// One way to break the store and what must follow. With `sample` false nothing is copied;
// otherwise `sql` runs on the sample before the window starts. `named` has one entry for each
// expected box, so its length is also the expected number of boxes.
struct MissingCase {
    bool sample;
    std::string sql;
    std::vector<std::string> named;  // what each box's text names, in order
    bool upperWorks;
    bool lowerWorks;
};

// A database or table missing: each failing component shows one box, in order, and its grid stays
// empty; the other grid works.
class PairviewMissingTest : public PairviewTest {
protected:
    void Expect(const MissingCase& c) {
        StartOn(c.sample ? std::vector<std::string>{kSample} : std::vector<std::string>{}, c.sql);
        // ASSERT leaves this function when the counts differ, so the loop below never reads past
        // the boxes shown.
        ASSERT_EQ(Boxes().Shown().size(), c.named.size());
        for (size_t i = 0; i < c.named.size(); ++i) {
            EXPECT_EQ(Boxes().Shown()[i].icon, forms::BoxIcon::Error);
            EXPECT_EQ(Boxes().Shown()[i].title, "pairview");
            EXPECT_THAT(Boxes().Shown()[i].text, testing::HasSubstr(c.named[i]));
        }
        EXPECT_TRUE(form_->Visible());
        EXPECT_EQ(form_->ADODataSet1->Active(), c.upperWorks);
        EXPECT_EQ(form_->ADODataSet2->Active(), c.lowerWorks);
        // A data set that failed to open gives its grid no columns, so having columns must agree
        // with being active.
        EXPECT_EQ(Upper().ColumnCount() > 0, c.upperWorks);
        EXPECT_EQ(Lower().ColumnCount() > 0, c.lowerWorks);
        if (c.upperWorks) {
            EXPECT_EQ(Upper().CellText(0, 0), "张三");
        }
        if (c.lowerWorks) {
            EXPECT_EQ(RowText(Lower(), 0), "张三|80|90|70");
        }
    }
};

TEST_P(PairviewMissingTest, WithoutTheDatabaseEachComponentShowsItsBox) {
    // Three boxes: one for the connection and one for each of the two data sets that depend on it.
    Expect({false, "", {"STUDENTS1.mdb", "STUDENTS1.mdb", "STUDENTS1.mdb"}, false, false});
}

TEST_P(PairviewMissingTest, WithoutTheAddressBookTheUpperGridStaysEmpty) {
    Expect({true,
            "DROP TABLE 通讯录",
            {"Cannot find the table or query '通讯录' in 'STUDENTS1.mdb'"},
            false,
            true});
}

TEST_P(PairviewMissingTest, WithoutTheScoreTableTheLowerGridStaysEmpty) {
    // The view goes first, because PostgreSQL refuses to drop a table while a view depends on it.
    Expect({true,
            "DROP VIEW 语文大于60; DROP TABLE 成绩单",
            {"Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'"},
            true,
            false});
}

TEST_P(PairviewMissingTest, AScoreTableWithoutTheChineseScoreLeavesTheLowerGridEmpty) {
    // The server has no TEXT(n); VARCHAR(n) is the same text column there.
    const std::string text = OnServer() ? "VARCHAR(10)" : "TEXT(10)";
    // The table exists again but lacks the column the lower query filters on, so the query fails
    // on 语文 and not on the table's name.
    Expect({true,
            "DROP VIEW 语文大于60; DROP TABLE 成绩单; CREATE TABLE 成绩单 (姓名 " + text +
                ", 英语 SMALLINT, 数学 SMALLINT)",
            {"语文"},
            true,
            false});
}

// A TEST_P suite runs only when it is instantiated, and the derived fixture is a suite of its own,
// so each needs its own line.
DBSUITE_ON_BOTH_STORES(PairviewTest);
DBSUITE_ON_BOTH_STORES(PairviewMissingTest);

}  // namespace
