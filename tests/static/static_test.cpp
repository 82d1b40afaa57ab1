// static as the user meets it: the real window from its real definition over the sample STUDENTS1
// made as a file or as a server schema (tests/testcore/on_both.h), the grid driven by keys and
// clicks, "成绩单" read back from the store with SQLite or libpq, and every box counted.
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
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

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

// The sample's file name, as the error messages give it and as the file-only test cuts it short,
// relative to the working directory.
constexpr const char* kFile = "STUDENTS1.mdb";

// The name the sample is made and queried by over either store, without the file's extension.
constexpr const char* kSample = "STUDENTS1";

// Every test but a few runs over the file and over a server schema.
class StaticTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    // The name given here is also the title the error boxes are expected to carry.
    StaticTest() : ProgramOnBoth("static") {}
    // The sample made, `sql` run on it when given, the window started.
    void StartOnTheSample(const std::string& sql = "") { StartOn({kSample}, sql); }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADODataSet& DataSet() { return *form_->ADODataSet1; }
    // Reads past the window, so a test sees only what was really saved. Values are joined by '|'
    // with a null written as NULL, and the records come in the order added, which lets front()
    // stand for 张三's.
    std::vector<std::string> Stored() {
        return Db().Rows(kSample,
                         "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 ORDER BY " + Db().AddedOrder());
    }

    // One error box naming `textNames`, then a window without data that stays open, in which
    // nothing can be done and nothing complains.
    void ExpectOneErrorBoxThenAnEmptyWindow(const std::string& textNames) {
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(Boxes().Shown().size(), 1u);
        const forms::BoxRequest& box = Boxes().Shown().front();
        EXPECT_EQ(box.icon, forms::BoxIcon::Error);
        EXPECT_EQ(box.title, "static");
        EXPECT_THAT(box.text, testing::HasSubstr(textNames));
        EXPECT_TRUE(form_->Visible());
        EXPECT_FALSE(DataSet().Active());
        EXPECT_EQ(Grid().ColumnCount(), 0);
        EXPECT_EQ(Grid().VisibleRowCount(), 0);

        // Over an open table these keys move, insert, ask about a delete and start an edit;
        // without data each must pass without a second box.
        Press(Grid(), Qt::Key_Down);
        Press(Grid(), Qt::Key_Insert);
        Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
        Type(Grid(), "x");
        // Lets the event loop run for 20 ms, so a box that comes late is still counted by the next
        // line.
        QTest::qWait(20);
        EXPECT_EQ(Boxes().Shown().size(), 1u);
        EXPECT_TRUE(form_->Visible());
    }
};

TEST_P(StaticTest, TheWindowIsTheDefinedOne) {
    // A fatal failure inside a helper only leaves that helper; this wrapper ends the test as well,
    // instead of letting it go on without a proper window.
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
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
    // The data set has no connection component of its own, in keeping with the single error box
    // expected when the database is missing.
    EXPECT_EQ(DataSet().Connection(), nullptr);
}

TEST_P(StaticTest, ShowsTheWholeScoreTableWithTheFirstRecordCurrentAndMarked) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    EXPECT_EQ(RowText(Grid(), 0), "张三|80|90|70");
    EXPECT_EQ(RowText(Grid(), 1), "李四|61|75|88");
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::Browse);
    // At the first record of a filled table only Bof holds; both hold when the table is empty, as
    // a later test checks.
    EXPECT_TRUE(DataSet().Bof());
    EXPECT_FALSE(DataSet().Eof());
    EXPECT_EQ(DataSet().RecordCount(), static_cast<std::int64_t>(Stored().size()));
    EXPECT_TRUE(Grid().Focused());
    // Every row shown is a record of the table, in its order.
    const std::vector<std::string> stored = Stored();
    const std::vector<std::string> shown = Rows(Grid());
    // The grid shows only the rows that fit, so there may be fewer than are stored, and the loop
    // must not read past the stored ones.
    ASSERT_LE(shown.size(), stored.size());
    for (size_t row = 0; row < shown.size(); ++row) {
        std::string expected = stored[row];
        // Takes out every NULL, since the grid shows a null as an empty cell: 周八|NULL|NULL|NULL
        // would become 周八|||.
        for (std::string::size_type at; (at = expected.find("NULL")) != std::string::npos;) {
            expected.erase(at, 4);
        }
        EXPECT_EQ(shown[row], expected);
    }
}

