// Changing data from the grid, read back with SQLite: editing in place and saving on leaving the
// record, Esc, Enter, Insert, Down on the last record, Ctrl+Delete, typing into an empty table,
// conversion errors, and posts and deletes that the provider refuses. Every box shown counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QString>
#include <string>
#include <vector>

#include "tests/dbgrid/grid_driver.h"
#include "tests/dbgrid/grid_fixture.h"
#include "tests/support/box_recorder.h"
#include "tests/support/real_box.h"

namespace gridtest {
namespace {

using db::TDataSetState;
using forms::TGridIndicator;
using testing::ElementsAre;
using testsupport::Boxes;

// The tuples are SQL VALUES in the order 姓名, 语文, 英语, 数学. The 语文 scores 80, 61 and 60 differ, so a
// query can find a row by its score even after its name was changed.
const std::vector<std::string> kThree = {"('张三', 80, 90, 70)", "('李四', 61, 75, 88)",
                                         "('王五', 60, 82, 93)"};

// Tests that need another schema, other rows or a trigger skip OpenThree and call MakeScores and
// Open themselves, with any extra SQL before Open.
class GridEditTest : public GridTest {
protected:
    void OpenThree() {
        MakeScores(kThree);
        Open();
    }
};

// Typing changes the grid and puts the record into dsEdit, while the file keeps its old row. The
// click on another row posts the record first and then moves.
TEST_F(GridEditTest, ACellEditedAndLeftByClickingAnotherRowIsSavedFirst) {
    OpenThree();
    // ClickCell takes row, then column, both from 0: this is 语文 of 张三, which holds 80.
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    EXPECT_TRUE(Grid().EditorActive());
    EXPECT_EQ(Grid().EditorText(), "99");
    EXPECT_EQ(Grid().CellText(0, 1), "99");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::Edit);
    // Read through SQLite, the row still has 80: typed text reaches the file when the record is
    // left, not key by key.
    EXPECT_EQ(StoredScores().front(), "张三|80|90|70");

    ClickCell(Grid(), 2, 0);
    EXPECT_THAT(StoredScores(), ElementsAre("张三|99|90|70", "李四|61|75|88", "王五|60|82|93"));
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(RowText(Grid(), 0), "张三|99|90|70");
    EXPECT_TRUE(Boxes().Shown().empty());
}

// No cell is clicked first, so the text goes to the cell that is current after opening, 姓名 of the
// first record, and replaces what it held.
TEST_F(GridEditTest, ChineseTextTypedIntoACellIsSaved) {
    OpenThree();
    Type(Grid(), "李雷");
    EXPECT_EQ(Grid().EditorText(), "李雷");
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(StoredScores().front(), "李雷|80|90|70");
}

TEST_F(GridEditTest, TextFromAnInputMethodStartsEditingTheCell) {
    OpenThree();
    // Composing text alone, with nothing committed yet, must already open the editor and put the
    // table into dsEdit; otherwise the input method would have no editor to finish in.
    QInputMethodEvent composing(QStringLiteral("li"), {});
    QApplication::sendEvent(Grid().KeyTarget(), &composing);
    EXPECT_TRUE(Grid().EditorActive());
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    QInputMethodEvent committed;
    // The commit takes the place of the composing text: the editor ends with 李, not with "li李".
    committed.setCommitString(QStringLiteral("李"));
    QApplication::sendEvent(Grid().KeyTarget(), &committed);
    EXPECT_EQ(Grid().EditorText(), "李");
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(StoredScores().front(), "李|80|90|70");
}

// Esc works in two steps. The first closes the editor and shows the field's 61 again but leaves
// the record in dsEdit; the second cancels the record and returns the table to dsBrowse.
TEST_F(GridEditTest, EscDropsTheTypedTextThenCancelsTheRecord) {
    OpenThree();
    ClickCell(Grid(), 1, 1);
    Type(Grid(), "55");
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Grid().CellText(1, 1), "61");
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);

    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Browse);
    // Leaving a record is what saves it, so this move shows that the cancelled 55 is not still
    // waiting to be written.
    Press(Grid(), Qt::Key_Down);
    EXPECT_THAT(StoredScores(), ElementsAre("张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
}

// Enter has already moved the text into the field and closed the editor. With no typed text left
// to drop, a single Esc cancels the record, and the cell goes from 1 back to 80.
TEST_F(GridEditTest, EscAfterEnterCancelsTheWholeRecord) {
    OpenThree();
    Press(Grid(), Qt::Key_Right);
    Type(Grid(), "1");
    Press(Grid(), Qt::Key_Return);
    EXPECT_EQ(Table().FieldByName("语文")->AsInteger(), 1);
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Grid().CellText(0, 1), "80");
}

