// sortcolumn over each store: the sample STUDENTS1 made as a file or as a server schema, sort
// columns picked with real clicks and keys, the grid and the title read back.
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
using programtest::SortedStatement;
using testsupport::Boxes;

class SortcolumnOnBoth : public programtest::SortOnBoth<TForm1> {
protected:
    SortcolumnOnBoth() : SortOnBoth("sortcolumn") {}
};

TEST_P(SortcolumnOnBoth, StartsInTableOrderAndEachPickSortsByItsColumn) {
    StartOn({"STUDENTS1"}, programtest::kPutScoresSql);
    ASSERT_NE(form_, nullptr);
    EXPECT_EQ(Shown(), kScores);
    for (const char* column : {"英语", "数学", "语文"}) {
        SCOPED_TRACE(column);
        programtest::ClickItem(Combo(), SortBy(column).item);
        EXPECT_EQ(Shown(), SortBy(column).rows);
        EXPECT_EQ(form_->Caption(), SortedStatement(column));
    }
    programtest::PressInField(Combo(), Qt::Key_Down);
    EXPECT_EQ(Shown(), SortBy("英语").rows);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(SortcolumnOnBoth, TheSampleSortedByAScoreShowsTheScoresInTheStoresOrder) {
    StartOn({"STUDENTS1"});
    ASSERT_NE(form_, nullptr);
    programtest::ClickItem(Combo(), SortBy("语文").item);
    std::vector<std::string> shown;
    for (const std::vector<std::string>& row : Shown()) {
        shown.push_back(row.at(1));
    }
    std::vector<std::string> stored =
        Db().Rows("STUDENTS1", "SELECT 语文 FROM 成绩单 ORDER BY 语文");
    ASSERT_FALSE(shown.empty());
    stored.resize(shown.size());  // the rows the grid has room for
    EXPECT_EQ(shown, stored);
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(SortcolumnOnBoth);

}  // namespace
