// sortcolumn over each store: the sample STUDENTS1 made as a file or as a server schema, sort
// columns picked with real clicks and keys, the grid and the title read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/sort_fixture.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/program_on_both.h"

namespace {

using programtest::kScores;
using programtest::SortBy;
using programtest::SortedStatement;
using testsupport::Boxes;

const char* const kPutScores = R"(
    DELETE FROM 成绩单;
    INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
        ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),
        ('赵六', 95, 67, 72), ('陈明', 58, 73, 66);
)";

class SortcolumnOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    SortcolumnOnBoth() : ProgramOnBoth("sortcolumn") {}
    forms::TComboBox& Combo() { return *form_->ComboBox1; }
    programtest::Rows Shown() { return programtest::ShownRows(*form_->DBGrid1); }
};

TEST_P(SortcolumnOnBoth, StartsInTableOrderAndEachPickSortsByItsColumn) {
    StartOn({"STUDENTS1"}, kPutScores);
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
