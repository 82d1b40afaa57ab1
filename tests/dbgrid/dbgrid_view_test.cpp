// What the grid shows: its columns and titles, the rows of records that fit and no more, the
// indicator marks, the scroll bar, what a screen reader is told, and the settings of a
// definition (options, read-only, stored columns).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "base/exceptions.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/dbgrid/grid_fixture.h"
#include "tests/support/box_recorder.h"

namespace gridtest {
namespace {

using forms::TGridIndicator;
using testing::ElementsAre;

// Opens grids over small tables built by each test and checks what they display through three
// routes: the grid's own accessors, the Qt widgets inside it, and the accessibility interface. A
// test creates its table with MakeScores before Open, since the grid takes its columns and rows
// from the opened data set. Simulated keys, wheel and mouse then change the state, and the data
// set is compared with the display. Tests of a definition pass extra JSON to Open or build the
// form directly.
class GridViewTest : public GridTest {};

TEST_F(GridViewTest, ShowsOneColumnPerFieldInFieldOrderWithTheFirstRecordCurrent) {
    MakeScores({"('张三', 80, 90, 70)", "('李四', 61, NULL, 88)", "('王五', 60, 82, 93)"});
    Open();
    EXPECT_THAT(Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    // A NULL field shows as empty text, which leaves two bars side by side in the second row.
    EXPECT_THAT(Rows(Grid()), ElementsAre("张三|80|90|70", "李四|61||88", "王五|60|82|93"));
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(Grid().CurrentColumn(), 0);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::Browse);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::None);
    EXPECT_EQ(Grid().Indicator(2), TGridIndicator::None);
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

TEST_F(GridViewTest, IndicatorMarksBrowsingEditingAndInserting) {
    MakeScores({"('张三', 80, 90, 70)", "('李四', 61, 75, 88)"});
    Open();
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Browse);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::None);

    Press(Grid(), Qt::Key_F2);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Edit);
    // Escape ends the edit but stays on the same record, so row 1 goes back to the browse mark.
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Browse);

    Press(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Insert);
    // The new record opens in front of the current one: row 1 becomes four empty cells, joined by
    // three bars, and 李四 moves down to row 2.
    EXPECT_EQ(RowText(Grid(), 1), "|||");
    EXPECT_EQ(RowText(Grid(), 2), "李四|61|75|88");
}

