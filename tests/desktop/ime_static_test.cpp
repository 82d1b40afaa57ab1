// Text from an input method in static's grid: Chinese names composed and committed into the
// score table's cells, against the same texts typed key by key. Both roads must end alike: the
// cell's editor open with the text, the record in editing, and after Enter and a move the record
// stored, read back with SQLite itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dbgrid/grid_driver.h"
#include "tests/desktop/ime_static_window.h"
#include "tests/desktop/input_method.h"
#include "tests/support/box_recorder.h"

namespace {

using db::TDataSetState;
using forms::TGridIndicator;
using testsupport::Boxes;

enum class Road { Keys, InputMethod };

class StaticInputMethod : public testing::Test, protected imetest::StaticWindow {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }

    void Enter(Road road, const std::vector<std::string>& keys, const std::string& text) {
        if (road == Road::Keys) {
            gridtest::Type(Grid(), text);
        } else {
            imetest::Enter(keys, text);
        }
    }
};

// The input method must be on for the cells before any editor opens (else the first keys of a
// Chinese word reach the grid as Latin letters), on every record the user moves to.
TEST_F(StaticInputMethod, TheCellsTakeInputMethodTextBeforeAndWhileEditing) {
    for (int row : {1, 3, 0}) {
        SCOPED_TRACE(row);
        gridtest::ClickCell(Grid(), row, 1);
        ASSERT_FALSE(Grid().EditorActive());
        EXPECT_EQ(imetest::FocusObject(), Grid().KeyTarget());
        EXPECT_TRUE(imetest::AcceptsInputMethod()) << "the cells, before the editor opens";
    }
    gridtest::Press(Grid(), Qt::Key_F2);
    ASSERT_TRUE(Grid().EditorActive());
    EXPECT_EQ(imetest::FocusObject(), Grid().KeyTarget());
    EXPECT_TRUE(imetest::AcceptsInputMethod()) << "the open editor";
}

// A name entered into a cell not yet being edited starts editing with that name, and is saved
// when the user moves to another record: committed by the input method as when typed.
class StaticInputRoad : public StaticInputMethod, public testing::WithParamInterface<Road> {};

TEST_P(StaticInputRoad, ANameEnteredIntoACellIsEditedThenSavedOnTheMove) {
    std::vector<std::string> stored = Stored();
    gridtest::ClickCell(Grid(), 1, 0);
    Enter(GetParam(), {"zhao", "'yun"}, "赵云");
    EXPECT_TRUE(Grid().EditorActive());
    EXPECT_EQ(Grid().EditorText(), "赵云");
    EXPECT_EQ(Grid().CellText(1, 0), "赵云");
    EXPECT_EQ(State(), TDataSetState::dsEdit);
    EXPECT_EQ(Grid().Indicator(1), TGridIndicator::Edit);
    EXPECT_EQ(Stored(), stored) << "nothing is stored before the record is left";

    gridtest::Press(Grid(), Qt::Key_Return);
    gridtest::Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(State(), TDataSetState::dsBrowse);
    stored[1] = "赵云|61|75|88";
    EXPECT_EQ(Stored(), stored);
    EXPECT_TRUE(Boxes().Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, StaticInputRoad, testing::Values(Road::Keys, Road::InputMethod),
                         [](const testing::TestParamInfo<Road>& info) {
                             return info.param == Road::Keys ? "Typed" : "Committed";
                         });

// With the editor open, the committed text goes in at the caret, as typed text does.
TEST_F(StaticInputMethod, TextCommittedIntoTheOpenEditorGoesInAtTheCaret) {
    gridtest::ClickCell(Grid(), 2, 0);
    gridtest::Press(Grid(), Qt::Key_F2);
    gridtest::Press(Grid(), Qt::Key_End);
    imetest::Enter({"xiao"}, "小");
    EXPECT_EQ(Grid().EditorText(), "王五小");
    gridtest::Press(Grid(), Qt::Key_Return);
    gridtest::Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Stored()[2], "王五小|60|82|93");
    EXPECT_TRUE(Boxes().Shown().empty());
}

// A composition opens the editor as a typed character does, and takes the cell's selected text
// away, as in every Qt edit box. Dropped, it commits nothing: Esc brings the cell's text back, a
// second Esc ends the edit, and nothing is stored.
TEST_F(StaticInputMethod, ADroppedCompositionStoresNothing) {
    const std::vector<std::string> before = Stored();
    gridtest::ClickCell(Grid(), 3, 0);
    ASSERT_TRUE(imetest::AcceptsInputMethod());
    imetest::Compose("li");
    EXPECT_TRUE(Grid().EditorActive());
    imetest::Compose("");
    gridtest::Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Grid().CellText(3, 0), "赵六");
    gridtest::Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(State(), TDataSetState::dsBrowse);
    gridtest::ClickCell(Grid(), 0, 0);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(Boxes().Shown().empty());
}

}  // namespace
