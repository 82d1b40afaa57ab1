// deptpick, the parameterised department query, on a database that fails it: missing at start,
// the window opens with the query closed and the grid empty; when re-running the query in the
// handler fails (the employees' table renamed by another program, the file shut by another
// program's exclusive lock), the provider's message is shown, the query stays closed and the grid
// blank, the parameter keeps the new text, and the next change of the text tries again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "form.h"
#include "forms/application.h"
#include "tests/querylist/window_driver.h"
#include "tests/reliability/files.h"
#include "tests/reliability/program_window.h"
#include "tests/reliability/refusal_causes.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using testsupport::Boxes;
using testsupport::ErrorBox;

constexpr const char* kDept = "DEPT.mdb";

class DeptpickWindow : public reliability::ProgramWindow<TForm1> {
protected:
    void ExpectBlank(const std::string& when) {
        EXPECT_FALSE(form_->ADOQuery1->Active()) << when;
        EXPECT_EQ(form_->DBGrid1->ColumnCount(), 0) << when;
        EXPECT_EQ(form_->DBGrid1->VisibleRowCount(), 0) << when;
    }
};

TEST_F(DeptpickWindow, WithoutTheDatabaseTheWindowOpensBlankAndEachPickReportsIt) {
    const std::string missing =
        "Could not find file '" + (std::filesystem::current_path() / kDept).string() + "'";
    ASSERT_TRUE(Start());
    // The connection fails, then the query, trying the connection again.
    EXPECT_EQ(Boxes().Shown(),
              (std::vector<forms::BoxRequest>{ErrorBox(missing), ErrorBox(missing)}));
    ExpectBlank("at start");
    programtest::ClickItem(*form_->ComboBox1, 1);
    EXPECT_EQ(Boxes().Shown().size(), 3u);
    EXPECT_EQ(Boxes().Shown().back(), ErrorBox(missing));
    ExpectBlank("after a pick");
    EXPECT_FALSE(std::filesystem::exists(kDept));
}

TEST_F(DeptpickWindow, WithoutTheEmployeesTheWindowOpensBlank) {
    reliability::CopySample(kDept);
    providertest::Exec(kDept, "DROP TABLE 员工名单");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(
                                   "Cannot find the table or query '员工名单' in 'DEPT.mdb'")});
    ExpectBlank("at start");
    EXPECT_TRUE(form_->Connection1->Connected());
}

class DeptpickFailedRerun : public DeptpickWindow,
                            public testing::WithParamInterface<reliability::Cause> {};

TEST_P(DeptpickFailedRerun, ShowsTheProvidersMessageAndTheNextChangeTriesAgain) {
    reliability::CopySample(kDept);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Boxes().Shown().empty());
    ASSERT_TRUE(form_->ADOQuery1->Active());
    auto held = GetParam().start();
    programtest::ClickItem(*form_->ComboBox1, 1);
    ASSERT_EQ(form_->ComboBox1->Text(), "C01");
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(GetParam().message)});
    ExpectBlank("after the failed run");
    EXPECT_EQ(form_->ADOQuery1->Parameters()[0].Value, base::Variant("C01"));
    held.reset();

    programtest::ClickItem(*form_->ComboBox1, 6);
    ASSERT_EQ(form_->ComboBox1->Text(), "D03");
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_TRUE(form_->ADOQuery1->Active());
    EXPECT_EQ(programtest::ShownColumn(*form_->DBGrid1, 1),
              std::vector<std::string>(
                  std::stoul(providertest::QueryOne(
                      kDept, "SELECT count(*) FROM 员工名单 WHERE 部门代号 = 'D03'")),
                  "D03"));
}

// Another program renames the employees' table while the window is open, and renames it back.
std::shared_ptr<void> TableRenamedAway() {
    providertest::Exec(kDept, "ALTER TABLE 员工名单 RENAME TO 旧员工名单");
    return std::shared_ptr<void>(nullptr, [](void*) {
        providertest::Exec(kDept, "ALTER TABLE 旧员工名单 RENAME TO 员工名单");
    });
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DeptpickFailedRerun,
    testing::Values(reliability::Cause{"TableRenamedByAnotherProgram",
                                       "Cannot find the table or query '员工名单' in 'DEPT.mdb'",
                                       TableRenamedAway, true},
                    reliability::ShutOutByAnotherProgram(kDept)),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