TEST_F(GridViewTest, EmptyTableShowsItsTitlesAndNoRows) {
    MakeScores({});
    Open();
    EXPECT_THAT(Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    // With no records there is no current row, which is reported as -1 and not as 0.
    EXPECT_EQ(Grid().CurrentRow(), -1);
    EXPECT_EQ(Grid().Indicator(0), TGridIndicator::None);
}

// A million records would do as well: the grid reads only the rows it shows.
TEST_F(GridViewTest, ManyRecordsShowOnlyTheRowsThatFitAndCtrlEndReachesTheLast) {
    // The table starts empty so that one recursive statement can fill it. The recursion stops once
    // i reaches 2500, which gives records 1 to 2500.
    MakeScores({});
    Exec(kFile,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
         "INSERT INTO 成绩单 SELECT '学生' || i, i % 101, 50, 60 FROM n");
    Open();
    const int capacity = Grid().RowCapacity();
    EXPECT_GT(capacity, 2);
    // The bounds keep the window far smaller than the 2500 records, so the checks on the buffer
    // below mean something.
    EXPECT_LT(capacity, 20);
    EXPECT_EQ(Grid().VisibleRowCount(), capacity);
    // The data set buffers no more records than the window has rows. The same check follows
    // Ctrl+End, so reaching the last record must not load those in between.
    EXPECT_LE(Table().BufferRecordCount(), capacity);
    EXPECT_EQ(RowText(Grid(), 0), "学生1|1|50|60");
    // Scroll positions are record numbers counted from zero, so 2500 records span 0 to 2499.
    EXPECT_EQ(Grid().ScrollMax(), 2499);
    EXPECT_EQ(Grid().ScrollPosition(), 0);

    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(Table().Eof());
    EXPECT_FALSE(Table().Bof());
    EXPECT_EQ(Grid().CurrentRow(), capacity - 1);
    // The second field is i % 101, and 2500 is 24 * 101 + 76.
    EXPECT_EQ(CurrentRowText(Grid()), "学生2500|76|50|60");
    EXPECT_EQ(Grid().VisibleRowCount(), capacity);
    EXPECT_LE(Table().BufferRecordCount(), capacity);
    EXPECT_EQ(Grid().ScrollPosition(), 2499);

    Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(Table().Bof());
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(CurrentRowText(Grid()), "学生1|1|50|60");

    Press(Grid(), Qt::Key_PageDown);
    // Paging moves on by a full window: with a capacity of 10, record 1 leads to record 11, whose
    // position on the scroll bar is 10.
    EXPECT_EQ(Table().RecNo(), 1 + capacity);
    EXPECT_EQ(Grid().ScrollPosition(), capacity);
}

TEST_F(GridViewTest, TheScrollBarAndTheWheelMoveTheCurrentRecord) {
    MakeScores({"('A', 1, 1, 1)", "('B', 2, 2, 2)", "('C', 3, 3, 3)", "('D', 4, 4, 4)"});
    Open();
    QScrollBar* bar = nullptr;
    // The grid can hold several scroll bars, so the vertical one that is visible is picked out.
    for (auto* candidate : Grid().Widget()->findChildren<QScrollBar*>()) {
        if (candidate->orientation() == Qt::Vertical && candidate->isVisible()) {
            bar = candidate;
        }
    }
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(CurrentRowText(Grid()), "B|2|2|2");
    EXPECT_EQ(bar->value(), 1);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(CurrentRowText(Grid()), "D|4|4|4");
    EXPECT_TRUE(Table().Eof());

    // The thumb dragged to the first third and let go.
    bar->setSliderDown(true);
    bar->setSliderPosition(1);
    // While the thumb is held the current record stays at D; only letting go moves it to position
    // 1, which is B.
    EXPECT_EQ(CurrentRowText(Grid()), "D|4|4|4");
    bar->setSliderDown(false);
    EXPECT_EQ(CurrentRowText(Grid()), "B|2|2|2");
    // Goes back to D, so that one step up with the wheel has to land on C.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);

    QWidget* cells = Grid().KeyTarget();
    // An angle delta of 120 is one notch of a common wheel, and a positive value turns it away
    // from the user, which means one record up.
    QWheelEvent up(QPointF(20, 20), cells->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A scroll area takes its wheel events through its viewport, so the event is sent there. The
    // cast is unchecked and relies on the key target being a scroll area.
    QApplication::sendEvent(static_cast<QAbstractScrollArea*>(cells)->viewport(), &up);
    EXPECT_EQ(CurrentRowText(Grid()), "C|3|3|3");
}

TEST_F(GridViewTest, AScreenReaderSeesTheCellsAndTheCurrentRow) {
    MakeScores({"('张三', 80, 90, 70)", "('李四', 61, 75, 88)", "('王五', 60, 82, 93)"});
    Open();
    Press(Grid(), Qt::Key_Down);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Grid().KeyTarget());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // Only records and fields are counted: the title row and the indicator add nothing to the 3 by
    // 4 cells.
    EXPECT_EQ(cells->rowCount(), 3);
    EXPECT_EQ(cells->columnCount(), 4);
    EXPECT_EQ(cells->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("李四"));
    EXPECT_EQ(cells->cellAt(2, 3)->text(QAccessible::Name), QStringLiteral("93"));
    EXPECT_EQ(cells->columnDescription(1), QStringLiteral("语文"));
    // The current cell is the one selected cell, on the current row.
    ASSERT_EQ(cells->selectedCellCount(), 1);
    EXPECT_EQ(cells->selectedCells().front()->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(cells->selectedCells().front()->tableCellInterface()->columnIndex(), 0);
    EXPECT_FALSE(cells->cellAt(0, 0)->tableCellInterface()->isSelected());
    Press(Grid(), Qt::Key_Right);
    // The table interface fetched before the key press is used again, so it has to report the
    // selection as it is now, not as it was when queried.
    EXPECT_TRUE(cells->cellAt(1, 1)->tableCellInterface()->isSelected());
    EXPECT_FALSE(cells->cellAt(1, 0)->tableCellInterface()->isSelected());
}

// The three texts sit at the limit, one character over it, and far past it with a different last
// character. SQLite's printf repeats a %c character as often as its precision says.
TEST_F(GridViewTest, AVeryLongTextShowsItsBeginningAndAScreenReaderHearsItAll) {
    // Texts around the most characters a cell shows (4,096), and far beyond.
    MakeScores({"(printf('%.4096c', '长'), 1, 1, 1)", "(printf('%.4097c', '长'), 2, 2, 2)",
                "(printf('%.300000c', 'x') || '尾', 3, 3, 3)"},
               "CREATE TABLE 成绩单 (姓名 TEXT(255), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT)");
    Open();
    auto* view = qobject_cast<QAbstractItemView*>(Grid().KeyTarget());
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = view->model();
    // 0x957F is the code point of 长, the character the first two texts repeat, and 0x2026 below is
    // the ellipsis.
    const QString whole = QString(4096, QChar(0x957F));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), whole);
    // A text over the limit keeps its first 4,096 characters and gets an ellipsis after them,
    // while the text of exactly 4,096 is shown without one.
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), whole + QChar(0x2026));
    EXPECT_EQ(model->data(model->index(2, 0), Qt::DisplayRole).toString(),
              QString(4096, 'x') + QChar(0x2026));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(table, nullptr);
    const QString heard = table->tableInterface()->cellAt(2, 0)->text(QAccessible::Name);
    // 300,000 times x and the closing 尾 make 300,001, so the accessible text is not cut as the
    // displayed one is.
    EXPECT_EQ(heard.size(), 300001);
    EXPECT_TRUE(heard.endsWith(QStringLiteral("x尾")));
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("3"));
}

