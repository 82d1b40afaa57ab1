// entryguard as its user sees it: the real window from its real definition, keys typed into the
// real score boxes, the navigator's buttons clicked, every box shown counted and checked, and the
// score table read back after each save, from the file with SQLite or from the server schema with
// libpq: every test runs over each store (tests/testcore/on_both.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "form.h"
#include "tests/entryguard/score_window.h"

namespace {

using forms::TNavigateBtn;
using Window = scoretest::ScoreWindow<TForm1>;

class Entryguard : public scoretest::ScoreOnBoth<TForm1> {
protected:
    Entryguard() : ScoreOnBoth("entryguard") {}
};

const char* const kLabels[] = {"语文", "英语", "数学"};
const char* const kStored[] = {"80", "90", "70"};  // 张三's scores

// 张三's stored scores with `value` in place of score `index`.
std::string ScoresWith(int index, const std::string& value) {
    std::vector<std::string> scores(std::begin(kStored), std::end(kStored));
    scores[static_cast<size_t>(index)] = value;
    return scores[0] + "|" + scores[1] + "|" + scores[2];
}

TEST_P(Entryguard, StartsOnTheFirstRecordInBrowseMode) {
    Window w;
    ASSERT_TRUE(w.Show());
    EXPECT_EQ(w.form().Caption(), "entryguard");
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    EXPECT_EQ(w.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(w.FocusedBox(), 0);
    EXPECT_EQ(w.EnabledButtons(),
              (std::vector<std::string>{"next", "last", "insert", "delete", "edit", "refresh"}));
    ExpectErrors({});
}

// One score typed into one box: the box (0 语文, 1 英语, 2 数学) and the text.
struct Typed {
    int box;
    const char* text;
};

void PrintTo(const Typed& typed, std::ostream* out) {
    *out << kLabels[typed.box] << " \"" << typed.text << "\"";
}

// A score at either end of the range, typed into any box, is let in and saved.
TEST_P(Entryguard, AScoreAtEitherEndOfTheRangeIsLetInAndSaved) {
    const Typed cases[] = {{0, "0"}, {0, "100"}, {1, "0"}, {1, "100"}, {2, "0"}, {2, "100"}};
    for (const Typed& typed : cases) {
        SCOPED_TRACE(testing::PrintToString(typed));
        testsupport::Boxes().Clear();
        Window w;
        ASSERT_TRUE(w.Show());
        w.Retype(typed.box, typed.text);
        EXPECT_TRUE(w.Editing());
        w.Tab();
        ExpectErrors({});
        EXPECT_EQ(w.FocusedBox(), (typed.box + 1) % 3);
        EXPECT_EQ(w.form().ADOTable1->Fields()[static_cast<size_t>(typed.box + 1)]->AsString(),
                  typed.text);
        w.Press(TNavigateBtn::nbPost);
        ExpectErrors({});
        EXPECT_FALSE(w.Editing());
        EXPECT_EQ(StoredScores("张三"), ScoresWith(typed.box, typed.text));
        forms::Application().DestroyForms();
        Exec("UPDATE 成绩单 SET 语文 = 80, 英语 = 90, 数学 = 70 WHERE 姓名 = '张三'");
    }
}

// 101 and -1 in any box are refused as the focus leaves: the message names the box's field, the
// box keeps the typed text, all of it selected, and the focus; nothing reaches the field.
TEST_P(Entryguard, AScoreJustOutsideTheRangeIsRefusedOnLeaving) {
    const Typed cases[] = {{0, "101"}, {0, "-1"}, {1, "101"}, {1, "-1"}, {2, "101"}, {2, "-1"}};
    for (const Typed& typed : cases) {
        SCOPED_TRACE(testing::PrintToString(typed));
        testsupport::Boxes().Clear();
        Window w;
        ASSERT_TRUE(w.Show());
        w.Retype(typed.box, typed.text);
        w.Tab();
        ExpectErrors({std::string(kLabels[typed.box]) + "分数超过范围"});
        EXPECT_EQ(w.FocusedBox(), typed.box);
        EXPECT_EQ(w.Box(typed.box)->Text(), typed.text);
        EXPECT_TRUE(w.AllSelected(typed.box));
        EXPECT_TRUE(w.Box(typed.box)->Modified());
        EXPECT_EQ(w.State(), db::TDataSetState::dsEdit);
        EXPECT_EQ(w.form().ADOTable1->Fields()[static_cast<size_t>(typed.box + 1)]->AsString(),
                  kStored[typed.box]);
        EXPECT_EQ(StoredScores("张三"), "80|90|70");
        forms::Application().DestroyForms();
    }
}

// Clicking into another box is leaving this one: the refused value keeps the focus here.
TEST_P(Entryguard, AClickIntoAnotherBoxAfterARefusedValueKeepsTheFocus) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(1, "200");
    QWidget* other = w.Box(2)->Widget();
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    ExpectErrors({"英语分数超过范围"});
    EXPECT_EQ(w.FocusedBox(), 1);
    EXPECT_TRUE(w.AllSelected(1));
    testsupport::TypeText(w.Box(1)->Widget(), "20");
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    ExpectErrors({"英语分数超过范围"});
    EXPECT_EQ(w.FocusedBox(), 2);
    EXPECT_EQ(w.form().ADOTable1DSDesigner3->AsInteger(), 20);
}

// Texts that are no small whole number are refused by the conversion, before the range check.
TEST_P(Entryguard, TheConversionRefusesBeforeTheRangeCheck) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"-", "'-' is not a valid integer value for field '语文'"},
        {"+", "'+' is not a valid integer value for field '语文'"},
        {"1-2", "'1-2' is not a valid integer value for field '语文'"},
        {"40000",
         "40000 is not a valid value for field '语文'. The allowed range is -32768 to 32767"},
        {"-40000",
         "-40000 is not a valid value for field '语文'. The allowed range is -32768 to 32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::Boxes().Clear();
        Window w;
        ASSERT_TRUE(w.Show());
        w.Retype(0, c.typed);
        w.Tab();
        ExpectErrors({c.message});
        EXPECT_EQ(w.FocusedBox(), 0);
        EXPECT_EQ(w.Box(0)->Text(), c.typed);
        EXPECT_TRUE(w.AllSelected(0));
        EXPECT_EQ(w.form().ADOTable1DSDesigner2->AsInteger(), 80);
        forms::Application().DestroyForms();
    }
}

