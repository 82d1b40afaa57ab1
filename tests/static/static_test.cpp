// static as the user meets it: the real window from its real definition over a copy of
// STUDENTS1.mdb, the grid driven by keys and clicks, "成绩单" read back with SQLite itself, and
// every box counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/dbgrid/program_test.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {

using db::TDataSetState;
using forms::TGridIndicator;
using gridtest::ClickCell;
using gridtest::CurrentRowText;
using gridtest::Press;
using gridtest::Rows;
using gridtest::RowText;
using gridtest::Type;
using testing::ElementsAre;
using testsupport::Boxes;

constexpr const char* kFile = "STUDENTS1.mdb";

class StaticTest : public gridtest::ProgramTest<TForm1> {
protected:
    StaticTest() : ProgramTest("static") {}
    void StartOnTheSample() {
        InFolderWith({kFile});
        Start();
    }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADODataSet& DataSet() { return *form_->ADODataSet1; }
    std::vector<std::string> Stored() {
        return gridtest::Query(kFile, "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 ORDER BY rowid");
    }
};

TEST_F(StaticTest, TheWindowIsTheDefinedOne) {
    StartOnTheSample();
    EXPECT_EQ(form_->Caption(), "static");
    EXPECT_EQ(form_->Left(), 130);
    EXPECT_EQ(form_->Top(), 109);
    EXPECT_EQ(form_->Width(), 350);
    EXPECT_EQ(form_->Height(), 191);
    EXPECT_EQ(Grid().Left(), 16);
    EXPECT_EQ(Grid().Top(), 40);
    EXPECT_EQ(Grid().Width(), 320);
    EXPECT_EQ(Grid().Height(), 120);
    EXPECT_EQ(Grid().TitleFont().Name(), "MS Sans Serif");
    EXPECT_EQ(Grid().TitleFont().Height(), -11);
    EXPECT_EQ(Grid().Options(), forms::DefaultGridOptions());
    EXPECT_FALSE(Grid().ReadOnly());
    EXPECT_EQ(Grid().DataSource(), form_->DataSource1);
    EXPECT_EQ(form_->DataSource1->DataSet(), &DataSet());
    EXPECT_EQ(DataSet().CommandType(), db::TCommandType::cmdTable);
    EXPECT_EQ(DataSet().CommandText(), "成绩单");
    EXPECT_EQ(DataSet().LockType(), ado::LockType::Optimistic);
    EXPECT_EQ(DataSet().CursorLocation(), "clUseClient");
    EXPECT_EQ(DataSet().Connection(), nullptr);
}

TEST_F(StaticTest, ShowsTheWholeScoreTableWithTheFirstRecordCurrentAndMarked) {
    StartOnTheSample();
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    EXPECT_EQ(RowText(Grid(), 0), "张三|80|90|70");
    EXPECT_EQ(RowText(Grid(), 1), "李四|61|75|88");
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::Browse);
    EXPECT_TRUE(DataSet().Bof());
    EXPECT_FALSE(DataSet().Eof());
    EXPECT_EQ(DataSet().RecordCount(), static_cast<std::int64_t>(Stored().size()));
    EXPECT_TRUE(Grid().Focused());
    // Every row shown is a record of the table, in its order.
    const std::vector<std::string> stored = Stored();
    const std::vector<std::string> shown = Rows(Grid());
    ASSERT_LE(shown.size(), stored.size());
    for (size_t row = 0; row < shown.size(); ++row) {
        std::string expected = stored[row];
        for (std::string::size_type at; (at = expected.find("NULL")) != std::string::npos;) {
            expected.erase(at, 4);
        }
        EXPECT_EQ(shown[row], expected);
    }
}

