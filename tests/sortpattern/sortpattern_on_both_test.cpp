// sortpattern over each store: the sample STUDENTS1 made as a file or as a server schema (its
// scores replaced by the sort fixture's, no two alike in a column), a sort column picked and typed
// with real keys and clicks, the grid read back as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/window_driver.h"
#include "tests/sortcolumn/sort_on_both.h"
#include "tests/support/box_recorder.h"

namespace {

using programtest::kScores;
using programtest::SortBy;
using testsupport::Boxes;

class SortpatternOnBoth : public programtest::SortOnBoth<TForm1> {
protected:
    SortpatternOnBoth() : SortOnBoth("sortpattern") {}
};

TEST_P(SortpatternOnBoth, EachPickOrTypedColumnSortsByIt) {
    StartOn({"STUDENTS1"}, programtest::kPutScoresSql);
    ASSERT_NE(form_, nullptr);
    EXPECT_TRUE(Shown().empty());
    for (const char* column : {"数学", "语文", "英语"}) {
        SCOPED_TRACE(column);
        programtest::ClickItem(Combo(), SortBy(column).item);
        EXPECT_EQ(Shown(), SortBy(column).rows);
    }
    programtest::PressInField(Combo(), Qt::Key_Up);
    EXPECT_EQ(Shown(), SortBy("语文").rows);
    programtest::DeleteAll(Combo());
    programtest::TypeInto(Combo(), "数学");
    EXPECT_EQ(Shown(), SortBy("数学").rows);
    // Another user's change shows at the next sort.
    Db().Exec("STUDENTS1", "UPDATE 成绩单 SET 数学 = 1 WHERE 姓名 = '王五'");
    programtest::ClickItem(Combo(), SortBy("数学").item);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().front(), (std::vector<std::string>{"王五", "60", "82", "1"}));
    EXPECT_EQ(Shown().size(), kScores.size());
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(SortpatternOnBoth);

}  // namespace