TEST_P(Entryguard, TheBoxShowsTheValueAsStoredAfterTheWrite) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "+080");
    EXPECT_EQ(w.Box(0)->Text(), "+080");
    w.Tab();
    ExpectErrors({});
    EXPECT_EQ(w.Box(0)->Text(), "80");
    w.Retype(1, "0099");
    w.Press(TNavigateBtn::nbPost);
    EXPECT_EQ(w.Box(1)->Text(), "99");
    EXPECT_EQ(StoredScores("张三"), "80|99|70");
}

// Only "+", "-" and digits can be typed; every other printable character beeps and is dropped.
TEST_P(Entryguard, OtherCharactersBeepAndAreDropped) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Click(1);
    w.Box(1)->SelectAll();
    testsupport::TypeText(w.Box(1)->Widget(), "a");
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(w.Box(1)->Text(), "90");
    EXPECT_FALSE(w.Editing()) << "a refused character changes nothing";
    testsupport::TypeText(w.Box(1)->Widget(), "8x5 .分");
    EXPECT_EQ(beeps_, 5);
    EXPECT_EQ(w.Box(1)->Text(), "85");
    EXPECT_TRUE(w.Editing());
    w.Tab();
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({});
    EXPECT_EQ(StoredScores("张三"), "80|85|70");
    EXPECT_EQ(beeps_, 5);
}

TEST_P(Entryguard, AnEmptiedScoreIsSavedAsEmpty) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Empty(2);
    EXPECT_TRUE(w.Editing());
    w.Tab();
    ExpectErrors({});
    EXPECT_TRUE(w.form().ADOTable1DSDesigner4->IsNull());
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({});
    EXPECT_EQ(StoredScores("张三"), "80|90|NULL");
    EXPECT_EQ(w.Shown(), "张三|80|90|");
}

