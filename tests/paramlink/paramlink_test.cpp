// paramlink as the user meets it: the real window from its real definition over the sample DEPT, a
// copy of the file or a server schema (managers B01 王建国, C01 李明华, C02 张志强, C03 陈晓东
// without employees, D01 刘德明, D02 赵文静, D03 孙立新, D01 周海涛), the manager grid moved and
// edited with the mouse and the keys, every run of the employee statement counted on its way to the
// provider, both grids read back as drawn and the store read with SQLite or libpq.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

constexpr const char* kDept = "DEPT";
constexpr const char* kEmployees = "员工名单";  // in the employee statement only

// Every test runs over the file and over a server schema (tests/testcore/on_both.h), but for those
// of the fixtures marked "File only".
class ParamLink : public testsupport::ProgramOnBoth<TForm1> {
protected:
    // With `withSample` false there is no database at all.
    explicit ParamLink(bool withSample = true)
        : ProgramOnBoth("paramlink"), withSample_(withSample) {}

    // The sample made, changed by `sql` when given, then the window started as paramlink's main
    // does.
    void Start(const std::string& sql = "") {
        StartOn(withSample_ ? std::vector<std::string>{kDept} : std::vector<std::string>{}, sql);
        ASSERT_NE(form_, nullptr);
        managers = form_->DBGrid1;
        employees = form_->DBGrid2;
    }

    Names Employees() const { return linktest::GridColumn(*employees, "姓名"); }
    std::string Manager() const { return form_->ADOQuery1->FieldByName("主管姓名")->AsString(); }
    // The code the employee statement ran with last.
    std::string LastCode() const {
        for (auto run = log.Runs().rbegin(); run != log.Runs().rend(); ++run) {
            if (run->statement.find(kEmployees) == std::string::npos) {
                continue;
            }
            if (run->params.size() != 1) {
                return "(" + std::to_string(run->params.size()) + " values)";
            }
            return run->params[0].IsNull() ? "null" : run->params[0].AsString();
        }
        return "(not run)";
    }
    int Runs() const { return log.Count(kEmployees); }
    // The codes of the employee statement's runs after the first `runs` of them.
    Names CodesSince(int runs) const {
        Names codes;
        int seen = 0;
        for (const linktest::StatementLog::Run& run : log.Runs()) {
            if (run.statement.find(kEmployees) == std::string::npos) {
                continue;
            }
            if (seen++ < runs) {
                continue;
            }
            codes.push_back(run.params.size() != 1   ? "?"
                            : run.params[0].IsNull() ? "null"
                                                     : run.params[0].AsString());
        }
        return codes;
    }
    void PressOn(forms::TDBGrid* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        testsupport::PressKey(grid->KeyTarget(), key, modifiers);
    }

