// postguard as its user sees it: the real window from its real definition, keys typed into the
// real score boxes, the navigator's buttons clicked, every box shown counted and checked, and the
// score table read back after each save, from the file with SQLite or from the server schema with
// libpq.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/entryguard/score_window.h"
#include "tests/support/program_on_both.h"
#include "tests/support/sqlite_file.h"

namespace {

using forms::TNavigateBtn;
using Window = scoretest::ScoreWindow<TForm1>;

constexpr const char* kSample = "STUDENTS1";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h): the sample
// STUDENTS1 made, beeps counted, the boxes recorded (by the test main).
class Postguard : public scoretest::ScoreOnBoth<TForm1> {
protected:
    Postguard() : ScoreOnBoth("postguard") {}
};

TEST_P(Postguard, StartsOnTheFirstRecordInBrowseMode) {
    Window w;
    ASSERT_TRUE(w.Show());
    EXPECT_EQ(w.form().Caption(), "postguard");
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    EXPECT_EQ(w.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(w.EnabledButtons(),
              (std::vector<std::string>{"next", "last", "insert", "delete", "edit", "refresh"}));
    ExpectErrors({});
}

// 150 is taken into the record as the focus leaves; the save refuses it, puts the stored score
// back, gives its box the focus and keeps the record in editing; the next save goes through.
TEST_P(Postguard, ABadScoreIsTakenInAndRefusedBySaving) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "150");
    w.Tab();
    ExpectErrors({});
    EXPECT_EQ(w.form().ADOTable1DSDesigner2->AsInteger(), 150);
    EXPECT_EQ(w.Box(0)->Text(), "150");
    EXPECT_EQ(w.FocusedBox(), 1);

    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.Box(0)->Text(), "80");
    EXPECT_EQ(w.form().ADOTable1DSDesigner2->AsInteger(), 80);
    EXPECT_EQ(w.FocusedBox(), 0);
    EXPECT_EQ(w.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(StoredScores("张三"), "80|90|70");

    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
}

// A bad score typed into the focused box, saved without leaving it, is written by the save first.
TEST_P(Postguard, TheSaveWritesTheFocusedBoxFirst) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(2, "-3");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"数学分数超过范围"});
    EXPECT_EQ(w.Box(2)->Text(), "70");
    EXPECT_FALSE(w.Box(2)->Modified());
    EXPECT_EQ(w.FocusedBox(), 2);
    EXPECT_TRUE(w.Editing());
}

// Only the first bad score is put back at each save: 英语 first, then 数学, then the save.
TEST_P(Postguard, BadScoresAreCaughtOneSaveAtATime) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "66");
    w.Retype(1, "101");
    w.Retype(2, "-1");
    w.Tab();
    ExpectErrors({});

    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"英语分数超过范围"});
    EXPECT_EQ(w.Shown(), "张三|66|90|-1");
    EXPECT_EQ(w.FocusedBox(), 1);

    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"英语分数超过范围", "数学分数超过范围"});
    EXPECT_EQ(w.Shown(), "张三|66|90|70");
    EXPECT_EQ(w.FocusedBox(), 2);
    EXPECT_EQ(StoredScores("张三"), "80|90|70");

    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"英语分数超过范围", "数学分数超过范围"});
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(StoredScores("张三"), "66|90|70");
}

// The ends of the range and an emptied score pass the check (empty reads as 0).
class PostguardGoodScore : public Postguard {
protected:
    // `typed` into box `box` ("" empties it) and saved: 张三's scores are then `stored`.
    void ExpectSaved(int box, const std::string& typed, const std::string& stored) {
        Window w;
        ASSERT_TRUE(w.Show());
        if (!typed.empty()) {
            w.Retype(box, typed);
        } else {
            w.Empty(box);
        }
        w.Press(TNavigateBtn::nbPost);
        ExpectErrors({});
        EXPECT_FALSE(w.Editing());
        EXPECT_EQ(StoredScores("张三"), stored);
        EXPECT_EQ(w.Box(box)->Text(), typed);
    }
};

TEST_P(PostguardGoodScore, ZeroIsSaved) {
    ExpectSaved(0, "0", "0|90|70");
}

TEST_P(PostguardGoodScore, AHundredIsSaved) {
    ExpectSaved(1, "100", "80|100|70");
}

TEST_P(PostguardGoodScore, AnEmptiedMathsScoreIsSaved) {
    ExpectSaved(2, "", "80|90|NULL");
}

TEST_P(PostguardGoodScore, AnEmptiedChineseScoreIsSaved) {
    ExpectSaved(0, "", "NULL|90|70");
}

TEST_P(Postguard, NextWithABadScoreShowsTheMessageAndStays) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "150");
    w.Tab();
    w.Press(TNavigateBtn::nbNext);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    EXPECT_EQ(w.FocusedBox(), 0);
    EXPECT_TRUE(w.Editing());
    // The score put back is good: the next move saves the record and goes on.
    w.Press(TNavigateBtn::nbNext);
    ExpectErrors({"语文分数超过范围"});
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
}