// The refused text stays marked as changed: every move tries it again and stays on the record.
TEST_P(Entryguard, NextAfterARefusedValueShowsTheMessageAgainAndStays) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "101");
    w.Tab();
    w.Press(TNavigateBtn::nbNext);
    w.Press(TNavigateBtn::nbLast);
    ExpectErrors({"语文分数超过范围", "语文分数超过范围", "语文分数超过范围"});
    EXPECT_EQ(w.Shown(), "张三|101|90|70");
    EXPECT_EQ(w.form().ADOTable1->RecNo(), 1);
    EXPECT_EQ(w.FocusedBox(), 0);
    EXPECT_TRUE(w.Editing());
    // Corrected, the next move saves it.
    w.Retype(0, "99");
    w.Press(TNavigateBtn::nbNext);
    ExpectErrors({"语文分数超过范围", "语文分数超过范围", "语文分数超过范围"});
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
    EXPECT_EQ(StoredScores("张三"), "99|90|70");
}

TEST_P(Entryguard, EscapePutsTheFieldsValueBackAndSelectsIt) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "101");
    w.Tab();
    ExpectErrors({"语文分数超过范围"});
    w.Key(Qt::Key_Escape);
    EXPECT_EQ(w.Box(0)->Text(), "80");
    EXPECT_TRUE(w.AllSelected(0));
    EXPECT_FALSE(w.Box(0)->Modified());
    EXPECT_TRUE(w.Editing()) << "Escape restores the box, not the record";
    w.Tab();
    EXPECT_EQ(w.FocusedBox(), 1);
    w.Press(TNavigateBtn::nbNext);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
}

TEST_P(Entryguard, CancelDropsEveryChangeWithoutAnyCheck) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(1, "95");
    w.Tab();
    w.Retype(0, "101");
    w.Tab();
    ExpectErrors({"语文分数超过范围"});
    w.Press(TNavigateBtn::nbCancel);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    EXPECT_FALSE(w.Editing());
    EXPECT_FALSE(w.Box(0)->Modified());
    w.Tab();
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
}

// Leaving an unchanged box writes nothing, so a stored score outside the range passes until it is
// changed.
TEST_P(Entryguard, UnchangedBoxesAreNotChecked) {
    Exec("UPDATE 成绩单 SET 语文 = 150 WHERE 姓名 = '张三'");
    Window w;
    ASSERT_TRUE(w.Show());
    EXPECT_EQ(w.Shown(), "张三|150|90|70");
    for (int i = 0; i < 6; ++i) {
        w.Tab();
    }
    ExpectErrors({});
    EXPECT_FALSE(w.Editing());
    w.Retype(1, "95");
    w.Tab();
    w.Tab();
    w.Tab();
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({});
    EXPECT_EQ(StoredScores("张三"), "150|95|70");
    // Typed again as it stands, the score is still unchanged; another one is checked.
    w.Retype(0, "150");
    w.Tab();
    ExpectErrors({});
    w.Retype(0, "151");
    w.Tab();
    ExpectErrors({"语文分数超过范围"});
}

// A value refused in 语文 leaves the values written before it in the record; the next save
// stores them.
TEST_P(Entryguard, ARefusedValueKeepsTheValuesWrittenBefore) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(1, "95");
    w.Tab();
    w.Retype(2, "85");
    w.Tab();
    w.Retype(0, "101");
    w.Tab();
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.form().ADOTable1DSDesigner3->AsInteger(), 95);
    EXPECT_EQ(w.form().ADOTable1DSDesigner4->AsInteger(), 85);
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
    w.Retype(0, "60");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(StoredScores("张三"), "60|95|85");
}

