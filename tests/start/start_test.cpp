// start as the user meets it: the real window over a copy of STUDENTS1.mdb holding the score
// records a case needs; the five columns of the statement and its computed total read from the
// grid, and every box counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/dbgrid/program_test.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testsupport::Boxes;

constexpr const char* kFile = "STUDENTS1.mdb";

class StartTest : public gridtest::ProgramTest<TForm1> {
protected:
    StartTest() : ProgramTest("start") {}
    // The sample database, its score table holding `sql`'s records when given.
    void WithScores(const std::string& sql) { InFolderWith({kFile}, sql); }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
};

TEST_F(StartTest, TheWindowIsTheDefinedOne) {
    WithScores("");
    Start();
    EXPECT_EQ(form_->Caption(), "start");
    EXPECT_EQ(form_->Left(), 192);
    EXPECT_EQ(form_->Top(), 107);
    EXPECT_EQ(form_->Width(), 390);
    EXPECT_EQ(form_->Height(), 139);
    EXPECT_EQ(Grid().Left(), 8);
    EXPECT_EQ(Grid().Width(), 369);
    EXPECT_EQ(Grid().Height(), 97);
    EXPECT_EQ(form_->ADOQuery1->Connection(), form_->Connection1);
    EXPECT_EQ(form_->ADOQuery1->SQL().Text(),
              "Select  姓名,语文,英语,数学, 语文+英语+数学 As 总分  From  成绩单\r\n");
    EXPECT_TRUE(Grid().Focused());
}

TEST_F(StartTest, EachRecordShowsItsThreeScoresAndTheirTotal) {
    WithScores(
        "DELETE FROM 成绩单; INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), "
        "('刘洋', 72, NULL, 85), ('谢婷', 0, 0, 0), ('胡斌', 100, 100, 100), "
        "(NULL, 1, 2, 3)");
    Start();
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学", "总分"));
    EXPECT_EQ(gridtest::RowText(Grid(), 0), "张三|80|90|70|240");
    EXPECT_THAT(gridtest::AllRecords(Grid()),
                ElementsAre("张三|80|90|70|240", "刘洋|72||85|", "谢婷|0|0|0|0",
                            "胡斌|100|100|100|300", "|1|2|3|6"));
}

TEST_F(StartTest, FieldsBeyondTheFourNamedAreNotShown) {
    WithScores("ALTER TABLE 成绩单 ADD COLUMN 备注 TEXT(20); UPDATE 成绩单 SET 备注 = '好'");
    Start();
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学", "总分"));
    EXPECT_EQ(gridtest::RowText(Grid(), 0), "张三|80|90|70|240");
}

TEST_F(StartTest, AnEmptyScoreTableShowsTheFiveTitlesAndNoRows) {
    WithScores("DELETE FROM 成绩单");
    Start();
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学", "总分"));
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_TRUE(Boxes().Shown().empty());
}

struct MissingCase {
    const char* name;
    bool copy;
    const char* sql;
    std::vector<std::string> named;  // what each box's text names, in order
};

class StartMissingTest : public StartTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(StartMissingTest, TheFailingComponentsShowTheirBoxesAndTheGridStaysEmpty) {
    const MissingCase& c = GetParam();
    InFolderWith(c.copy ? std::vector<std::string>{kFile} : std::vector<std::string>{}, c.sql);
    Start();
    ASSERT_EQ(Boxes().Shown().size(), c.named.size());
    for (size_t i = 0; i < c.named.size(); ++i) {
        EXPECT_EQ(Boxes().Shown()[i].icon, forms::BoxIcon::Error);
        EXPECT_EQ(Boxes().Shown()[i].title, "start");
        EXPECT_THAT(Boxes().Shown()[i].text, testing::HasSubstr(c.named[i]));
    }
    EXPECT_TRUE(form_->Visible());
    EXPECT_FALSE(form_->ADOQuery1->Active());
    EXPECT_EQ(Grid().ColumnCount(), 0);
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Missing, StartMissingTest,
    testing::Values(MissingCase{"Database", false, "", {"STUDENTS1.mdb", "STUDENTS1.mdb"}},
                    MissingCase{
                        "Table", true, "DROP VIEW 语文大于60; DROP TABLE 成绩单", {"成绩单"}},
                    MissingCase{"Field",
                                true,
                                "DROP VIEW 语文大于60; DROP TABLE 成绩单; "
                                "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT)",
                                {"数学"}}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