TEST_P(StaticTest, ACellEditedAndLeftByAClickOnAnotherRowIsSavedBeforeThatRowIsCurrent) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    const std::vector<std::string> before = Stored();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    // Still the old 80: the typed text reaches the store only when the row is left.
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
    ClickCell(Grid(), 2, 0);
    // Only the first record may differ, and it must still be first, so the expected table is the
    // old one with that entry replaced.
    std::vector<std::string> expected = before;
    expected.front() = "张三|99|90|70";
    EXPECT_EQ(Stored(), expected) << "the record keeps its place";
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(StaticTest, AUsersTableOfManyRecordsShowsAtOnceAndIsReadOnWhileTheWindowWaits) {
    // The sample is made here and not by StartOn, because its own records must be counted before
    // the many are added, and all of them must be there when the window opens.
    ASSERT_NO_THROW(Db().Sample(kSample));
    const size_t sample = Stored().size();
    // Adds 学生1 to 学生50000 with 语文 as i % 101 and the other two scores null. The last one has 50000
    // - 495 * 101 = 5, which is why it reads 学生50000|5|| below.
    ASSERT_NO_THROW(
        Db().Exec(kSample,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                  "50000) INSERT INTO 成绩单 (姓名, 语文) SELECT '学生' || i, i % 101 FROM n;"));
    // No sample is named, since the one filled above is to be used as it is.
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    // The count must be the full one at once, whether or not the rows have been read.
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
    // A fresh open leaves the rows to be read again, so the jump to the end is tried once more
    // with the middle missing.
    DataSet().Open();
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "学生50000|5||");
    // RecNo counts from 1, so on the last record it equals the record count.
    EXPECT_EQ(DataSet().RecNo(), static_cast<std::int64_t>(sample + 50000));
    Press(Grid(), Qt::Key_PageUp);
    Press(Grid(), Qt::Key_Up);
    const std::string above = CurrentRowText(Grid());
    // How far a page goes depends on the rows the grid shows, so any record from 学生49900 to
    // 学生49999 will do.
    EXPECT_THAT(above, testing::MatchesRegex("学生499[0-9][0-9]\\|[0-9]+\\|\\|"));
    EXPECT_EQ(DataSet().RecordCount(), static_cast<std::int64_t>(sample + 50000));
    // True means rows are still to come, which proves the checks above were made before the whole
    // table had been read.
    EXPECT_TRUE(ado::ReadPendingRows(0));
    // Each turn lets the event loop run for 5 ms. The limit of 500 turns makes a read that never
    // finishes fail at the check below instead of hanging the test.
    for (int turn = 0; turn < 500 && ado::ReadPendingRows(0); ++turn) {
        QTest::qWait(5);
    }
    EXPECT_FALSE(ado::ReadPendingRows(0));
    // The rows filled in between must not move the current record.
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
    // The count shows that the edit changed a record and added none.
    EXPECT_EQ(Stored().size(), sample + 50000);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(StaticTest, EscDropsTheTypingAndThenTheEdit) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    const std::vector<std::string> before = Stored();
    // Row 1, column 2 is the 75 that 李四 has for 英语.
    ClickCell(Grid(), 1, 2);
    Type(Grid(), "55");
    Press(Grid(), Qt::Key_Escape);
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(RowText(Grid(), 1), "李四|61|75|88");
    // Leaving the row would save an edit still open, so an unchanged table here proves that the
    // second Escape really ended it.
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(Stored(), before);
}