TEST_F(StaticTest, ACellEditedAndLeftByAClickOnAnotherRowIsSavedBeforeThatRowIsCurrent) {
    StartOnTheSample();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
    ClickCell(Grid(), 2, 0);
    EXPECT_EQ(Stored().front(), "张三|99|90|70");
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(StaticTest, AUsersTableOfManyRecordsShowsAtOnceAndIsReadOnWhileTheWindowWaits) {
    InFolderWith({kFile});
    const size_t sample = Stored().size();
    testsupport::ExecSql(
        kFile,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        "50000) INSERT INTO 成绩单 (姓名, 语文) SELECT '学生' || i, i % 101 FROM n;");
    Start();
    EXPECT_EQ(DataSet().RecordCount(), static_cast<std::int64_t>(sample + 50000));
    EXPECT_EQ(CurrentRowText(Grid()), "张三|80|90|70");
    // The last record at once, before the rest has been read in the background.
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "学生50000|5||");
    Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "张三|80|90|70");

    // Again on a fresh open: the end and the rows above it show while the rows between are still
    // to be read, and the count stays exact; then the rest arrives as the window waits.
    DataSet().Close();
    DataSet().Open();
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "学生50000|5||");
    EXPECT_EQ(DataSet().RecNo(), static_cast<std::int64_t>(sample + 50000));
    Press(Grid(), Qt::Key_PageUp);
    Press(Grid(), Qt::Key_Up);
    const std::string above = CurrentRowText(Grid());
    EXPECT_THAT(above, testing::MatchesRegex("学生499[0-9][0-9]\\|[0-9]+\\|\\|"));
    EXPECT_EQ(DataSet().RecordCount(), static_cast<std::int64_t>(sample + 50000));
    EXPECT_TRUE(ado::ReadPendingRows(0));
    for (int turn = 0; turn < 500 && ado::ReadPendingRows(0); ++turn) {
        QTest::qWait(5);
    }
    EXPECT_FALSE(ado::ReadPendingRows(0));
    EXPECT_EQ(CurrentRowText(Grid()), above);
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "学生50000|5||");
    Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "张三|80|90|70");

    // Editing waits for nothing and writes the one record.
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    ClickCell(Grid(), 2, 0);
    EXPECT_EQ(Stored().front(), "张三|99|90|70");
    EXPECT_EQ(Stored().size(), sample + 50000);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(StaticTest, AFileThatFailsWhileTheRestIsReadIsReportedAndTheWindowGoesOn) {
    InFolderWith({kFile});
    // Long names, so that the records not read at open lie in pages no cache holds.
    testsupport::ExecSql(
        kFile,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        "20000) INSERT INTO 成绩单 (姓名, 语文) SELECT printf('%0200d', i), 1 FROM n;");
    Start();
    ASSERT_EQ(truncate(kFile, 64 * 1024), 0);
    for (int turn = 0; turn < 500 && ado::ReadPendingRows(0); ++turn) {
        QTest::qWait(5);
    }
    ASSERT_FALSE(ado::ReadPendingRows(0));
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown()[0].icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown()[0].text, testing::HasSubstr(kFile));

    // What was read stays usable; what could not be read is never shown as a record.
    const std::int64_t count = DataSet().RecordCount();
    EXPECT_LT(count, 20024);
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(DataSet().RecNo(), count);
    EXPECT_THAT(CurrentRowText(Grid()), testing::MatchesRegex("0+[1-9][0-9]*\\|1\\|\\|"));
    Press(Grid(), Qt::Key_Up);
    Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "张三|80|90|70");
    QTest::qWait(20);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_TRUE(form_->Visible());
}

TEST_F(StaticTest, EscDropsTheTypingAndThenTheEdit) {
    StartOnTheSample();
    const std::vector<std::string> before = Stored();
    ClickCell(Grid(), 1, 2);
    Type(Grid(), "55");
    Press(Grid(), Qt::Key_Escape);
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(RowText(Grid(), 1), "李四|61|75|88");
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(Stored(), before);
}

TEST_F(StaticTest, InsertThenLeavingTheBlankRecordAddsNothing) {
    StartOnTheSample();
    const std::vector<std::string> before = Stored();
    Press(Grid(), Qt::Key_Down);
    Press(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Insert);
    EXPECT_EQ(RowText(Grid(), 1), "|||");
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(RowText(Grid(), 1), "李四|61|75|88");
    EXPECT_EQ(Stored(), before);
}

