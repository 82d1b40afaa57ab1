// subquery as the user meets it: the real window over the sample LEAVE, a copy of the file or a
// server schema, holding the employees and leave records a case needs; the employees the statement
// selects read from the grid, and every box counted.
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

constexpr const char* kSample = "LEAVE";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class SubqueryTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    SubqueryTest() : ProgramOnBoth("subquery") {}
    // The sample database will be changed by `sql` when given.
    void WithLeave(const std::string& sql) {
        samples_ = {kSample};
        sql_ = sql;
    }
    // Exactly these employees and leave records.
    void WithRecords(const std::string& employees, const std::string& leaves) {
        WithLeave("DELETE FROM 员工名单; DELETE FROM 休假记录; INSERT INTO 员工名单 VALUES " +
                  employees + "; INSERT INTO 休假记录 VALUES " + leaves);
    }
    // The samples made as asked, then the window started as subquery's main does.
    void Start() { StartOn(samples_, sql_); }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }

    std::vector<std::string> samples_;
    std::string sql_;
};

TEST_P(SubqueryTest, TheWindowIsTheDefinedOne) {
    WithLeave("");
    Start();
    EXPECT_EQ(form_->Caption(), "subquery");
    EXPECT_EQ(form_->Width(), 390);
    EXPECT_EQ(form_->Height(), 139);
    EXPECT_EQ(Grid().Top(), 8);
    EXPECT_EQ(
        form_->ADOQuery1->SQL().Text(),
        "Select  *  From  员工名单 where 姓名 In (Select 姓名 From 休假记录 Where 天数>3)\r\n");
    EXPECT_EQ(form_->ADOQuery1->Connection(), form_->Connection1);
    EXPECT_TRUE(Grid().Focused());
}

TEST_P(SubqueryTest, ListsTheEmployeesWithALeaveOfMoreThanThreeDays) {
    WithRecords(
        "('张伟', '销售部', '经理'), ('王芳', '财务部', '会计'), ('李娜', '研发部', '工程师'), "
        "('刘强', '研发部', '技术员'), ('陈静', '人事部', '专员'), (NULL, '后勤部', '司机'), "
        "('赵敏', '财务部', '出纳'), ('刘强', '销售部', '销售代表')",
        // 张伟 three long leaves; 王芳 exactly 3; 李娜 exactly 4; 刘强 one for both
        // employees of that name; 陈静 no number of days; 赵敏 short ones; a long leave
        // without a name.
        "('张伟', 5, NULL), ('张伟', 4, NULL), ('张伟', 7, NULL), ('王芳', 3, NULL), "
        "('李娜', 4, NULL), ('刘强', 6, NULL), ('陈静', NULL, NULL), ('赵敏', 2, NULL), "
        "('赵敏', 3, NULL), (NULL, 9, NULL)");
    Start();
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "部门", "职称"));
    EXPECT_THAT(gridtest::AllRecords(Grid()),
                ElementsAre("张伟|销售部|经理", "李娜|研发部|工程师", "刘强|研发部|技术员",
                            "刘强|销售部|销售代表"));
}

TEST_P(SubqueryTest, WithoutALongLeaveTheGridShowsTheTitlesAndNoRows) {
    WithRecords("('张伟', '销售部', '经理'), ('王芳', '财务部', '会计')",
                "('张伟', 3, NULL), ('王芳', NULL, NULL), ('王芳', 1, NULL)");
    Start();
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "部门", "职称"));
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_EQ(Grid().CurrentRow(), -1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(SubqueryTest, TheSampleListsItsLongLeaveTakersFromTheFirst) {
    WithLeave("");
    Start();
    const std::vector<std::string> expected =
        Db().Rows(kSample,
                  "SELECT 姓名, 部门, 职称 FROM 员工名单 WHERE 姓名 IN "
                  "(SELECT 姓名 FROM 休假记录 WHERE 天数 > 3) ORDER BY " +
                      Db().AddedOrder());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(gridtest::RowText(Grid(), 0), expected.front());
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(gridtest::AllRecords(Grid()), expected);
}

// A database, table or column missing: the failing components show their boxes, in order, and the
// grid stays empty.
class SubqueryMissingTest : public SubqueryTest {
protected:
    void Expect(bool sample, const std::string& sql, const std::vector<std::string>& named) {
        StartOn(sample ? std::vector<std::string>{kSample} : std::vector<std::string>{}, sql);
        ASSERT_EQ(Boxes().Shown().size(), named.size());
        for (size_t i = 0; i < named.size(); ++i) {
            EXPECT_EQ(Boxes().Shown()[i].icon, forms::BoxIcon::Error);
            EXPECT_EQ(Boxes().Shown()[i].title, "subquery");
            EXPECT_THAT(Boxes().Shown()[i].text, testing::HasSubstr(named[i]));
        }
        EXPECT_TRUE(form_->Visible());
        EXPECT_FALSE(form_->ADOQuery1->Active());
        EXPECT_EQ(Grid().ColumnCount(), 0);
    }
};

TEST_P(SubqueryMissingTest, WithoutTheDatabaseBothComponentsShowTheirBoxes) {
    Expect(false, "", {"LEAVE.mdb", "LEAVE.mdb"});
}

TEST_P(SubqueryMissingTest, WithoutTheEmployeesTheQueryShowsItsBox) {
    Expect(true, "DROP TABLE 员工名单", {"员工名单"});
}

TEST_P(SubqueryMissingTest, WithoutTheLeaveRecordsTheQueryShowsItsBox) {
    Expect(true, "DROP TABLE 休假记录", {"休假记录"});
}

TEST_P(SubqueryMissingTest, WithoutTheDaysTheQueryShowsItsBox) {
    // The server has no TEXT(n) nor DATETIME; VARCHAR(n) and TIMESTAMP are the same columns there.
    const std::string columns =
        OnServer() ? "姓名 VARCHAR(10), 日期 TIMESTAMP" : "姓名 TEXT(10), 日期 DATETIME";
    Expect(true, "DROP TABLE 休假记录; CREATE TABLE 休假记录 (" + columns + ")", {"天数"});
}

DBSUITE_ON_BOTH_STORES(SubqueryTest);
DBSUITE_ON_BOTH_STORES(SubqueryMissingTest);

}  // namespace