TEST_F(GridViewTest, MemoFieldsShowAMarkAndAreNotEditedInPlace) {
    MakeScores({"('张三', 80, 90, 70, '很好')", "('李四', 61, 75, 88, NULL)"},
               "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT, "
               "评语 MEMO)");
    Open();
    // Capitals mark a memo that has text and small letters one that is NULL, so the two differ
    // without the text being shown.
    EXPECT_EQ(Grid().CellText(0, 4), "(MEMO)");
    EXPECT_EQ(Grid().CellText(1, 4), "(memo)");
    Press(Grid(), Qt::Key_End);
    ASSERT_EQ(Grid().CurrentColumn(), 4);
    Press(Grid(), Qt::Key_F2);
    Type(Grid(), "x");
    // Neither F2 nor a typed character opens an editor on the memo, and the data set never leaves
    // browsing.
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(Table().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Grid().CellText(0, 4), "(MEMO)");
}

TEST_F(GridViewTest, DraggingATitleOrItsBorderChangesOnlyTheDisplay) {
    MakeScores({"('张三', 80, 90, 70)", "('李四', 61, 75, 88)"});
    Open();
    auto* titles = Grid().Widget()->findChild<QHeaderView*>();
    ASSERT_NE(titles, nullptr);
    // findChild returns whichever header it meets first, which may be the vertical one, so the
    // titles are looked for by orientation.
    if (titles->orientation() != Qt::Horizontal) {
        for (auto* header : Grid().Widget()->findChildren<QHeaderView*>()) {
            if (header->orientation() == Qt::Horizontal) {
                titles = header;
            }
        }
    }
    QWidget* area = titles->viewport();
    // The grid gives its rectangles in its own coordinates, but the mouse events go to the
    // header's viewport, so each point has to be mapped.
    auto toArea = [&](QPoint inGrid) { return area->mapFrom(Grid().Widget(), inGrid); };

    // The border between 姓名 and 语文, dragged 30 pixels to the right.
    const int before = Grid().ColumnWidth(0);
    const QRect first = Grid().TitleRect(0);
    // The right edge of the first title is where the header takes a press as a resize and not as a
    // move of the column.
    const QPoint border = toArea(QPoint(first.right(), first.center().y()));
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, border);
    QTest::mouseMove(area, border + QPoint(30, 0));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, border + QPoint(30, 0));
    EXPECT_GT(Grid().ColumnWidth(0), before);

    // 语文's title dragged to the far right, past 数学.
    const QPoint from = toArea(Grid().TitleRect(1).center());
    // Two pixels inside the right edge keeps the drop point within the last title.
    const QPoint to =
        toArea(QPoint(Grid().TitleRect(3).right() - 2, Grid().TitleRect(3).center().y()));
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
    // The pointer travels in ten equal parts, and the last one lands exactly on the point where
    // the button is released.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(area, from + (to - from) * step / 10);
    }
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
    // A column keeps its index when it is dragged and only its position changes: index 1 is still
    // 语文 with its own values, now drawn at position 3.
    EXPECT_EQ(Grid().ColumnPosition(1), 3);
    EXPECT_EQ(Grid().ColumnTitle(1), "语文");
    EXPECT_EQ(Grid().CellText(0, 1), "80");

    // Tab follows the columns as drawn: 姓名, 英语, 数学, 语文.
    Press(Grid(), Qt::Key_Tab);
    // These are indexes, not positions: the column drawn after 姓名 is 英语, index 2, and the last one
    // drawn is 语文, index 1.
    EXPECT_EQ(Grid().CurrentColumn(), 2);
    Press(Grid(), Qt::Key_End);
    EXPECT_EQ(Grid().CurrentColumn(), 1);
    EXPECT_EQ(Table().State(), db::TDataSetState::dsBrowse);
    EXPECT_THAT(StoredScores(), ElementsAre("张三|80|90|70", "李四|61|75|88"));
}