// Three stages are told apart here: text in the editor, the value in the field after Enter, and
// the row in the file after Down.
TEST_F(GridEditTest, F2AndEnterOpenTheEditorAndEnterWritesTheField) {
    OpenThree();
    Press(Grid(), Qt::Key_Right);
    Press(Grid(), Qt::Key_F2);
    EXPECT_TRUE(Grid().EditorActive());
    EXPECT_EQ(Grid().EditorText(), "80");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    // F2 opens the editor with its text selected, so "+7" replaces 80. Appended, it would read
    // "80+7", which is no integer.
    Type(Grid(), "+7");
    Press(Grid(), Qt::Key_Return);
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(Table().FieldByName("语文")->AsInteger(), 7);
    EXPECT_EQ(Grid().CellText(0, 1), "7");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    // Enter writes the field and stops there: the record is still in dsEdit and the file still has
    // 80.
    EXPECT_EQ(StoredScores().front(), "张三|80|90|70");

    Press(Grid(), Qt::Key_Return);
    EXPECT_TRUE(Grid().EditorActive());
    // The editor reopens with the field's own text, "7", and not with the "+7" that was typed.
    EXPECT_EQ(Grid().EditorText(), "7");
    Press(Grid(), Qt::Key_Return);
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(StoredScores().front(), "张三|7|90|70");
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(GridEditTest, ABadIntegerIsRefusedAndStaysInTheCell) {
    OpenThree();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "abc");
    Press(Grid(), Qt::Key_Return);
    // The message ends with an apostrophe, which sorts below the full stop: none is added.
    EXPECT_THAT(Boxes().Texts(),
                ElementsAre("'abc' is not a valid integer value for field '语文'"));
    // Texts() covers the wording alone; this compares the whole request with the standard error
    // box.
    EXPECT_EQ(Boxes().Shown().front(),
              testsupport::ErrorBox("'abc' is not a valid integer value for field '语文'"));
    // After a refusal the editor stays open with the text as typed, so the user can correct it
    // instead of typing it again.
    EXPECT_TRUE(Grid().EditorActive());
    EXPECT_EQ(Grid().EditorText(), "abc");
    EXPECT_EQ(Grid().CellText(0, 1), "abc");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::Edit);

    // Leaving the record tries the text again: the same box, and the record stays.
    ClickCell(Grid(), 2, 0);
    EXPECT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(Grid().CellText(0, 1), "abc");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);

    // The first Esc drops "abc" and the second cancels the record. The box count stays at 2 to the
    // end, so neither Esc tries the conversion again.
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Grid().CellText(0, 1), "80");
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(StoredScores().front(), "张三|80|90|70");
    EXPECT_EQ(Boxes().Shown().size(), 2u);
}