TEST_P(StaticTest, InsertThenLeavingTheBlankRecordAddsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    const std::vector<std::string> before = Stored();
    // Moves to 李四 first, so the blank record goes in at row 1 and 李四 must be back there once it is
    // dropped.
    Press(Grid(), Qt::Key_Down);
    Press(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Insert);
    // Three bars and nothing else are four empty fields.
    EXPECT_EQ(RowText(Grid(), 1), "|||");
    // A new record in which nothing was typed is dropped when left, not saved as a row of nulls.
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(RowText(Grid(), 1), "李四|61|75|88");
    EXPECT_EQ(Stored(), before);
}

TEST_P(StaticTest, DownOnTheLastRecordAddsABlankRowThatUpRemoves) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    const std::vector<std::string> before = Stored();
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    // Kept to show that Up returns to this same record after the blank one is gone.
    const std::string last = CurrentRowText(Grid());
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(CurrentRowText(Grid()), "|||");
    // The blank row's place in the grid depends on how many rows fit, so it is asked for rather
    // than written as a number.
    EXPECT_EQ(Grid().Indicator(Grid().CurrentRow()), TGridIndicator::Insert);
    Press(Grid(), Qt::Key_Up);
    EXPECT_EQ(CurrentRowText(Grid()), last);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored(), before);
}

TEST_P(StaticTest, CtrlDeleteRemovesTheRecordOnlyAfterOk) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    const std::vector<std::string> before = Stored();
    // This answer serves the first box only; the second press has none set, and its box counts as
    // OK, so the record goes.
    Boxes().Answer("Cancel");
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Stored(), before);
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    // Both presses are counted together: the question comes each time, whatever the answer.
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    for (const forms::BoxRequest& box : Boxes().Shown()) {
        EXPECT_EQ(box.title, "Confirm");
        EXPECT_EQ(box.text, "Delete record?");
        EXPECT_THAT(box.buttons, ElementsAre("OK", "Cancel"));
    }
    const std::vector<std::string> after = Stored();
    // The first record is current after opening, so it is the one removed and the rest keep their
    // order.
    EXPECT_EQ(after, std::vector<std::string>(before.begin() + 1, before.end()));
    EXPECT_EQ(RowText(Grid(), 0), "李四|61|75|88");
}

TEST_P(StaticTest, ABadIntegerInAScoreCellIsRefusedWithTheFieldsMessage) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "abc");
    // Return makes the grid turn the cell's text into the field's value, which fails for a text
    // that is no integer.
    Press(Grid(), Qt::Key_Return);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front(),
              testsupport::ErrorBox("'abc' is not a valid integer value for field '语文'"));
    EXPECT_EQ(Boxes().Shown().front().title, "static");
    // The refused text stays in the cell and the record stays in edit, so the user can correct it;
    // nothing is saved.
    EXPECT_EQ(Grid().CellText(0, 1), "abc");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
}

TEST_P(StaticTest, AnEmptyScoreTableShowsItsTitlesAndTypingStartsARecord) {
    // The records are deleted before the window starts, so the data set opens on an empty table
    // and still knows its fields.
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample("DELETE FROM 成绩单"));
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_TRUE(DataSet().Bof());
    EXPECT_TRUE(DataSet().Eof());
    // With no record to delete, not even the question is asked.
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Boxes().Shown().empty());
    Type(Grid(), "周八");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsInsert);
    // Up leaves the new record although there is none above it. Something was typed this time, so
    // it is saved, with the untouched scores as null.
    Press(Grid(), Qt::Key_Up);
    EXPECT_THAT(Stored(), ElementsAre("周八|NULL|NULL|NULL"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(StaticTest, ClosingTheWindowCancelsAnEditNotYetSaved) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "12");
    // Return takes the 12 into the record without saving it.
    Press(Grid(), Qt::Key_Return);
    // Without an edit open at this point the test would prove nothing about closing.
    ASSERT_EQ(DataSet().State(), TDataSetState::dsEdit);
    forms::Application().DestroyForms();
    // The window is destroyed by now, so the pointer is cleared to keep anything later from
    // reaching it.
    form_ = nullptr;
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
}