TEST_P(Entryguard, DeleteAsksFirst) {
    Window w;
    ASSERT_TRUE(w.Show());
    testsupport::Boxes().Answer("Cancel");
    w.Press(TNavigateBtn::nbDelete);
    ASSERT_EQ(testsupport::Boxes().Shown().size(), 1u);
    const forms::BoxRequest& ask = testsupport::Boxes().Shown()[0];
    EXPECT_EQ(ask.title, "Confirm");
    EXPECT_EQ(ask.text, "Delete record?");
    EXPECT_EQ(ask.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    EXPECT_EQ(StoredCount(), 24);

    testsupport::Boxes().Answer("OK");
    w.Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Delete record?", "Delete record?"}));
    EXPECT_EQ(StoredCount(), 23);
    EXPECT_EQ(StoredScores("张三"), "");
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
}

// Deleting a record being edited drops its unsaved changes with it; deleting a new record only
// drops it.
TEST_P(Entryguard, DeleteDropsUnsavedChangesAndNewRecords) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "101");
    w.Tab();
    w.Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"语文分数超过范围.", "Delete record?"}));
    EXPECT_EQ(StoredCount(), 23);
    EXPECT_EQ(w.Shown(), "李四|61|75|88");

    w.Press(TNavigateBtn::nbInsert);
    EXPECT_EQ(w.Shown(), "|||");
    w.Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(StoredCount(), 23);
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
    EXPECT_FALSE(w.Editing());
}

TEST_P(Entryguard, TheNavigatorFollowsThePositionAndTheState) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Press(TNavigateBtn::nbNext);
    EXPECT_EQ(w.EnabledButtons(),
              (std::vector<std::string>{"first", "prior", "next", "last", "insert", "delete",
                                        "edit", "refresh"}));
    w.Press(TNavigateBtn::nbLast);
    EXPECT_EQ(w.Shown(), "宋佳|68|100|74");
    EXPECT_EQ(w.EnabledButtons(),
              (std::vector<std::string>{"first", "prior", "insert", "delete", "edit", "refresh"}));
    w.Press(TNavigateBtn::nbPrior);
    w.Press(TNavigateBtn::nbNext);
    EXPECT_EQ(w.Shown(), "宋佳|68|100|74");
    EXPECT_EQ(w.EnabledButtons(), (std::vector<std::string>{"first", "prior", "next", "last",
                                                            "insert", "delete", "edit", "refresh"}))
        << "the last record reached by a step: EOF is not set yet";
    w.Retype(2, "7");
    EXPECT_EQ(w.EnabledButtons(),
              (std::vector<std::string>{"first", "prior", "next", "last", "insert", "delete",
                                        "post", "cancel", "refresh"}));
    w.Press(TNavigateBtn::nbCancel);
    w.Press(TNavigateBtn::nbFirst);
    EXPECT_EQ(w.EnabledButtons(),
              (std::vector<std::string>{"next", "last", "insert", "delete", "edit", "refresh"}));
    w.Press(TNavigateBtn::nbEdit);
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.EnabledButtons(), (std::vector<std::string>{"next", "last", "insert", "delete",
                                                            "post", "cancel", "refresh"}));
    ExpectErrors({});
}