// A new record has no old values: the bad score cannot be put back, the conversion of the empty
// old value fails, the 101 stays in its box and the focus stays where it was.
TEST_P(Postguard, ANewRecordWithABadScoreCannotBeSavedUntilCorrected) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Press(TNavigateBtn::nbInsert);
    EXPECT_EQ(w.Shown(), "|||");
    EXPECT_EQ(w.State(), db::TDataSetState::dsInsert);
    w.Retype(0, "101");
    w.Tab();
    ASSERT_EQ(w.FocusedBox(), 1);
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"Invalid variant type conversion"});
    EXPECT_EQ(w.Box(0)->Text(), "101");
    EXPECT_EQ(w.form().ADOTable1DSDesigner2->AsInteger(), 101);
    EXPECT_EQ(w.FocusedBox(), 1);
    EXPECT_EQ(w.State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(StoredCount(), 24);

    w.Retype(0, "99");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"Invalid variant type conversion"});
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(StoredCount(), 25);
    EXPECT_EQ(Rows("SELECT 语文, 英语, 数学 FROM 成绩单 WHERE 姓名 IS NULL"),
              (std::vector<std::string>{"99|NULL|NULL"}));
}

// 刘洋 has no stored 英语 score: a bad one fails the same way as in a new record.
TEST_P(Postguard, ABadScoreWhoseStoredValueIsEmptyCannotBePutBack) {
    Window w;
    ASSERT_TRUE(w.Show());
    for (int i = 0; i < 5; ++i) {
        w.Press(TNavigateBtn::nbNext);
    }
    ASSERT_EQ(w.Shown(), "刘洋|72||85");
    w.Retype(1, "150");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"Invalid variant type conversion"});
    EXPECT_EQ(w.Box(1)->Text(), "150");
    EXPECT_EQ(w.FocusedBox(), 1);
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(StoredScores("刘洋"), "72|NULL|85");
}

// A stored score already out of range blocks every save of its record, whatever else changed:
// putting it back keeps the same value. Moving without a change checks nothing.
TEST_P(Postguard, AStoredBadScoreBlocksSavingUntilCorrected) {
    ASSERT_NO_THROW(Db().Exec(kSample, "UPDATE 成绩单 SET 数学 = 120 WHERE 姓名 = '张三'"));
    Window w;
    ASSERT_TRUE(w.Show());
    w.Press(TNavigateBtn::nbNext);
    w.Press(TNavigateBtn::nbPrior);
    ExpectErrors({});
    EXPECT_EQ(w.Shown(), "张三|80|90|120");

    w.Retype(1, "95");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"数学分数超过范围"});
    EXPECT_EQ(w.Shown(), "张三|80|95|120");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"数学分数超过范围", "数学分数超过范围"});
    EXPECT_EQ(w.FocusedBox(), 2);
    EXPECT_EQ(StoredScores("张三"), "80|90|120");

    w.Retype(2, "100");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"数学分数超过范围", "数学分数超过范围"});
    EXPECT_EQ(StoredScores("张三"), "80|95|100");
}

TEST_P(Postguard, CancelDropsEveryChangeWithoutAnyCheck) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "150");
    w.Retype(1, "-7");
    w.Retype(2, "60");
    w.Press(TNavigateBtn::nbCancel);
    ExpectErrors({});
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    EXPECT_FALSE(w.Editing());
    EXPECT_FALSE(w.Box(2)->Modified());
    w.Press(TNavigateBtn::nbNext);
    ExpectErrors({});
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
}

// The conversion still refuses what is no small whole number, as the focus leaves.
TEST_P(Postguard, TheConversionRefusesOnLeaving) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "-");
    w.Tab();
    ExpectErrors({"'-' is not a valid integer value for field '语文'"});
    EXPECT_EQ(w.FocusedBox(), 0);
    EXPECT_TRUE(w.AllSelected(0));
    w.Retype(0, "40000");
    w.Press(TNavigateBtn::nbPost);
    ExpectErrors({"'-' is not a valid integer value for field '语文'",
                  "40000 is not a valid value for field '语文'. The allowed range is -32768 to "
                  "32767"});
    EXPECT_EQ(w.Box(0)->Text(), "40000");
    EXPECT_EQ(w.form().ADOTable1DSDesigner2->AsInteger(), 80);
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(beeps_, 0);
    testsupport::TypeText(w.Box(0)->Widget(), "q");
    EXPECT_EQ(beeps_, 1);
}

