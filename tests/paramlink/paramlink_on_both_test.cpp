// paramlink over each store: the sample DEPT made as a file or as a server schema, the manager grid
// moved with real keys and clicks, the employee statement run again with each manager's code, and
// an employee's edit saved by the manager's move read back from the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form.h"
#include "tests/dblookup/link_testing.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace {

using linktest::kB01;
using linktest::kC01;
using linktest::kC02;
using linktest::kD01;
using linktest::Names;
using testsupport::Boxes;

class ParamLinkOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    ParamLinkOnBoth() : ProgramOnBoth("paramlink") {}

    void Start() {
        StartOn({"DEPT"});
        ASSERT_NE(form_, nullptr);
        managers = form_->DBGrid1;
        employees = form_->DBGrid2;
    }
    Names Employees() const { return linktest::GridColumn(*employees, "姓名"); }
    std::string Manager() const { return form_->ADOQuery1->FieldByName("主管姓名")->AsString(); }
    void PressOn(forms::TDBGrid* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        testsupport::PressKey(grid->KeyTarget(), key, modifiers);
    }
    Names Title(const std::string& name) {
        return Db().Rows("DEPT", "SELECT 职称 FROM 员工名单 WHERE 姓名 = '" + name + "'");
    }

    forms::TDBGrid* managers = nullptr;
    forms::TDBGrid* employees = nullptr;
};

TEST_P(ParamLinkOnBoth, EveryMoveOfTheMasterShowsItsDepartmentsEmployees) {
    Start();
    ASSERT_EQ(Employees(), kB01);
    struct Step {
        const char* manager;
        Names shown;
    } steps[] = {
        {"李明华", kC01},
        {"张志强", kC02},
        {"陈晓东", {}},
        {"刘德明", kD01},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.manager);
        PressOn(managers, Qt::Key_Down);
        EXPECT_EQ(Manager(), s.manager);
        EXPECT_EQ(Employees(), s.shown);
        EXPECT_EQ(employees->CurrentRow(), s.shown.empty() ? -1 : 0);
    }
    PressOn(managers, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Manager(), "周海涛");
    EXPECT_EQ(Employees(), kD01);
    PressOn(managers, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Employees(), kB01);
    linktest::ClickCell(*managers, 2, "主管姓名");
    EXPECT_EQ(Manager(), "张志强");
    EXPECT_EQ(Employees(), kC02);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(ParamLinkOnBoth, AnEmployeeEditedAndNotSavedIsSavedWhenTheManagerChanges) {
    Start();
    linktest::ClickCell(*employees, 0, "职称");
    testsupport::TypeText(employees->KeyTarget(), "主任");
    PressOn(employees, Qt::Key_Return);
    ASSERT_EQ(form_->ADOQuery2->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Title("高红"), (Names{"文员"}));
    linktest::ClickCell(*managers, 1, "主管姓名");
    EXPECT_EQ(Manager(), "李明华");
    EXPECT_EQ(form_->ADOQuery2->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Title("高红"), (Names{"主任"}));
    EXPECT_EQ(Employees(), kC01);
    // Another user's change shows at the next move of the master.
    Db().Exec("DEPT", "UPDATE 员工名单 SET 部门代号 = 'C02' WHERE 姓名 = '郑凯'");
    linktest::ClickCell(*managers, 2, "主管姓名");
    // The statement has no ORDER BY: the file gives its rows in the order they were added, the
    // server a row changed since after the others. Which employees show is the same.
    Names shown = Employees();
    std::sort(shown.begin(), shown.end());
    Names expected{"郑凯", "马丽", "何军"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(ParamLinkOnBoth);

}  // namespace
