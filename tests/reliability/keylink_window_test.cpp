// keylink, the linked tables program, when the managers' table lacks the field that MasterFields
// names (and the lookup box's KeyField): the detail cannot follow the master, so its opening
// fails with the class library's data-set error naming the field, shown in the error box; the
// employee grid stays empty and the file is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "form.h"
#include "forms/application.h"
#include "tests/reliability/files.h"
#include "tests/reliability/program_window.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

constexpr const char* kDept = "DEPT.mdb";

using KeylinkWindow = reliability::ProgramWindow<TForm1>;

TEST_F(KeylinkWindow, AMasterFieldTheManagersLackFailsTheEmployeesOpening) {
    reliability::CopySample(kDept);
    providertest::Exec(kDept, "ALTER TABLE 主管名单 RENAME COLUMN 部门代码 TO 代码");
    const std::string bytes = providertest::ReadBytes(kDept);
    ASSERT_TRUE(Start());
    TForm1* form = form_;
    // The lookup box, whose key field it also is, reports it first: it comes first in the window.
    EXPECT_EQ(testsupport::Boxes().Shown(),
              (std::vector<forms::BoxRequest>{
                  testsupport::ErrorBox("DBLookupComboBox1: Field '部门代码' not found"),
                  testsupport::ErrorBox("ADOTable2: Field '部门代码' not found")}));
    EXPECT_TRUE(form->ADOTable1->Active());
    EXPECT_FALSE(form->ADOTable2->Active());
    EXPECT_EQ(form->DBGrid1->VisibleRowCount(), 0);
    EXPECT_EQ(providertest::ReadBytes(kDept), bytes);
}

}  // namespace