    // The employees shown, sorted: the statement has no ORDER BY, so the server
    // gives a row changed since it was added after the others (README.md, "Where a server differs
    // from a file").
    Names SortedEmployees() const {
        Names shown = Employees();
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    Names Title(const std::string& name) {
        return Db().Rows(kDept, "SELECT 职称 FROM 员工名单 WHERE 姓名 = '" + name + "'");
    }

    linktest::StatementLog log;  // made with the store, before the window
    forms::TDBGrid* managers = nullptr;
    forms::TDBGrid* employees = nullptr;

private:
    bool withSample_;
};

TEST_P(ParamLink, TheWindowIsAsDefined) {
    Start();
    EXPECT_EQ(form_->Caption(), "paramlink");
    EXPECT_EQ(form_->ClientWidth(), 595);
    EXPECT_EQ(form_->ClientHeight(), 185);
    EXPECT_FALSE(form_->AutoScroll());
    struct Place {
        forms::TControl* control;
        int left, top, width, height;
    } places[] = {{form_->DBGrid1, 16, 56, 241, 120}, {form_->DBGrid2, 272, 56, 320, 120}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->Name());
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
    EXPECT_EQ(managers->DataSource(), form_->DataSource1);
    EXPECT_EQ(employees->DataSource(), form_->DataSource2);
    EXPECT_EQ(form_->ADOQuery1->SQL().Text(), "Select * FROM 主管名单\r\n");
    EXPECT_EQ(form_->ADOQuery1->Parameters().Count(), 0);
    EXPECT_EQ(form_->ADOQuery2->SQL().Text(),
              "Select * FROM  员工名单 Where 部门代号 = :部门代码\r\n");
    EXPECT_EQ(form_->ADOQuery2->DataSource(), form_->DataSource1);
    ASSERT_EQ(form_->ADOQuery2->Parameters().Count(), 1);
    const db::TParameter& p = form_->ADOQuery2->Parameters()[0];
    EXPECT_EQ(p.Name, "部门代码");
    EXPECT_EQ(p.Attributes, (Names{"paNullable"}));
    EXPECT_EQ(p.NumericScale, 255);
    EXPECT_EQ(p.Precision, 255);
    EXPECT_EQ(p.Direction, "pdInput");
    // Bound to the master field: its value is the first manager's code now.
    EXPECT_EQ(p.Value.AsString(), "B01");
    EXPECT_EQ(linktest::GridColumn(*managers, "主管姓名"),
              Names(kManagers.begin(), kManagers.begin() + managers->VisibleRowCount()));
    EXPECT_GE(managers->VisibleRowCount(), 4);
    EXPECT_EQ(form_->ActiveControl(), managers);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(ParamLink, AtStartTheDetailShowsTheFirstManagersDepartmentNotTheStoredValue) {
    Start("DELETE FROM 主管名单 WHERE 部门代码 = 'B01'");
    EXPECT_EQ(Manager(), "李明华");
    EXPECT_EQ(Employees(), kC01);
    EXPECT_EQ(LastCode(), "C01");
    EXPECT_EQ(Runs(), 1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(ParamLink, EveryMoveOfTheMasterRunsTheStatementAgainFromItsFirstRecord) {
    Start();
    ASSERT_EQ(Employees(), kB01);
    ASSERT_EQ(Runs(), 1);
    struct Step {
        const char* manager;
        Names shown;
    } steps[] = {
        {"李明华", kC01},
        {"张志强", kC02},
        {"陈晓东", {}},
        {"刘德明", kD01},
    };
    int runs = Runs();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.manager);
        // The employee grid away from its first record.
        if (employees->VisibleRowCount() > 1) {
            PressOn(employees, Qt::Key_Down);
            ASSERT_EQ(employees->CurrentRow(), 1);
        }
        PressOn(managers, Qt::Key_Down);
        EXPECT_EQ(Manager(), s.manager);
        EXPECT_EQ(Runs(), ++runs);
        EXPECT_EQ(Employees(), s.shown);
        EXPECT_EQ(employees->CurrentRow(), s.shown.empty() ? -1 : 0);
    }

    // Another manager of the same code: run again all the same, the grid at its first record.
    PressOn(employees, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(form_->ADOQuery2->FieldByName("姓名")->AsString(), "宋涛");
    PressOn(managers, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Manager(), "周海涛");
    EXPECT_EQ(Runs(), runs + 1);
    EXPECT_EQ(LastCode(), "D01");
    EXPECT_EQ(Employees(), kD01);
    EXPECT_EQ(form_->ADOQuery2->FieldByName("姓名")->AsString(), "罗斌");

    // A click on another manager's row: the same.
    PressOn(managers, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Employees(), kB01);
    linktest::ClickCell(*employees, 1, "姓名");
    linktest::ClickCell(*managers, 2, "主管姓名");
    EXPECT_EQ(Manager(), "张志强");
    EXPECT_EQ(LastCode(), "C02");
    EXPECT_EQ(Employees(), kC02);
    EXPECT_EQ(employees->CurrentRow(), 0);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(ParamLink, AChangedCodeRunsTheStatementBeforeTheManagerIsSavedAndAgainWhenItIs) {
    Start();
    linktest::ClickCell(*managers, 0, "部门代码");
    testsupport::TypeText(managers->KeyTarget(), "C02");
    EXPECT_EQ(Employees(), kB01);  // still in the cell only
    const int before = Runs();
    PressOn(managers, Qt::Key_Tab);  // leaves the cell: the field takes the text
    EXPECT_EQ(CodesSince(before), (Names{"C02"}));
    EXPECT_EQ(Employees(), kC02);
    EXPECT_EQ(form_->ADOQuery1->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Db().Rows(kDept, "SELECT 部门代码 FROM 主管名单 WHERE 主管姓名 = '王建国'"),
              (Names{"B01"}));

    // Moving to the next manager saves the record first: a run for the saved record, then one
    // for the next manager.
    PressOn(managers, Qt::Key_Down);
    EXPECT_EQ(form_->ADOQuery1->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Db().Rows(kDept, "SELECT 部门代码 FROM 主管名单 WHERE 主管姓名 = '王建国'"),
              (Names{"C02"}));
    EXPECT_EQ(CodesSince(before), (Names{"C02", "C02", "C01"}));
    EXPECT_EQ(Manager(), "李明华");
    EXPECT_EQ(Employees(), kC01);
    PressOn(managers, Qt::Key_Up);
    EXPECT_EQ(Employees(), kC02);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(ParamLink, AnEmployeeEditedAndNotSavedIsSavedWhenTheManagerChanges) {
    Start();
    linktest::ClickCell(*employees, 0, "职称");
    testsupport::TypeText(employees->KeyTarget(), "主任");
    PressOn(employees, Qt::Key_Return);
    ASSERT_EQ(form_->ADOQuery2->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Title("高红"), (Names{"文员"}));
    // The manager moves while the employee grid keeps the focus.
    form_->ADOQuery1->Next();
    EXPECT_EQ(form_->ADOQuery2->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Title("高红"), (Names{"主任"}));
    EXPECT_EQ(Employees(), kC01);

    // The same through the mouse: typed into a cell, then a click on another manager.
    linktest::ClickCell(*employees, 1, "职称");
    testsupport::TypeText(employees->KeyTarget(), "组长");
    linktest::ClickCell(*managers, 2, "主管姓名");
    EXPECT_EQ(Manager(), "张志强");
    EXPECT_EQ(Title("吴丹"), (Names{"组长"}));
    EXPECT_EQ(Employees(), kC02);

    // Another user's change shows at the next move of the master.
    Db().Exec(kDept, "UPDATE 员工名单 SET 部门代号 = 'C02' WHERE 姓名 = '郑凯'");
    linktest::ClickCell(*managers, 1, "主管姓名");
    EXPECT_EQ(SortedEmployees(), (Names{"吴丹", "徐明"}));
    linktest::ClickCell(*managers, 2, "主管姓名");
    EXPECT_EQ(SortedEmployees(), (Names{"何军", "郑凯", "马丽"}));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(ParamLink, InsertingAnEmployeeIsRefused) {
    Start();
    linktest::ClickCell(*employees, 1, "姓名");
    PressOn(employees, Qt::Key_Insert);
    EXPECT_EQ(Boxes().Texts(), (Names{"ADOQuery2: Field '部门代码' not found."}));
    EXPECT_EQ(form_->ADOQuery2->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(employees->CurrentRow(), 1);
    EXPECT_EQ(form_->ADOQuery2->FieldByName("姓名")->AsString(), "林小平");
    EXPECT_EQ(Employees(), kB01);
    EXPECT_EQ(Db().Rows(kDept, "SELECT count(*) FROM 员工名单"), (Names{"14"}));
}

TEST_P(ParamLink, AnEmptyManagerTableBindsNullAndShowsNoEmployees) {
    Start("DELETE FROM 主管名单");
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_EQ(LastCode(), "null");
    EXPECT_TRUE(form_->ADOQuery2->Active());
    EXPECT_EQ(employees->VisibleRowCount(), 0);
}

TEST_P(ParamLink, ARunThatFailsIsShownAndClosesTheEmployees) {
    Start();
    ASSERT_EQ(Employees(), kB01);
    Db().Exec(kDept, "DROP TABLE 员工名单");
    PressOn(managers, Qt::Key_Down);
    EXPECT_EQ(Boxes().Texts(), (Names{"Cannot find the table or query '员工名单' in 'DEPT.mdb'"}));
    EXPECT_EQ(Manager(), "李明华");
    EXPECT_FALSE(form_->ADOQuery2->Active());
    EXPECT_EQ(employees->VisibleRowCount(), 0);
    EXPECT_EQ(employees->ColumnCount(), 0);
    // Closed now: moving on runs nothing and shows nothing more.
    const int runs = Runs();
    PressOn(managers, Qt::Key_Down);
    EXPECT_EQ(Runs(), runs);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
}

TEST_P(ParamLink, WithoutTheManagersTheStoredValueIsUsed) {
    Start("DROP TABLE 主管名单");
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Texts(), (Names{"Cannot find the table or query '主管名单' in 'DEPT.mdb'"}));
    EXPECT_FALSE(form_->ADOQuery1->Active());
    EXPECT_EQ(managers->ColumnCount(), 0);
    EXPECT_EQ(LastCode(), "B01");
    EXPECT_EQ(Employees(), kB01);
    PressOn(managers, Qt::Key_Down);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(Employees(), kB01);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
}

// The employee statement fails at start: its one box, and the managers browsed alone, running
// nothing more.
class ParamLinkWithoutTheEmployees : public ParamLink {
protected:
    void Expect(const std::string& change, const std::string& error) {
        Start(change);
        EXPECT_EQ(Boxes().Texts(), (Names{error}));
        EXPECT_FALSE(form_->ADOQuery2->Active());
        EXPECT_EQ(employees->ColumnCount(), 0);
        const int runs = Runs();
        linktest::ClickCell(*managers, 0, "主管姓名");
        PressOn(managers, Qt::Key_Down);
        PressOn(managers, Qt::Key_Down);
        EXPECT_EQ(Manager(), "张志强");
        EXPECT_EQ(managers->CurrentRow(), 2);
        EXPECT_EQ(Runs(), runs);
        EXPECT_EQ(employees->VisibleRowCount(), 0);
        EXPECT_EQ(Boxes().Shown().size(), 1u);
    }
};

TEST_P(ParamLinkWithoutTheEmployees, TheirTableMissing) {
    Expect("DROP TABLE 员工名单", "Cannot find the table or query '员工名单' in 'DEPT.mdb'");
}

// File only: the server's provider names a missing column in the server's words, `column
// "部门代号" does not exist.`, where the file's says `no such column: 部门代号.`.
class ParamLinkWithoutTheEmployeesOnTheFile : public ParamLinkWithoutTheEmployees {};

TEST_P(ParamLinkWithoutTheEmployeesOnTheFile, TheirCodeColumnMissing) {
    Expect("ALTER TABLE 员工名单 RENAME COLUMN 部门代号 TO 部门", "no such column: 部门代号.");
}

// File only: the provider's message names the missing file's full path.
class ParamLinkWithoutFile : public ParamLink {
protected:
    ParamLinkWithoutFile() : ParamLink(false) {}
};

TEST_P(ParamLinkWithoutFile, ThreeBoxesAndBothGridsEmpty) {
    Start();
    // Connection1, then ADOQuery1 and ADOQuery2, each trying the connection again. The text ends
    // in a quote, which sorts below ".": no full stop is added.
    const std::string missing =
        "Could not find file '" + (std::filesystem::current_path() / "DEPT.mdb").string() + "'";
    EXPECT_EQ(Boxes().Texts(), (Names{missing, missing, missing}));
    const forms::BoxRequest error = testsupport::ErrorBox(missing);
    EXPECT_EQ(Boxes().Shown(), (std::vector<forms::BoxRequest>{error, error, error}));
    EXPECT_EQ(managers->ColumnCount(), 0);
    EXPECT_EQ(employees->ColumnCount(), 0);
    EXPECT_EQ(employees->VisibleRowCount(), 0);
    EXPECT_EQ(Runs(), 0);
}

DBSUITE_ON_BOTH_STORES(ParamLink);
DBSUITE_ON_BOTH_STORES(ParamLinkWithoutTheEmployees);
INSTANTIATE_TEST_SUITE_P(, ParamLinkWithoutTheEmployeesOnTheFile,
                         ::testing::Values(testcore::Store::File), testcore::StoreTestName);
INSTANTIATE_TEST_SUITE_P(, ParamLinkWithoutFile, ::testing::Values(testcore::Store::File),
                         testcore::StoreTestName);

}  // namespace
