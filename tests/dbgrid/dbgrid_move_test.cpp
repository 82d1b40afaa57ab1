// Moving through the grid: clicks, arrows, Page Up/Down, Ctrl+Home/End with the data set's end
// flags following, Home/End and Left/Right between columns, Tab and Shift+Tab wrapping across
// records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dbgrid/grid_driver.h"
#include "tests/dbgrid/grid_fixture.h"
#include "tests/support/box_recorder.h"

namespace gridtest {
namespace {

using testing::ElementsAre;

// Drives a grid over twelve records with simulated clicks and key presses, then checks which
// record and column are current. SetUp fills and opens the table before each test, so every test
// starts on R1 in column 0. The parameterised cases replay a key sequence from that start and
// compare the record, the column and the data set's end flags. The plain tests cover clicks,
// paging and an edit that is left by an arrow key.
class GridMoveTest : public GridTest {
protected:
    void SetUp() override {
        std::vector<std::string> records;
        for (int i = 1; i <= 12; ++i) {
            const std::string n = std::to_string(i);
            records.push_back("('R" + n + "', " + n + ", " + n + ", " + n + ")");
        }
        MakeScores(records);
        Open();
    }
    // CurrentRow counts rows in the window, not records, so the text of column 0 is what
    // identifies the record once the grid has scrolled.
    std::string Current() { return Grid().CellText(Grid().CurrentRow(), 0); }
};

TEST_F(GridMoveTest, ClickingACellMakesItsRecordAndColumnCurrent) {
    ClickCell(Grid(), 2, 3);
    EXPECT_EQ(Grid().CurrentRow(), 2);
    EXPECT_EQ(Grid().CurrentColumn(), 3);
    EXPECT_EQ(Current(), "R3");
    EXPECT_EQ(Table().RecNo(), 3);
    // A click on the indicator changes the record alone: the column stays at 3 from the click
    // before it.
    ClickIndicator(Grid(), 0);
    EXPECT_EQ(Current(), "R1");
    EXPECT_EQ(Grid().CurrentColumn(), 3);
    EXPECT_EQ(Table().State(), db::TDataSetState::dsBrowse);
}

// One key sequence and the state expected after its last key. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct KeyCase {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    const char* record;
    int column;
    // Being on R1 is not enough for this flag: Down then Up ends there with false, while Up
    // pressed on R1, or Ctrl+Home, gives true.
    bool bof;
    bool eof;
};

class GridKeyMoveTest : public GridMoveTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeyMoveTest, MovesTheRecordAndColumnAndSetsTheFlags) {
    const KeyCase& c = GetParam();
    for (const auto& [key, modifiers] : c.keys) {
        Press(Grid(), key, modifiers);
    }
    EXPECT_EQ(Current(), c.record);
    EXPECT_EQ(Grid().CurrentColumn(), c.column);
    EXPECT_EQ(Table().Bof(), c.bof);
    EXPECT_EQ(Table().Eof(), c.eof);
    EXPECT_EQ(Table().State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeyMoveTest,
    testing::Values(
        KeyCase{"Down", {{Qt::Key_Down, kNone}}, "R2", 0, false, false},
        KeyCase{"DownUp", {{Qt::Key_Down, kNone}, {Qt::Key_Up, kNone}}, "R1", 0, false, false},
        KeyCase{"UpAtTheFirst", {{Qt::Key_Up, kNone}}, "R1", 0, true, false},
        KeyCase{"CtrlEnd", {{Qt::Key_End, kCtrl}}, "R12", 0, false, true},
        KeyCase{
            "CtrlEndCtrlHome", {{Qt::Key_End, kCtrl}, {Qt::Key_Home, kCtrl}}, "R1", 0, true, false},
        KeyCase{"CtrlEndUp", {{Qt::Key_End, kCtrl}, {Qt::Key_Up, kNone}}, "R11", 0, false, false},
        KeyCase{"Right", {{Qt::Key_Right, kNone}}, "R1", 1, true, false},
        KeyCase{"RightLeft", {{Qt::Key_Right, kNone}, {Qt::Key_Left, kNone}}, "R1", 0, true, false},
        KeyCase{"LeftAtTheFirstColumn", {{Qt::Key_Left, kNone}}, "R1", 0, true, false},
        KeyCase{"End", {{Qt::Key_End, kNone}}, "R1", 3, true, false},
        KeyCase{"EndRight", {{Qt::Key_End, kNone}, {Qt::Key_Right, kNone}}, "R1", 3, true, false},
        KeyCase{"EndHome", {{Qt::Key_End, kNone}, {Qt::Key_Home, kNone}}, "R1", 0, true, false},
        KeyCase{"Tab", {{Qt::Key_Tab, kNone}}, "R1", 1, true, false},
        KeyCase{"TabFromTheLastColumn",
                {{Qt::Key_End, kNone}, {Qt::Key_Tab, kNone}},
                "R2",
                0,
                false,
                false},
        KeyCase{"ShiftTabFromTheFirstColumn",
                {{Qt::Key_Down, kNone}, {Qt::Key_Backtab, kShift}},
                "R1",
                3,
                false,
                false},
        KeyCase{
            "ShiftTab", {{Qt::Key_End, kNone}, {Qt::Key_Backtab, kShift}}, "R1", 2, true, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(GridMoveTest, PageKeysMoveByTheRowsShown) {
    const int rows = Grid().VisibleRowCount();
    ASSERT_GT(rows, 1);
    // Paging needs more records than rows, or the window would not scroll. With 5 rows, Page Down
    // goes from R1 to R6 and shows it in the last row, index 4.
    ASSERT_LT(rows, 12);
    Press(Grid(), Qt::Key_PageDown);
    EXPECT_EQ(Current(), "R" + std::to_string(1 + rows));
    EXPECT_EQ(Grid().CurrentRow(), rows - 1);
    Press(Grid(), Qt::Key_PageUp);
    EXPECT_EQ(Current(), "R1");
}

TEST_F(GridMoveTest, ARecordEditedAndLeftByAnArrowIsPostedBeforeTheMove) {
    Press(Grid(), Qt::Key_Right);
    // Right has moved to column 1, so 42 replaces the first of the three numbers of R1.
    Type(Grid(), "42");
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Current(), "R2");
    EXPECT_EQ(Table().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(StoredScores().front(), "R1|42|1|1");
}

}  // namespace
}  // namespace gridtest
