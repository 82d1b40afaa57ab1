// Text from an input method in entryguard's score boxes (data-aware edit boxes on whole-number
// fields): each text is entered once key by key and once through the input method (composed,
// then committed to the focused box), and both roads must end alike: the same text in the box,
// the record in editing or not, the same beeps and boxes when the focus leaves, the same score
// stored after the navigator's post, read back with SQLite itself.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "form.h"
#include "tests/desktop/input_method.h"
#include "tests/entryguard/score_window.h"

namespace {

using forms::TNavigateBtn;
using Window = scoretest::ScoreWindow<TForm1>;

enum class Road { Keys, InputMethod };

std::string RoadName(Road road) {
    return road == Road::Keys ? "keys" : "input method";
}

// What the user meets after entering a text into the box of 张三's 语文 score (80) and pressing
// Tab, then the navigator's post when it is enabled.
struct Outcome {
    std::string shown;     // the box's text right after the entry
    bool editing = false;  // the record in editing right after the entry
    int beeps = 0;
    std::vector<std::string> boxes;  // the texts of the boxes shown, in order
    std::string stored;              // 张三's stored scores at the end

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "{shown \"" << o.shown << "\", " << (o.editing ? "editing" : "browsing") << ", "
         << o.beeps << " beeps, boxes " << testing::PrintToString(o.boxes) << ", stored \""
         << o.stored << "\"}";
}

struct Case {
    const char* what;
    std::vector<std::string> keys;  // what the input method composes before the commit
    const char* text;               // the text typed, or committed
    bool overScore;                 // entered over the whole score selected, else after it
    Outcome expected;
};

// Digits come from a Chinese input method committed at once, with no composition.
const Case kCases[] = {
    {"a score in range", {}, "95", true, {"95", true, 0, {}, "95|90|70"}},
    {"a score out of range", {}, "120", true, {"120", true, 0, {"语文分数超过范围."}, "80|90|70"}},
    {"a signed score", {}, "+88", true, {"+88", true, 0, {}, "88|90|70"}},
    // A whole-number field takes only "+", "-" and "0".."9": every other character beeps and
    // is dropped, also Chinese numerals and the full-width digits of a Chinese input method.
    {"Chinese numerals", {"jiu", "shi"}, "九十", false, {"80", false, 2, {}, "80|90|70"}},
    {"full-width digits", {}, "９５", true, {"80", false, 2, {}, "80|90|70"}},
    {"a full-width digit after a digit", {}, "9５", true, {"9", true, 1, {}, "9|90|70"}},
};

class EntryguardInputMethod : public scoretest::ScoreTest {
protected:
    void SetUp() override {
        ScoreTest::SetUp();
        forms::Application().SetExeName("entryguard");
    }

    // Enters `c.text` into the 语文 box by `road`, then Tab, then post when it is enabled.
    Outcome Enter(const Case& c, Road road) {
        testsupport::Boxes().Clear();
        beeps_ = 0;
        Outcome outcome;
        {
            Window w;
            if (!w.Show()) {
                ADD_FAILURE() << "the window did not become active";
                return outcome;
            }
            w.Click(0);
            if (c.overScore) {
                w.Box(0)->SelectAll();
            } else {
                testsupport::PressKey(w.Box(0)->Widget(), Qt::Key_End);
            }
            if (road == Road::Keys) {
                testsupport::TypeText(w.Box(0)->Widget(), c.text);
            } else {
                EXPECT_EQ(imetest::FocusObject(), w.Box(0)->Widget());
                imetest::Enter(c.keys, c.text);
            }
            outcome.shown = w.Box(0)->Text();
            outcome.editing = w.Editing();
            w.Tab();
            if (w.Button(TNavigateBtn::nbPost)->isEnabled() && w.FocusedBox() != 0) {
                w.Press(TNavigateBtn::nbPost);
            }
            outcome.beeps = beeps_;
            outcome.boxes = BoxTexts();
            forms::Application().DestroyForms();
        }
        outcome.stored = scoretest::StoredScores("张三");
        scoretest::Exec("UPDATE 成绩单 SET 语文 = 80 WHERE 姓名 = '张三'");
        return outcome;
    }
};

TEST_F(EntryguardInputMethod, TheScoreBoxTakesInputMethodText) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Click(1);
    EXPECT_EQ(imetest::FocusObject(), w.Box(1)->Widget());
    EXPECT_TRUE(imetest::AcceptsInputMethod());
}

TEST_F(EntryguardInputMethod, CommittedTextEndsAsTypedText) {
    for (const Case& c : kCases) {
        for (Road road : {Road::Keys, Road::InputMethod}) {
            SCOPED_TRACE(std::string(c.what) + " by " + RoadName(road));
            EXPECT_EQ(Enter(c, road), c.expected);
        }
    }
}

// A composition in progress is no change: the record stays as it was until the commit, and a
// composition the user drops leaves the box and the record untouched.
TEST_F(EntryguardInputMethod, ACompositionChangesNothingUntilItIsCommitted) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Click(2);
    testsupport::PressKey(w.Box(2)->Widget(), Qt::Key_End);
    imetest::Compose("5");
    EXPECT_EQ(w.Box(2)->Text(), "70");
    EXPECT_FALSE(w.Editing());
    imetest::Compose("");
    EXPECT_EQ(w.Box(2)->Text(), "70");
    EXPECT_FALSE(w.Editing());
    w.Tab();
    ExpectErrors({});
    EXPECT_EQ(scoretest::StoredScores("张三"), "80|90|70");
}

// A composition begun over selected text takes the selection away at once, as in every Qt edit
// box: that is the user's change, the record goes into editing, and Escape brings the stored
// value back.
TEST_F(EntryguardInputMethod, ACompositionOverASelectionReplacesItAndEscapeUndoesIt) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Click(1);
    w.Box(1)->SelectAll();
    imetest::Compose("8");
    EXPECT_EQ(w.Box(1)->Text(), "");
    EXPECT_TRUE(w.Editing());
    imetest::Compose("");
    w.Key(Qt::Key_Escape);
    EXPECT_EQ(w.Box(1)->Text(), "90");
    w.Press(TNavigateBtn::nbCancel);
    ExpectErrors({});
    EXPECT_EQ(scoretest::StoredScores("张三"), "80|90|70");
}

}  // namespace