TEST_F(StaticTest, DownOnTheLastRecordAddsABlankRowThatUpRemoves) {
    StartOnTheSample();
    const std::vector<std::string> before = Stored();
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    const std::string last = CurrentRowText(Grid());
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(CurrentRowText(Grid()), "|||");
    EXPECT_EQ(Grid().Indicator(Grid().CurrentRow()), TGridIndicator::Insert);
    Press(Grid(), Qt::Key_Up);
    EXPECT_EQ(CurrentRowText(Grid()), last);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored(), before);
}

TEST_F(StaticTest, CtrlDeleteRemovesTheRecordOnlyAfterOk) {
    StartOnTheSample();
    const std::vector<std::string> before = Stored();
    Boxes().Answer("Cancel");
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Stored(), before);
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    for (const forms::BoxRequest& box : Boxes().Shown()) {
        EXPECT_EQ(box.title, "Confirm");
        EXPECT_EQ(box.text, "Delete record?");
        EXPECT_THAT(box.buttons, ElementsAre("OK", "Cancel"));
    }
    const std::vector<std::string> after = Stored();
    EXPECT_EQ(after, std::vector<std::string>(before.begin() + 1, before.end()));
    EXPECT_EQ(RowText(Grid(), 0), "李四|61|75|88");
}

TEST_F(StaticTest, ABadIntegerInAScoreCellIsRefusedWithTheFieldsMessage) {
    StartOnTheSample();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "abc");
    Press(Grid(), Qt::Key_Return);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front(),
              testsupport::ErrorBox("'abc' is not a valid integer value for field '语文'"));
    EXPECT_EQ(Boxes().Shown().front().title, "static");
    EXPECT_EQ(Grid().CellText(0, 1), "abc");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
}

TEST_F(StaticTest, AnEmptyScoreTableShowsItsTitlesAndTypingStartsARecord) {
    InFolderWith({kFile});
    gridtest::Exec(kFile, "DELETE FROM 成绩单");
    Start();
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_TRUE(DataSet().Bof());
    EXPECT_TRUE(DataSet().Eof());
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Boxes().Shown().empty());
    Type(Grid(), "周八");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsInsert);
    Press(Grid(), Qt::Key_Up);
    EXPECT_THAT(Stored(), ElementsAre("周八|NULL|NULL|NULL"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(StaticTest, ClosingTheWindowCancelsAnEditNotYetSaved) {
    StartOnTheSample();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "12");
    Press(Grid(), Qt::Key_Return);
    ASSERT_EQ(DataSet().State(), TDataSetState::dsEdit);
    forms::Application().DestroyForms();
    form_ = nullptr;
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
}

struct MissingCase {
    const char* name;
    std::vector<std::string> files;
    const char* sql;        // run on the copied database before the start
    const char* textNames;  // what the provider's message names
};

class StaticMissingTest : public StaticTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(StaticMissingTest, OneErrorBoxThenAnEmptyWindowThatStaysOpen) {
    const MissingCase& c = GetParam();
    InFolderWith(c.files, c.sql);
    Start();
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    const forms::BoxRequest& box = Boxes().Shown().front();
    EXPECT_EQ(box.icon, forms::BoxIcon::Error);
    EXPECT_EQ(box.title, "static");
    EXPECT_THAT(box.text, testing::HasSubstr(c.textNames));
    EXPECT_TRUE(form_->Visible());
    EXPECT_FALSE(DataSet().Active());
    EXPECT_EQ(Grid().ColumnCount(), 0);
    EXPECT_EQ(Grid().VisibleRowCount(), 0);

    // Nothing in the grid can be done, and nothing complains.
    Press(Grid(), Qt::Key_Down);
    Press(Grid(), Qt::Key_Insert);
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    Type(Grid(), "x");
    QTest::qWait(20);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_TRUE(form_->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Missing, StaticMissingTest,
    testing::Values(MissingCase{"Database", {}, "", "STUDENTS1.mdb"},
                    MissingCase{"Table",
                                {kFile},
                                "DROP TABLE 成绩单",
                                "Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
