// Pinyin typed with real keys through fcitx5 into static's grid: into a cell the user is only
// browsing (the editor opens on the composition's first letter) and into a cell opened with F2.
// Nothing of the composition may be committed on the way: the name stored is exactly what the
// input method committed, read back with SQLite itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dbgrid/grid_driver.h"
#include "tests/desktop/ime_fcitx.h"
#include "tests/desktop/ime_static_window.h"
#include "tests/support/box_recorder.h"

namespace {

struct Case {
    const char* name;
    bool f2;             // the cell opened with F2 first, else typed into while browsing
    int row;             // of 成绩单, in the grid
    const char* pinyin;  // typed, then Space takes the first candidate
    const char* rest;    // the record's scores, unchanged
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"Browsing", false, 1, "wangfang", "61|75|88"},
    {"BrowsingAnotherRow", false, 3, "liming", "95|67|72"},
    {"AfterF2", true, 2, "zhaoyun", "60|82|93"},
};

class StaticFcitx : public testing::TestWithParam<Case>, protected imetest::StaticWindow {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }

    fcitxtest::Log log_;
};

using StaticFcitxDrop = StaticFcitx;

TEST_P(StaticFcitx, TheNameStoredIsWhatTheInputMethodCommitted) {
    const Case& c = GetParam();
    std::vector<std::string> stored = Stored();
    fcitxtest::Click(Grid().Widget(), Grid().CellRect(c.row, 0).center());
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return Grid().CurrentRow() == c.row; }));
    ASSERT_TRUE(fcitxtest::SwitchOn()) << "fcitx5 reports state " << fcitxtest::State();
    if (c.f2) {
        fcitxtest::Keys({"F2"});
        ASSERT_TRUE(fcitxtest::WaitFor([&] { return Grid().EditorActive(); }));
    }

    fcitxtest::Type(c.pinyin);
    ASSERT_TRUE(fcitxtest::WaitFor([&] {
        return fcitxtest::Unspaced(log_.Composition()) == c.pinyin;
    })) << "composed: \""
        << log_.Composition() << "\"";
    EXPECT_TRUE(Grid().EditorActive());
    EXPECT_EQ(log_.Committed(), "") << "nothing is committed while the user composes";
    EXPECT_EQ(Grid().EditorText(), "") << "the composition takes the cell's selected text away";

    fcitxtest::Keys({"space"});
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return !log_.Committed().empty(); }));
    const std::string name = log_.Committed();
    EXPECT_TRUE(fcitxtest::AllChinese(name)) << name;
    EXPECT_EQ(Grid().EditorText(), name);
    EXPECT_EQ(QApplication::focusWidget(), Grid().KeyTarget()) << "the editor has the keys now";

    // With nothing composed the input method lets Return and Down through to the grid.
    fcitxtest::Keys({"Return", "Down"});
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return State() == db::TDataSetState::dsBrowse; }));
    stored[static_cast<size_t>(c.row)] = name + "|" + c.rest;
    EXPECT_EQ(Stored(), stored);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Cells, StaticFcitx, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Esc while composing is the input method's: it drops the composition and commits nothing. The
// next Esc is the grid's and brings the cell's text back, the one after ends the edit.
TEST_F(StaticFcitxDrop, EscDropsTheCompositionThenTheEdit) {
    const std::vector<std::string> before = Stored();
    fcitxtest::Click(Grid().Widget(), Grid().CellRect(3, 0).center());
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return Grid().CurrentRow() == 3; }));
    ASSERT_TRUE(fcitxtest::SwitchOn()) << "fcitx5 reports state " << fcitxtest::State();
    fcitxtest::Type("li");
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return log_.Composition() == "li"; }))
        << "composed: \"" << log_.Composition() << "\"";
    ASSERT_TRUE(Grid().EditorActive());

    fcitxtest::Keys({"Escape"});
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return log_.Composition().empty(); }));
    EXPECT_EQ(log_.Committed(), "");
    EXPECT_TRUE(Grid().EditorActive()) << "the first Esc is the input method's";
    EXPECT_EQ(State(), db::TDataSetState::dsEdit);

    fcitxtest::Keys({"Escape"});
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return Grid().EditorText() == "赵六"; }))
        << Grid().EditorText();
    fcitxtest::Keys({"Escape"});
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return State() == db::TDataSetState::dsBrowse; }));
    EXPECT_EQ(Grid().CellText(3, 0), "赵六");
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

}  // namespace