TEST_P(Postguard, DeleteAsksAndCancelKeepsTheRecord) {
    Window w;
    ASSERT_TRUE(w.Show());
    testsupport::Boxes().Answer("Cancel");
    w.Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Delete record?"}));
    EXPECT_EQ(testsupport::Boxes().Shown()[0].title, "Confirm");
    EXPECT_EQ(StoredCount(), 24);
    EXPECT_EQ(w.Shown(), "张三|80|90|70");
    w.Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(StoredCount(), 23);
    EXPECT_EQ(w.Shown(), "李四|61|75|88");
}

// A database that cannot be opened as the window expects: one error box, then a window whose
// table is closed, with empty boxes that take no typing and every button disabled.
class PostguardBrokenDatabase : public Postguard {
protected:
    bool WithSample() const override { return false; }
    // STUDENTS1 made anew by `schema` (null: no database at all); `message` is the one box's
    // (null: the provider's "Could not find file" message).
    void Expect(const char* schema, const char* message) {
        if (schema) {
            ASSERT_NO_THROW(Db().Make(kSample, schema));
        }
        Window w;
        ASSERT_TRUE(w.Show());
        ASSERT_EQ(testsupport::Boxes().Shown().size(), 1u);
        const std::string text = testsupport::Boxes().Shown()[0].text;
        if (message) {
            ExpectErrors({message});
        } else {
            EXPECT_EQ(text.rfind("Could not find file '", 0), 0u) << text;
            EXPECT_NE(text.find("STUDENTS1.mdb"), std::string::npos) << text;
        }
        EXPECT_FALSE(w.form().ADOTable1->Active());
        EXPECT_EQ(w.Shown(), "|||");
        EXPECT_TRUE(w.EnabledButtons().empty());
        for (int i = 0; i < 3; ++i) {
            w.Click(i);
            testsupport::TypeText(w.Box(i)->Widget(), "5x");
            testsupport::PressKey(w.Box(i)->Widget(), Qt::Key_Backspace);
            EXPECT_EQ(w.Box(i)->Text(), "");
        }
        w.Press(TNavigateBtn::nbNext);
        EXPECT_EQ(testsupport::Boxes().Shown().size(), 1u);
        EXPECT_EQ(beeps_, 0);
    }
};

// A database that cannot be opened as the window expects: one error box, then a window whose
// table is closed, with empty boxes that take no typing and every button disabled.
TEST_P(PostguardBrokenDatabase, MissingOpensTheWindowWithTheTableClosed) {
    Expect(nullptr, nullptr);
}

TEST_P(PostguardBrokenDatabase, NoMathColumnOpensTheWindowWithTheTableClosed) {
    Expect(
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('张三', 80, 90);",
        "ADOTable1: Field '数学' not found");
}

TEST_P(PostguardBrokenDatabase, ChineseAsTextOpensTheWindowWithTheTableClosed) {
    Expect(
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 TEXT(10), 英语 SMALLINT, 数学 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('张三', '80', 90, 70);",
        "ADOTable1: Type mismatch for field '语文', expecting: Smallint actual: WideString");
}

// Each navigator button pressed from a score box by the key its tool tip names does what a click
// on it does, step by step: the moves, the record check before each save, the boxes it shows.
TEST_P(Postguard, TheNavigatorsKeysDoWhatItsButtonsDo) {
    using scoretest::PressButton;
    using scoretest::TypeScore;
    const std::vector<scoretest::Step> steps = {
        PressButton(TNavigateBtn::nbLast),    PressButton(TNavigateBtn::nbPrior),
        PressButton(TNavigateBtn::nbFirst),   TypeScore(0, "150"),
        PressButton(TNavigateBtn::nbNext),    PressButton(TNavigateBtn::nbCancel),
        PressButton(TNavigateBtn::nbEdit),    TypeScore(2, "99"),
        PressButton(TNavigateBtn::nbPost),    PressButton(TNavigateBtn::nbInsert),
        PressButton(TNavigateBtn::nbCancel),  PressButton(TNavigateBtn::nbDelete, "OK"),
        PressButton(TNavigateBtn::nbRefresh),
    };
    std::vector<std::string> byMouse;
    ASSERT_NO_FATAL_FAILURE(scoretest::ExpectKeysDoWhatClicksDo<TForm1>(Db(), steps, byMouse));
    using testing::HasSubstr;
    using testing::StartsWith;
    EXPECT_THAT(byMouse[2], StartsWith("张三|80|90|70"));
    EXPECT_THAT(byMouse[4], HasSubstr("boxes 语文分数超过范围"));
    EXPECT_THAT(byMouse[8], HasSubstr("张三|80|90|99"));
    EXPECT_THAT(byMouse[11], StartsWith("李四|61|75|88"));
}

DBSUITE_ON_BOTH_STORES(Postguard);
DBSUITE_ON_BOTH_STORES(PostguardGoodScore);
DBSUITE_ON_BOTH_STORES(PostguardBrokenDatabase);

}  // namespace