TEST_P(StaticTest, ARowAnotherUserChangedIsRefusedWhenTheEditIsLeft) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    // Comes after the window has read its rows, so the edit below starts from a record that is out
    // of date: 英语 is 90 in the grid and 1 in the store.
    Db().Exec(kSample, "UPDATE 成绩单 SET 英语 = 1 WHERE 姓名 = '张三'");
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    ClickCell(Grid(), 2, 0);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front(),
              testsupport::ErrorBox("The record in '成绩单' has been changed or deleted by another "
                                    "user since it was read"));
    // Neither side is mixed into the other: the 1 stays and the 99 is not written, although they
    // belong to different fields.
    EXPECT_EQ(Stored().front(), "张三|80|1|70");
}

TEST_P(StaticTest, WithoutTheDatabaseOneErrorBoxThenAnEmptyWindowThatStaysOpen) {
    // With no sample made there is nothing to open.
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    ExpectOneErrorBoxThenAnEmptyWindow("STUDENTS1.mdb");
}

TEST_P(StaticTest, WithoutTheTableOneErrorBoxThenAnEmptyWindowThatStaysOpen) {
    // The server refuses to drop a table its views read, unless they go too.
    ASSERT_NO_FATAL_FAILURE(
        StartOnTheSample(OnServer() ? "DROP TABLE 成绩单 CASCADE" : "DROP TABLE 成绩单"));
    // The same words are expected over both stores, so the server's message names the file as
    // well.
    ExpectOneErrorBoxThenAnEmptyWindow(
        "Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'");
}

DBSUITE_ON_BOTH_STORES(StaticTest);

// A suite of its own, because the stores are chosen per fixture and this test needs a real file to
// cut.
class StaticOnTheFile : public StaticTest {};

// File only: the file is cut short under the reading rows.
TEST_P(StaticOnTheFile, AFileThatFailsWhileTheRestIsReadIsReportedAndTheWindowGoesOn) {
    // Long names, so that the records not read at open lie in pages no cache holds.
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        "20000) INSERT INTO 成绩单 (姓名, 语文) SELECT printf('%0200d', i), 1 FROM n;"));
    // Keeps the first 64 KB. The 20000 names of 200 characters alone take about 4 MB, so most of
    // the records are lost while the window has the file open.
    ASSERT_EQ(truncate(kFile, 64 * 1024), 0);
    for (int turn = 0; turn < 500 && ado::ReadPendingRows(0); ++turn) {
        QTest::qWait(5);
    }
    // The reading must come to an end after the failure, not be tried again on every turn; a
    // single box is expected for the same reason.
    ASSERT_FALSE(ado::ReadPendingRows(0));
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown()[0].icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown()[0].text, testing::HasSubstr(kFile));

    // What was read stays usable; what could not be read is never shown as a record.
    const std::int64_t count = DataSet().RecordCount();
    EXPECT_LT(count, 20024);
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    // The end is now the last record that could be read, and its number agrees with the lowered
    // count.
    EXPECT_EQ(DataSet().RecNo(), count);
    // A name is its number padded with zeros to 200 digits. Where the reading stops is not fixed,
    // so any number is accepted, but it must be a whole record with its score of 1.
    EXPECT_THAT(CurrentRowText(Grid()), testing::MatchesRegex("0+[1-9][0-9]*\\|1\\|\\|"));
    Press(Grid(), Qt::Key_Up);
    Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CurrentRowText(Grid()), "张三|80|90|70");
    // Gives a late second box the time to appear before the last count.
    QTest::qWait(20);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_TRUE(form_->Visible());
}

// Runs the suite over the file alone, as a server schema has no file to cut short.
DBSUITE_ON_THE_FILE_ONLY(StaticOnTheFile);

}  // namespace
