// start as the user meets it: the real window over the sample STUDENTS1, a copy of the file or a
// server schema, holding the score records a case needs; the five columns of the statement and its
// computed total read from the grid, and every box counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace {

using testing::ElementsAre;
using testsupport::Boxes;

constexpr const char* kSample = "STUDENTS1";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class StartTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    StartTest() : ProgramOnBoth("start") {}
    // The sample database, its score table holding `sql`'s records when given.
    void WithScores(const std::string& sql) {
        samples_ = {kSample};
        sql_ = sql;
    }
    // The samples made as asked, then the window started as start's main does.
    void Start() { StartOn(samples_, sql_); }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }

    std::vector<std::string> samples_;
    std::string sql_;
};

TEST_P(StartTest, TheWindowIsTheDefinedOne) {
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

TEST_P(StartTest, EachRecordShowsItsThreeScoresAndTheirTotal) {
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

TEST_P(StartTest, FieldsBeyondTheFourNamedAreNotShown) {
    // The server has no TEXT(n); VARCHAR(n) is the same text column there.
    WithScores(std::string("ALTER TABLE 成绩单 ADD COLUMN 备注 ") +
               (OnServer() ? "VARCHAR(20)" : "TEXT(20)") + "; UPDATE 成绩单 SET 备注 = '好'");
    Start();
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学", "总分"));
    EXPECT_EQ(gridtest::RowText(Grid(), 0), "张三|80|90|70|240");
}

TEST_P(StartTest, AnEmptyScoreTableShowsTheFiveTitlesAndNoRows) {
    WithScores("DELETE FROM 成绩单");
    Start();
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学", "总分"));
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_TRUE(Boxes().Shown().empty());
}

// A database, table or field missing: the failing components show their boxes, in order, and the
// grid stays empty.
class StartMissingTest : public StartTest {
protected:
    void Expect(bool sample, const std::string& sql, const std::vector<std::string>& named) {
        StartOn(sample ? std::vector<std::string>{kSample} : std::vector<std::string>{}, sql);
        ASSERT_EQ(Boxes().Shown().size(), named.size());
        for (size_t i = 0; i < named.size(); ++i) {
            EXPECT_EQ(Boxes().Shown()[i].icon, forms::BoxIcon::Error);
            EXPECT_EQ(Boxes().Shown()[i].title, "start");
            EXPECT_THAT(Boxes().Shown()[i].text, testing::HasSubstr(named[i]));
        }
        EXPECT_TRUE(form_->Visible());
        EXPECT_FALSE(form_->ADOQuery1->Active());
        EXPECT_EQ(Grid().ColumnCount(), 0);
        EXPECT_EQ(Grid().VisibleRowCount(), 0);
    }
};

TEST_P(StartMissingTest, WithoutTheDatabaseBothComponentsShowTheirBoxes) {
    Expect(false, "", {"STUDENTS1.mdb", "STUDENTS1.mdb"});
}

TEST_P(StartMissingTest, WithoutTheScoreTableTheQueryShowsItsBox) {
    Expect(true, "DROP VIEW 语文大于60; DROP TABLE 成绩单", {"成绩单"});
}

TEST_P(StartMissingTest, WithoutTheMathsScoreTheQueryShowsItsBox) {
    // The server has no TEXT(n); VARCHAR(n) is the same text column there.
    const std::string text = OnServer() ? "VARCHAR(10)" : "TEXT(10)";
    Expect(true,
           "DROP VIEW 语文大于60; DROP TABLE 成绩单; CREATE TABLE 成绩单 (姓名 " + text +
               ", 语文 SMALLINT, 英语 SMALLINT)",
           {"数学"});
}

DBSUITE_ON_BOTH_STORES(StartTest);
DBSUITE_ON_BOTH_STORES(StartMissingTest);

}  // namespace
