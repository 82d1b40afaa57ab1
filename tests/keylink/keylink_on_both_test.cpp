// keylink over each store: the sample DEPT made as a file or as a server schema, the manager
// picked in the lookup box with real keys, the employee grid following the manager's code, and an
// employee added in the grid read back from the store.
#include <gtest/gtest.h>

#include <chrono>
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
using linktest::kManagers;
using linktest::Names;
using testsupport::Boxes;

// Drives the program's window with mouse and keys: a pick in the lookup box moves the manager
// table, and the employee grid follows through its link to it. Start must run first in each test,
// because it opens the window and sets the box and grid pointers the helpers use. The insertion
// test goes on to query the store directly, so it does not depend on what the grid shows.
class KeyLinkOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    KeyLinkOnBoth() : ProgramOnBoth("keylink") {}

    void Start() {
        StartOn({"DEPT"});
        ASSERT_NE(form_, nullptr);
        box = form_->DBLookupComboBox1;
        grid = form_->DBGrid1;
        // The box takes its time from the test's `now`, not from the real clock.
        box->SetClock([this] { return now; });
    }
    Names Employees() const { return linktest::GridColumn(*grid, "姓名"); }
    std::string Manager() const { return form_->ADOTable1->FieldByName("主管姓名")->AsString(); }
    void Press(Qt::Key key) { testsupport::PressKey(box->Widget(), key); }
    // Home goes to the first row, so `index` counts Down presses: 2 means the third manager.
    void Pick(int index) {
        linktest::ClickBox(*box);
        ASSERT_TRUE(box->ListVisible());
        Press(Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            Press(Qt::Key_Down);
        }
        // The master already follows the highlighted row before Enter accepts it.
        ASSERT_EQ(Manager(), kManagers[static_cast<size_t>(index)]);
        Press(Qt::Key_Return);
        ASSERT_FALSE(box->ListVisible());
    }

    forms::TDBLookupComboBox* box = nullptr;
    forms::TDBGrid* grid = nullptr;
    std::chrono::milliseconds now{5'000'000};
};

TEST_P(KeyLinkOnBoth, EachPickShowsItsManagerAndTheDepartmentsEmployees) {
    // Indexes 4 and 7 share the code D01. The box finds its row by code, so picking 7 also ends on
    // the first manager with it.
    struct Case {
        int index;
        const char* shown;
        Names employees;
    } cases[] = {
        {1, "李明华", kC01}, {2, "张志强", kC02}, {3, "陈晓东", {}},
        {4, "刘德明", kD01}, {7, "刘德明", kD01}, {0, "王建国", kB01},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(kManagers[static_cast<size_t>(c.index)]);
        Pick(c.index);
        EXPECT_EQ(box->Text(), c.shown);
        EXPECT_EQ(Manager(), c.shown);
        EXPECT_EQ(Employees(), c.employees);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(KeyLinkOnBoth, AnEmployeeInsertedStartsWithTheManagersCodeAndReachesTheStore) {
    Start();
    Pick(2);  // 张志强, C02
    linktest::ClickCell(*grid, 0, "姓名");
    testsupport::PressKey(grid->KeyTarget(), Qt::Key_Insert);
    ASSERT_EQ(form_->ADOTable2->State(), db::TDataSetState::dsInsert);
    testsupport::TypeText(grid->KeyTarget(), "新人");
    // Enter and then Down leave the new row posted, as the return to dsBrowse shows.
    testsupport::PressKey(grid->KeyTarget(), Qt::Key_Return);
    testsupport::PressKey(grid->KeyTarget(), Qt::Key_Down);
    EXPECT_EQ(form_->ADOTable2->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Db().Rows("DEPT", "SELECT 部门代号 FROM 员工名单 WHERE 姓名 = '新人'"),
              (Names{"C02"}));
    // Going to another department and back reloads the grid; the new employee stays above the row
    // where it was inserted.
    Pick(1);
    Pick(2);
    EXPECT_EQ(Employees(), (Names{"新人", "马丽", "何军"}));
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(KeyLinkOnBoth);

}  // namespace