// A new record that received no text is dropped on leaving, without a box and without a row of
// NULLs in the file.
TEST_F(GridEditTest, InsertedRecordLeftUnchangedIsDropped) {
    OpenThree();
    Press(Grid(), Qt::Key_Down);
    Press(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Table().State(), TDataSetState::dsInsert);
    // The blank row takes the place of the current record, row 1, and pushes 李四 and 王五 one down.
    EXPECT_EQ(Grid().CurrentRow(), 1);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Insert);
    EXPECT_THAT(Rows(Grid()),
                ElementsAre("张三|80|90|70", "|||", "李四|61|75|88", "王五|60|82|93"));

    // While the blank row is there, 王五 stands at row 3. Dropping the blank moves it up to row 2,
    // and the click must still end on it.
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_THAT(Rows(Grid()), ElementsAre("张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
    EXPECT_EQ(StoredScores().size(), 3u);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(GridEditTest, InsertedRecordLeftUnchangedIsDroppedWhenTheGridLosesTheFocus) {
    OpenThree();
    Press(Grid(), Qt::Key_Insert);
    // If the insert had not started, the dsBrowse expected below would hold for the wrong reason,
    // so the test stops here.
    ASSERT_EQ(Table().State(), TDataSetState::dsInsert);
    Form().Edit1->SetFocus();
    EXPECT_FALSE(Grid().Focused());
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_THAT(Rows(Grid()), ElementsAre("张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
    EXPECT_EQ(StoredScores().size(), 3u);
}

// Losing the focus treats an edit differently from an untouched insert: the editor closes, but the
// cell keeps 66 and the record stays in dsEdit, unsaved.
TEST_F(GridEditTest, TextTypedAndNotYetWrittenStaysWhenTheGridLosesTheFocus) {
    OpenThree();
    Press(Grid(), Qt::Key_Right);
    Type(Grid(), "66");
    Form().Edit1->SetFocus();
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(Grid().CellText(0, 1), "66");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    // The move comes from the table and not from a key in the grid, and it still has to collect
    // the pending 66 and save it before going on.
    Table().Next();
    EXPECT_EQ(StoredScores().front(), "张三|66|90|70");
}

TEST_F(GridEditTest, AnInsertedRecordWithTextIsSavedWhenLeft) {
    OpenThree();
    Press(Grid(), Qt::Key_Insert);
    Type(Grid(), "新生");
    // Tab carries the name into its field and goes on to 语文, where 77 is typed.
    Press(Grid(), Qt::Key_Tab);
    Type(Grid(), "77");
    // The new record was inserted at row 0, so 王五 is at row 3 and not at its former row 2.
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    // 英语 and 数学 were not filled in and are stored as NULL; the grid shows them as empty cells,
    // "新生|77||".
    EXPECT_THAT(Query(kFile, "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 WHERE 姓名 = '新生'"),
                ElementsAre("新生|77|NULL|NULL"));
    EXPECT_EQ(StoredScores().size(), 4u);
    EXPECT_THAT(Rows(Grid()),
                ElementsAre("新生|77||", "张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

// After a new record is saved the records below it stand one further down; a click on one of
// them must still reach the record clicked.
TEST_F(GridEditTest, AClickBelowAnInsertedRecordReachesTheRecordClicked) {
    OpenThree();
    Press(Grid(), Qt::Key_Down);
    Press(Grid(), Qt::Key_Insert);
    Type(Grid(), "新生");
    ClickCell(Grid(), 3, 0);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(StoredScores().size(), 4u);
    // The row is taken from CurrentRow() rather than written as a number, because saving the new
    // record shifts the rows; what counts is the record reached.
    EXPECT_EQ(Grid().CellText(Grid().CurrentRow(), 0), "王五");
}

TEST_F(GridEditTest, DownOnTheLastRecordAddsABlankRowThatUpRemoves) {
    OpenThree();
    // Ctrl+End goes to the last record. From there Down has no next record to go to and appends
    // one instead.
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Table().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Grid().VisibleRowCount(), 4);
    EXPECT_EQ(Grid().CurrentRow(), 3);
    EXPECT_EQ(RowText(Grid(), 3), "|||");
    EXPECT_EQ(Grid().Indicator(3), TGridIndicator::Insert);

    // Down again on the blank row stays there.
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid().VisibleRowCount(), 4);

    // The blank row was left as it came, so moving up drops it: no fourth row remains in the grid
    // or in the file.
    Press(Grid(), Qt::Key_Up);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_THAT(Rows(Grid()), ElementsAre("张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
    EXPECT_THAT(StoredScores(), ElementsAre("张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
}

TEST_F(GridEditTest, TabPastTheLastCellOfTheLastRecordAppends) {
    OpenThree();
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End chose the last record and End chooses its last cell. Tab then has no cell to go to
    // and wraps to column 0 of a new record.
    Press(Grid(), Qt::Key_End);
    Press(Grid(), Qt::Key_Tab);
    EXPECT_EQ(Table().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Grid().CurrentColumn(), 0);
    Type(Grid(), "赵六");
    Press(Grid(), Qt::Key_Up);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(StoredScores().back(), "赵六|NULL|NULL|NULL");
}

TEST_F(GridEditTest, CtrlDeleteAsksAndDeletesOnlyOnOk) {
    OpenThree();
    Press(Grid(), Qt::Key_Down);
    // The answer is set before the key is pressed, because the box is asked and answered while
    // Press runs.
    Boxes().Answer("Cancel");
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    const forms::BoxRequest& box = Boxes().Shown().front();
    EXPECT_EQ(box.title, "Confirm");
    EXPECT_EQ(box.text, "Delete record?");
    EXPECT_EQ(box.icon, forms::BoxIcon::Question);
    EXPECT_THAT(box.buttons, ElementsAre("OK", "Cancel"));
    EXPECT_EQ(StoredScores().size(), 3u);
    EXPECT_EQ(CurrentRowText(Grid()), "李四|61|75|88");

    Boxes().Answer("OK");
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_THAT(StoredScores(), ElementsAre("张三|80|90|70", "王五|60|82|93"));
    EXPECT_THAT(Rows(Grid()), ElementsAre("张三|80|90|70", "王五|60|82|93"));
    // After the delete the following record, 王五, becomes the current one.
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
}

// The real question, from the keyboard: an Enter typed ahead as the box opens answers nothing
// and Esc keeps the record; an Enter pressed once the box has settled takes OK, the default of
// the data controls' question, and deletes it.
TEST_F(GridEditTest, TheRealDeleteQuestionFromTheKeyboard) {
    // The extra 100 ms put the key clearly after the moment when the question begins to take
    // answers.
    constexpr int kSettled = forms::TApplication::kQuestionSettleMs + 100;
    OpenThree();
    Press(Grid(), Qt::Key_Down);
    {
        // Each pair is a delay and a key. Enter at 0 comes before the question has settled and is
        // ignored; Esc at kSettled closes it.
        testsupport::RealBoxKeys keys({{0, Qt::Key_Return}, {kSettled, Qt::Key_Escape}});
        Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(keys.Boxes().size(), 1u);
        EXPECT_EQ(keys.Boxes()[0].text, "Delete record?");
        // The box was still open when Esc arrived, which shows that the early Enter had not
        // answered it.
        EXPECT_EQ(keys.OpenAtKey(), (std::vector<bool>{true, true}));
    }
    EXPECT_EQ(StoredScores().size(), 3u);
    {
        testsupport::RealBoxKeys keys({{kSettled, Qt::Key_Return}});
        Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
        // The box has to be closed by Enter itself and not by the helper clearing up after it.
        EXPECT_FALSE(keys.ClosedForTheTest());
    }
    EXPECT_THAT(StoredScores(), ElementsAre("张三|80|90|70", "王五|60|82|93"));
    // The real box was used throughout, so the recorder has nothing to show.
    EXPECT_TRUE(Boxes().Shown().empty());
}

// 姓名 is TEXT(10): the cell's editor takes ten characters, typed or pasted, and that is what is
// stored. A longer value written by another program is shown whole and, untouched, kept.
TEST_F(GridEditTest, TheEditorStopsAtATextFieldsSize) {
    const std::string fifteen = "abcdefghijklmno";
    // SQLite does not enforce the 10 of TEXT(10), so the fifteen-letter name is stored whole and
    // the limit is left to the editor.
    MakeScores({"('张三', 80, 90, 70)", "('李四', 61, 75, 88)", "('" + fifteen + "', 60, 82, 93)"});
    Open();
    // Twelve characters are typed and 甲乙 is cut off. The limit counts characters and not bytes:
    // the ten that stay take 30 bytes in UTF-8.
    Type(Grid(), "一二三四五六七八九十甲乙");
    EXPECT_EQ(Grid().EditorText(), "一二三四五六七八九十");
    Press(Grid(), Qt::Key_Down);

    QApplication::clipboard()->setText(QString(200, QChar('x')));
    Press(Grid(), Qt::Key_F2);
    // F2 left 李四 selected, so the paste replaces it, and 200 letters are cut to 10.
    Press(Grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid().EditorText(), std::string(10, 'x'));
    Press(Grid(), Qt::Key_Down);

    Press(Grid(), Qt::Key_F2);
    EXPECT_EQ(Grid().EditorText(), fifteen);
    // End removes the selection and puts the caret behind the text. Without it "p" would replace
    // the long name instead of being refused at its end.
    Press(Grid(), Qt::Key_End);
    Type(Grid(), "p");
    EXPECT_EQ(Grid().EditorText(), fifteen);
    Press(Grid(), Qt::Key_Return);
    Press(Grid(), Qt::Key_Up);
    EXPECT_THAT(StoredScores(), ElementsAre("一二三四五六七八九十|80|90|70", "xxxxxxxxxx|61|75|88",
                                            fifteen + "|60|82|93"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Bytes that are no UTF-8 (written by another program) show as U+FFFD: a cell whose text is typed
// and taken back is not written, so the bytes stay; a real change is written.
TEST_F(GridEditTest, ACellWhoseTextEndsAsItBeganIsNotWritten) {
    OpenThree();
    // E5BCA0 is 张 and 41 is A, while FF can stand nowhere in UTF-8. The row is found by its score,
    // since the name is what changes.
    Exec(kFile, "UPDATE 成绩单 SET 姓名 = CAST(X'E5BCA0FF41' AS TEXT) WHERE 语文 = 80");
    // The table is opened again so that the grid reads the bytes just written behind its back.
    Table().Close();
    Table().Open();
    Press(Grid(), Qt::Key_F2);
    Press(Grid(), Qt::Key_End);
    Type(Grid(), "x");
    Press(Grid(), Qt::Key_Backspace);
    Press(Grid(), Qt::Key_Return);
    Press(Grid(), Qt::Key_Down);
    // hex() compares the bytes themselves. Had the shown text been written back, FF would have
    // become EFBFBD, the UTF-8 form of U+FFFD.
    EXPECT_THAT(Query(kFile, "SELECT hex(姓名) FROM 成绩单 WHERE 语文 = 80"),
                ElementsAre("E5BCA0FF41"));
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);

    Press(Grid(), Qt::Key_Up);
    Press(Grid(), Qt::Key_F2);
    Press(Grid(), Qt::Key_End);
    Type(Grid(), "x");
    Press(Grid(), Qt::Key_Return);
    Press(Grid(), Qt::Key_Down);
    // A real change stores the text as the editor shows it, so the FF byte becomes U+FFFD for
    // good, with the typed x after it.
    EXPECT_THAT(Query(kFile, "SELECT 姓名 FROM 成绩单 WHERE 语文 = 80"), ElementsAre("张\uFFFDAx"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(GridEditTest, AnEmptyTableAsksNothingOnCtrlDeleteAndTypingStartsANewRecord) {
    MakeScores({});
    Open();
    // With no record to delete, not even the question is asked.
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Boxes().Shown().empty());
    Type(Grid(), "孙七");
    EXPECT_EQ(Table().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Grid().VisibleRowCount(), 1);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::Insert);
    // There is no row above to go to, yet Up still leaves the record and thereby saves it.
    Press(Grid(), Qt::Key_Up);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_THAT(StoredScores(), ElementsAre("孙七|NULL|NULL|NULL"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(GridEditTest, InsertOnAnEmptyTableStartsANewRecord) {
    MakeScores({});
    Open();
    Press(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Table().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Grid().VisibleRowCount(), 1);
    // Losing the focus drops the untouched record, and the grid goes back to zero rows.
    Form().Edit1->SetFocus();
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_TRUE(StoredScores().empty());
}

TEST_F(GridEditTest, APostTheProviderRefusesIsShownAndTheRecordStaysInEditing) {
    // 150 fits a SMALLINT, so the field accepts it; the refusal comes from SQLite's CHECK when the
    // record is saved.
    MakeScores(kThree,
               "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT CHECK (语文 <= 100), "
               "英语 SMALLINT, 数学 SMALLINT)");
    Open();
    Press(Grid(), Qt::Key_Right);
    Type(Grid(), "150");
    ClickCell(Grid(), 2, 0);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown().front().text, testing::HasSubstr("CHECK constraint failed"));
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Grid().CellText(0, 1), "150");
    EXPECT_EQ(StoredScores().front(), "张三|80|90|70");

    // The user corrects the value in the editor, which stayed open, and leaves again.
    ASSERT_TRUE(Grid().EditorActive());
    EXPECT_EQ(Grid().EditorText(), "150");
    // The three characters of "150" are removed by hand, as a user would do it, before the new
    // value is typed.
    for (int i = 0; i < 3; ++i) {
        Press(Grid(), Qt::Key_Backspace);
    }
    Type(Grid(), "100");
    ClickCell(Grid(), 2, 0);
    // 100 meets the limit, which includes it, so the second save goes through and the count stays
    // at the one earlier box.
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(StoredScores().front(), "张三|100|90|70");
}

TEST_F(GridEditTest, ADeleteTheProviderRefusesIsShownAndTheRecordStays) {
    MakeScores(kThree);
    // The trigger lets rows be read and changed, but RAISE(ABORT) makes a DELETE fail with its own
    // message. It has to be in the file before the delete is tried.
    Exec(kFile,
         "CREATE TRIGGER keep BEFORE DELETE ON 成绩单 BEGIN SELECT RAISE(ABORT, '不许删除'); END");
    Open();
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    // No answer was set, and the recorder's default lets the delete go ahead: the question comes
    // first, then the error.
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_EQ(Boxes().Shown()[0].text, "Delete record?");
    EXPECT_EQ(Boxes().Shown()[1].icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown()[1].text, testing::HasSubstr("不许删除"));
    EXPECT_THAT(Rows(Grid()), ElementsAre("张三|80|90|70", "李四|61|75|88", "王五|60|82|93"));
    EXPECT_EQ(CurrentRowText(Grid()), "张三|80|90|70");
    EXPECT_EQ(StoredScores().size(), 3u);
}

TEST_F(GridEditTest, AReadOnlyGridChangesNothing) {
    MakeScores(kThree);
    // The second argument is spliced into the grid's JSON properties, hence its leading comma.
    Open("成绩单", R"(, "ReadOnly": true)");
    // The keys below try the ways in which an editable grid starts a change: typing, F2, Insert,
    // Ctrl+Delete, and Down on the last record.
    Type(Grid(), "x");
    Press(Grid(), Qt::Key_F2);
    Press(Grid(), Qt::Key_Insert);
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    Press(Grid(), Qt::Key_Down);
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Grid().VisibleRowCount(), 3);
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_EQ(StoredScores().size(), 3u);
}

}  // namespace
}  // namespace gridtest