TEST_F(GridViewTest, StoredColumnsChooseTheFieldsTitlesAndOrder) {
    MakeScores({"('张三', 80, 90, 70)"});
    Open("成绩单",
         R"(, "Columns": [{"FieldName": "数学", "Title": {"Caption": "Maths"}, "Width": 50},
                         {"FieldName": "姓名"}])");
    // Only the listed fields appear, in the order of the list. The second entry has no Title, so
    // its caption falls back to the field name.
    EXPECT_THAT(Titles(Grid()), ElementsAre("Maths", "姓名"));
    EXPECT_EQ(RowText(Grid(), 0), "70|张三");
    EXPECT_EQ(Grid().ColumnWidth(0), 50);
}

TEST_F(GridViewTest, OptionsOfTheDefinitionReplaceTheDefaults) {
    MakeScores({"('张三', 80, 90, 70)"});
    Open("成绩单", R"(, "Options": ["dgTitles", "dgIndicator", "dgColLines"])");
    EXPECT_EQ(Grid().Options(), (forms::TDBGridOptions{forms::TDBGridOption::dgTitles,
                                                       forms::TDBGridOption::dgIndicator,
                                                       forms::TDBGridOption::dgColLines}));
    // The list leaves out dgEditing, so F2, typing and Insert must all do nothing. The row count
    // staying at 1 shows that no blank record was added.
    Press(Grid(), Qt::Key_F2);
    Type(Grid(), "李");
    Press(Grid(), Qt::Key_Insert);
    EXPECT_FALSE(Grid().EditorActive());
    EXPECT_EQ(Table().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Grid().VisibleRowCount(), 1);
}

TEST_F(GridViewTest, TheDefaultOptionsAreTheNineOfTheClassLibrary) {
    MakeScores({});
    Open();
    using O = forms::TDBGridOption;
    // The sets are compared whole, so an extra default option fails the test just as a lacking one
    // does.
    EXPECT_EQ(Grid().Options(),
              (forms::TDBGridOptions{O::dgEditing, O::dgTitles, O::dgIndicator, O::dgColumnResize,
                                     O::dgColLines, O::dgRowLines, O::dgTabs, O::dgConfirmDelete,
                                     O::dgCancelOnExit}));
    EXPECT_FALSE(Grid().ReadOnly());
}

TEST_F(GridViewTest, AnUnknownOptionIsAnErrorOfTheDefinition) {
    MakeScores({});
    // The form is built directly because the error is raised while the definition is read. The
    // message has to name both the property and the value, so that the faulty entry can be found.
    try {
        form_ = forms::NewForm<TGridForm>(
            Definition("成绩单", R"(, "Options": ["dgEditing", "dgNoSuchThing"])"));
        ADD_FAILURE() << "the definition was read";
    } catch (const base::EReadError& e) {
        EXPECT_THAT(e.Message(), testing::HasSubstr("DBGrid1.Options"));
        EXPECT_THAT(e.Message(), testing::HasSubstr("dgNoSuchThing"));
    }
}

TEST_F(GridViewTest, AClosedDataSetLeavesTheGridWithoutColumns) {
    MakeScores({"('张三', 80, 90, 70)"});
    Open();
    Table().Close();
    // The columns here come from the fields of the open data set, so closing it removes them along
    // with the rows.
    EXPECT_EQ(Grid().ColumnCount(), 0);
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_EQ(Grid().CurrentRow(), -1);
    // No key of the grid has anything to work on, and none complains.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Tab, Qt::Key_F2,
                        Qt::Key_Return, Qt::Key_Escape, Qt::Key_Insert, Qt::Key_Right}) {
        Press(Grid(), key);
    }
    Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    Type(Grid(), "x");
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
    // Opening the data set again is enough to bring back the columns and rows; the form is not
    // rebuilt.
    Table().Open();
    EXPECT_EQ(Grid().ColumnCount(), 4);
    EXPECT_EQ(RowText(Grid(), 0), "张三|80|90|70");
}

}  // namespace
}  // namespace gridtest
