// entryguard over each store: the sample STUDENTS1 made as a file or as a server schema, scores
// typed into the real boxes, a score out of range refused as the focus leaves, a good one posted
// with the navigator, and 成绩单 read back from the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/entryguard/score_window.h"
#include "tests/support/program_on_both.h"

namespace {

using forms::TNavigateBtn;
using Window = scoretest::ScoreWindow<TForm1>;

class EntryguardOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    EntryguardOnBoth() : ProgramOnBoth("entryguard") {}
    void SetUp() override {
        ASSERT_NO_THROW(Db().Sample("STUDENTS1"));
        forms::Application().SetExeName("entryguard");
    }
    std::string StoredScores(const std::string& name) {
        const auto rows = Db().Rows(
            "STUDENTS1", "SELECT 语文, 英语, 数学 FROM 成绩单 WHERE 姓名 = '" + name + "'");
        return rows.empty() ? "" : rows.front();
    }
};

TEST_P(EntryguardOnBoth, AScoreOutOfRangeIsRefusedAndNothingReachesTheStore) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(1, "101");
    w.Tab();
    ASSERT_EQ(testsupport::Boxes().Shown().size(), 1u);
    EXPECT_EQ(testsupport::Boxes().Shown()[0].text, testsupport::ErrorBox("英语分数超过范围").text);
    EXPECT_EQ(w.FocusedBox(), 1);
    EXPECT_EQ(w.Box(1)->Text(), "101");
    EXPECT_EQ(w.State(), db::TDataSetState::dsEdit);
    w.Press(TNavigateBtn::nbCancel);
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
}

TEST_P(EntryguardOnBoth, AGoodScoreIsPostedAndShownAsStored) {
    Window w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "+080");
    w.Tab();
    EXPECT_EQ(w.Box(0)->Text(), "80");
    w.Retype(1, "0099");
    w.Press(TNavigateBtn::nbPost);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
    EXPECT_EQ(w.Box(1)->Text(), "99");
    EXPECT_EQ(StoredScores("张三"), "80|99|70");
    // An emptied score is saved as empty.
    w.Empty(2);
    w.Tab();
    w.Press(TNavigateBtn::nbPost);
    EXPECT_EQ(StoredScores("张三"), "80|99|NULL");
}

DBSUITE_ON_BOTH_STORES(EntryguardOnBoth);

}  // namespace