// On an empty table only Insert, Edit and Refresh work; typing into a box starts a new record.
TEST_P(Entryguard, AnEmptyTableGetsANewRecordByTyping) {
    Exec("DELETE FROM 成绩单");
    Window w;
    ASSERT_TRUE(w.Show());
    EXPECT_EQ(w.Shown(), "|||");
    EXPECT_EQ(w.EnabledButtons(), (std::vector<std::string>{"insert", "edit", "refresh"}));
    w.Click(1);
    testsupport::TypeText(w.Box(1)->Widget(), "77");
    EXPECT_EQ(w.State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(w.Box(1)->Text(), "77");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({});
    EXPECT_EQ(Rows("SELECT 姓名, 语文, 英语, 数学 FROM 成绩单"),
              (std::vector<std::string>{"NULL|NULL|77|NULL"}));
    EXPECT_EQ(w.Shown(), "||77|");
}

class EntryguardWithoutTheDatabase : public Entryguard {
protected:
    bool WithSample() const override { return false; }
};

// Without the database the window opens with the table closed: one error box, empty boxes that
// take no typing (and do not beep), every button disabled.
TEST_P(EntryguardWithoutTheDatabase, TheWindowOpensEmpty) {
    Window w;
    ASSERT_TRUE(w.Created());
    ASSERT_TRUE(w.Show());
    ASSERT_EQ(testsupport::Boxes().Shown().size(), 1u);
    const forms::BoxRequest& box = testsupport::Boxes().Shown()[0];
    EXPECT_EQ(box.icon, forms::BoxIcon::Error);
    EXPECT_EQ(box.title, testsupport::ErrorBox("").title);
    EXPECT_EQ(box.text.rfind("Could not find file '", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("STUDENTS1.mdb"), std::string::npos) << box.text;
    EXPECT_FALSE(w.form().ADOTable1->Active());
    EXPECT_EQ(w.Shown(), "|||");
    EXPECT_TRUE(w.EnabledButtons().empty());
    for (int i = 0; i < 3; ++i) {
        w.Click(i);
        testsupport::TypeText(w.Box(i)->Widget(), "5a");
        testsupport::PressKey(w.Box(i)->Widget(), Qt::Key_Delete);
        EXPECT_EQ(w.Box(i)->Text(), "");
    }
    w.Tab();
    EXPECT_EQ(beeps_, 0);
    EXPECT_EQ(testsupport::Boxes().Shown().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(scoretest::kDatabase)) << "the provider makes no file";
}

// Each navigator button pressed from a score box by the key its tool tip names does what a click
// on it does: the same moves, writes, checks, boxes and enabled buttons, step by step, also where
// the button is disabled (Next on the last record, Prior on the first).
TEST_P(Entryguard, TheNavigatorsKeysDoWhatItsButtonsDo) {
    using scoretest::PressButton;
    using scoretest::TypeScore;
    const std::vector<scoretest::Step> steps = {
        PressButton(TNavigateBtn::nbNext),
        PressButton(TNavigateBtn::nbNext),
        PressButton(TNavigateBtn::nbPrior),
        PressButton(TNavigateBtn::nbLast),
        PressButton(TNavigateBtn::nbNext),
        PressButton(TNavigateBtn::nbFirst),
        PressButton(TNavigateBtn::nbPrior),
        PressButton(TNavigateBtn::nbEdit),
        TypeScore(0, "85"),
        PressButton(TNavigateBtn::nbCancel),
        TypeScore(1, "66"),
        PressButton(TNavigateBtn::nbPost),
        TypeScore(2, "101"),
        PressButton(TNavigateBtn::nbPost),
        PressButton(TNavigateBtn::nbCancel),
        PressButton(TNavigateBtn::nbInsert),
        TypeScore(0, "50"),
        TypeScore(1, "60"),
        TypeScore(2, "70"),
        PressButton(TNavigateBtn::nbPost),
        PressButton(TNavigateBtn::nbDelete, "Cancel"),
        PressButton(TNavigateBtn::nbDelete, "OK"),
        PressButton(TNavigateBtn::nbRefresh),
    };
    std::vector<std::string> byMouse;
    ASSERT_NO_FATAL_FAILURE(scoretest::ExpectKeysDoWhatClicksDo<TForm1>(Db(), steps, byMouse));
    using testing::HasSubstr;
    using testing::StartsWith;
    EXPECT_THAT(byMouse[0], StartsWith("李四|61|75|88"));
    EXPECT_THAT(byMouse[9], StartsWith("张三|80|90|70"));
    EXPECT_THAT(byMouse[11], HasSubstr("张三|80|66|70"));
    EXPECT_THAT(byMouse[13], HasSubstr("boxes 数学分数超过范围"));
    EXPECT_THAT(byMouse[21], HasSubstr("Delete record?/Delete record?/"));
}

DBSUITE_ON_BOTH_STORES(Entryguard);
DBSUITE_ON_BOTH_STORES(EntryguardWithoutTheDatabase);

}  // namespace
