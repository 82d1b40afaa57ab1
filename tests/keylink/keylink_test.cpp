// keylink as the user meets it: the real window from its real definition over the sample DEPT, a
// copy of the file or a server schema (managers B01 王建国, C01 李明华, C02 张志强, C03 陈晓东
// without employees, D01 刘德明, D02 赵文静, D03 孙立新, D01 周海涛 sharing 刘德明's code), the
// lookup box picked with the mouse, the keys and by typing, the employee grid read back as drawn,
// and the store read with SQLite or libpq.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ado/recordset.h"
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
using linktest::kManagers;  // the box's list
using linktest::Names;
using std::chrono::milliseconds;
using testsupport::Boxes;

constexpr const char* kDept = "DEPT";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h), but for those
// of the fixture marked "File only".
class KeyLink : public testsupport::ProgramOnBoth<TForm1> {
protected:
    // With `withSample` false there is no database at all.
    explicit KeyLink(bool withSample = true) : ProgramOnBoth("keylink"), withSample_(withSample) {}

    // The sample made, changed by `sql` when given, then the window started as keylink's main does.
    void Start(const std::string& sql = "") {
        StartOn(withSample_ ? std::vector<std::string>{kDept} : std::vector<std::string>{}, sql);
        ASSERT_NE(form_, nullptr);
        box = form_->DBLookupComboBox1;
        grid = form_->DBGrid1;
        box->SetClock([this] { return now; });
    }

    Names Employees() const { return linktest::GridColumn(*grid, "姓名"); }
    std::string Manager() const { return form_->ADOTable1->FieldByName("主管姓名")->AsString(); }
    QWidget* Box() const { return box->Widget(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        testsupport::PressKey(Box(), key, modifiers);
    }

    // Opens the list with a click, goes to the manager at `index` (table order) with the keys and
    // accepts it with Enter.
    void Pick(int index) {
        linktest::ClickBox(*box);
        ASSERT_TRUE(box->ListVisible());
        Press(Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            Press(Qt::Key_Down);
        }
        ASSERT_EQ(Manager(), kManagers[static_cast<size_t>(index)]);
        Press(Qt::Key_Return);
        ASSERT_FALSE(box->ListVisible());
    }

    // The row of the open list that shows `name`, -1 when none.
    int RowOf(const std::string& name) const {
        const Names rows = linktest::ListRows(*box);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r] == name) {
                return static_cast<int>(r);
            }
        }
        return -1;
    }

    // Whether the box neither drops down nor reacts to keys.
    void ExpectTheBoxDoesNothing() {
        linktest::ClickBox(*box);
        EXPECT_FALSE(box->ListVisible());
        Press(Qt::Key_Down, Qt::AltModifier);
        EXPECT_FALSE(box->ListVisible());
        Press(Qt::Key_Up);
        testsupport::TypeText(Box(), "王");
        EXPECT_EQ(box->Text(), "");
        EXPECT_TRUE(box->KeyValue().IsNull());
    }

    forms::TDBLookupComboBox* box = nullptr;
    forms::TDBGrid* grid = nullptr;
    milliseconds now{5'000'000};

private:
    bool withSample_;
};

TEST_P(KeyLink, TheWindowIsAsDefined) {
    Start();
    EXPECT_EQ(form_->Caption(), "keylink");
    EXPECT_EQ(form_->Widget()->windowTitle().toStdString(), "keylink");
    EXPECT_EQ(form_->ClientWidth(), 435);
    EXPECT_EQ(form_->ClientHeight(), 176);
    EXPECT_FALSE(form_->AutoScroll());
    struct Place {
        forms::TControl* control;
        int left, top, width, height;
    } places[] = {
        {form_->Label1, 24, 16, 73, 13},
        {form_->Label2, 136, 16, 105, 13},
        {form_->DBLookupComboBox1, 0, 40, 105, 21},
        {form_->DBGrid1, 112, 40, 320, 120},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->Name());
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
    EXPECT_EQ(form_->Label1->Caption(), "主管姓名");
    EXPECT_EQ(form_->Label2->Caption(), "部门员工列表");
    EXPECT_EQ(box->ListSource(), form_->DataSource1);
    EXPECT_EQ(box->KeyField(), "部门代码");
    EXPECT_EQ(box->ListField(), "主管姓名");
    EXPECT_EQ(box->DataSource(), nullptr);
    EXPECT_EQ(box->DropDownRows(), 7);
    EXPECT_EQ(grid->DataSource(), form_->DataSource2);
    EXPECT_EQ(form_->ADOTable2->MasterSource(), form_->DataSource1);
    EXPECT_EQ(form_->ADOTable2->MasterFields(), "部门代码");
    EXPECT_EQ(form_->ADOTable2->IndexFieldNames(), "部门代号");
    EXPECT_EQ(form_->Connection1->ConnectionString(),
              "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;Data Source=DEPT.mdb;"
              "Mode=Share Deny None;Extended Properties=\"\";Jet OLEDB:System database=\"\";"
              "Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=\"\";"
              "Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;"
              "Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;"
              "Jet OLEDB:New Database Password=\"\";Jet OLEDB:Create System Database=False;"
              "Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;"
              "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
    EXPECT_FALSE(form_->Connection1->LoginPrompt());
    EXPECT_EQ(linktest::GridColumn(*grid, "部门代号"), (Names{"B01", "B01"}));
    EXPECT_GE(linktest::GridColumnIndex(*grid, "职称"), 0);
}

TEST_P(KeyLink, AtStartTheBoxIsEmptyWhileTheGridShowsTheFirstDepartment) {
    Start();
    EXPECT_EQ(box->Text(), "");
    EXPECT_TRUE(box->KeyValue().IsNull());
    EXPECT_EQ(Manager(), "王建国");
    EXPECT_EQ(Employees(), kB01);
    EXPECT_EQ(form_->ActiveControl(), box);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(KeyLink, TheFirstOpeningMakesTheFirstManagerCurrent) {
    Start();
    form_->ADOTable1->Last();  // the master moved by other means than the box
    ASSERT_EQ(Employees(), kD01);
    linktest::ClickBox(*box);
    ASSERT_TRUE(box->ListVisible());
    EXPECT_EQ(Manager(), "王建国");
    EXPECT_EQ(Employees(), kB01);
    EXPECT_EQ(box->ListRowText(box->ListCurrentRow()), "王建国");
    EXPECT_EQ(linktest::ListRows(*box),
              (Names{"王建国", "李明华", "张志强", "陈晓东", "刘德明", "赵文静", "孙立新"}));
    EXPECT_EQ(box->Text(), "");
}

TEST_P(KeyLink, TheGridFollowsTheOpenListBeforeAnythingIsAccepted) {
    Start();
    Pick(1);
    ASSERT_EQ(box->Text(), "李明华");
    ASSERT_EQ(Employees(), kC01);

    // The mouse: pressed on 陈晓东, moved with the button held to 张志强, released below the list.
    linktest::ClickBox(*box);
    ASSERT_EQ(box->ListRowText(box->ListCurrentRow()), "李明华");
    QWidget* list = linktest::ListViewport(*box);
    const int chen = RowOf("陈晓东");
    ASSERT_GE(chen, 1);
    linktest::PressAt(list, linktest::ListRowCenter(*box, chen));
    EXPECT_EQ(Manager(), "陈晓东");
    EXPECT_TRUE(Employees().empty());
    linktest::DragTo(list, linktest::ListRowCenter(*box, chen - 1));
    EXPECT_EQ(Manager(), "张志强");
    EXPECT_EQ(Employees(), kC02);
    EXPECT_EQ(box->Text(), "李明华");
    const QPoint below(list->width() / 2, list->height() + 20);
    linktest::DragTo(list, below);
    linktest::ReleaseAt(list, below);
    EXPECT_FALSE(box->ListVisible());
    EXPECT_EQ(box->Text(), "李明华");
    EXPECT_EQ(Employees(), kC02);

    // The keys: down twice from 李明华, then Esc.
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->ListVisible());
    EXPECT_EQ(Employees(), kC01);
    Press(Qt::Key_Down);
    EXPECT_EQ(Employees(), kC02);
    Press(Qt::Key_Down);
    EXPECT_TRUE(Employees().empty());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(box->ListVisible());
    EXPECT_EQ(box->Text(), "李明华");
    EXPECT_EQ(Manager(), "陈晓东");
    EXPECT_TRUE(Employees().empty());
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(KeyLink, EachPickShowsItsManagerAndTheDepartmentsEmployees) {
    struct Case {
        int index;
        const char* shown;  // the box's text and the master's current manager
        Names employees;
    } cases[] = {
        {1, "李明华", kC01},
        {2, "张志强", kC02},
        {3, "陈晓东", {}},  // a department without employees empties the grid
        {5, "赵文静", {"谢芳", "韩磊"}},
        // Two managers share D01: either pick shows the first of them, the master on it.
        {4, "刘德明", kD01},
        {7, "刘德明", kD01},
        {0, "王建国", kB01},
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

TEST_P(KeyLink, AnotherManagerOfTheSameCodeKeepsTheCurrentEmployee) {
    Start();
    Pick(4);  // 刘德明, D01
    linktest::ClickCell(*grid, 2, "姓名");
    ASSERT_EQ(grid->CurrentRow(), 2);
    box->SetFocus();

    linktest::ClickBox(*box);
    Press(Qt::Key_End);  // 周海涛, D01 too
    EXPECT_EQ(Manager(), "周海涛");
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(form_->ADOTable2->FieldByName("姓名")->AsString(), "宋涛");
    Press(Qt::Key_Return);
    EXPECT_EQ(box->Text(), "刘德明");
    EXPECT_EQ(Manager(), "刘德明");
    EXPECT_EQ(form_->ADOTable2->FieldByName("姓名")->AsString(), "宋涛");
    EXPECT_EQ(Employees(), kD01);
}

TEST_P(KeyLink, UpAndDownInTheClosedBoxStepThroughTheManagers) {
    Start();
    Press(Qt::Key_Up);  // still empty: the first manager
    EXPECT_EQ(box->Text(), "王建国");
    EXPECT_EQ(Manager(), "王建国");
    EXPECT_EQ(Employees(), kB01);
    Press(Qt::Key_Up);  // the first stays
    EXPECT_EQ(box->Text(), "王建国");
    Press(Qt::Key_Down);
    EXPECT_EQ(box->Text(), "李明华");
    EXPECT_EQ(Employees(), kC01);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(box->Text(), "陈晓东");
    EXPECT_TRUE(Employees().empty());
    EXPECT_FALSE(box->ListVisible());
}

TEST_P(KeyLink, AtTheLastManagerTheClosedBoxStaysOnIt) {
    // Without 周海涛 the last manager, 孙立新, has a code of its own.
    Start("DELETE FROM 主管名单 WHERE 主管姓名 = '周海涛'");
    Pick(6);
    Press(Qt::Key_Down);
    EXPECT_EQ(box->Text(), "孙立新");
    EXPECT_EQ(form_->ADOTable1->RecNo(), 7);
    EXPECT_EQ(Employees(), (Names{"唐敏", "冯刚"}));
}

TEST_P(KeyLink, TypingPicksByTheBeginningOfTheName) {
    Start();
    struct Step {
        int pauseMs;
        const char* typed;  // "\b": Backspace
        const char* shown;
        Names employees;
    } steps[] = {
        {0, "李", "李明华", kC01},
        {300, "张", "李明华", kC01},   // nobody's name begins 李张: nothing moves
        {2001, "张", "张志强", kC02},  // after the pause a new search
        {100, "\b", "张志强", kC02},
        {100, "陈", "陈晓东", {}},
        {2001, "孙立", "孙立新", {"唐敏", "冯刚"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        now += milliseconds(s.pauseMs);
        if (std::string(s.typed) == "\b") {
            Press(Qt::Key_Backspace);
            EXPECT_EQ(box->SearchText(), "");
        } else {
            testsupport::TypeText(Box(), s.typed);
        }
        EXPECT_EQ(box->Text(), s.shown);
        EXPECT_EQ(Manager(), s.shown);
        EXPECT_EQ(Employees(), s.employees);
    }
}

TEST_P(KeyLink, AnEmployeeInsertedStartsWithTheManagersCodeAndReachesTheStore) {
    Start();
    Pick(2);  // 张志强, C02
    linktest::ClickCell(*grid, 0, "姓名");
    testsupport::PressKey(grid->KeyTarget(), Qt::Key_Insert);
    ASSERT_EQ(form_->ADOTable2->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(grid->CellText(grid->CurrentRow(), linktest::GridColumnIndex(*grid, "部门代号")),
              "C02");
    testsupport::TypeText(grid->KeyTarget(), "新人");
    testsupport::PressKey(grid->KeyTarget(), Qt::Key_Return);
    testsupport::PressKey(grid->KeyTarget(), Qt::Key_Down);
    EXPECT_EQ(form_->ADOTable2->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Db().Rows(kDept, "SELECT 部门代号 FROM 员工名单 WHERE 姓名 = '新人'"),
              (Names{"C02"}));
    // The department picked again shows the new employee where it was inserted, above the first.
    Pick(1);
    Pick(2);
    EXPECT_EQ(Employees(), (Names{"新人", "马丽", "何军"}));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(KeyLink, AnEmptyManagerTableLeavesTheBoxNothingToList) {
    Start("DELETE FROM 主管名单");
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_TRUE(form_->ADOTable2->Active());
    linktest::ClickBox(*box);
    EXPECT_TRUE(box->ListVisible());
    EXPECT_EQ(box->ListRowCount(), 0);
    Press(Qt::Key_Return);
    EXPECT_FALSE(box->ListVisible());
    Press(Qt::Key_Down);
    testsupport::TypeText(Box(), "王");
    EXPECT_EQ(box->Text(), "");
    EXPECT_TRUE(box->KeyValue().IsNull());
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(KeyLink, WithoutTheManagersTheGridListsEveryEmployee) {
    Start("DROP TABLE 主管名单");
    EXPECT_EQ(Boxes().Texts(), (Names{"Cannot find the table or query '主管名单' in 'DEPT.mdb'"}));
    EXPECT_FALSE(form_->ADOTable1->Active());
    ASSERT_TRUE(form_->ADOTable2->Active());
    EXPECT_EQ(form_->ADOTable2->RecordCount(), 14);
    // Sorted by code.
    EXPECT_EQ(linktest::GridColumn(*grid, "部门代号").front(), "B01");
    form_->ADOTable2->Last();
    EXPECT_EQ(form_->ADOTable2->FieldByName("部门代号")->AsString(), "D03");
    ExpectTheBoxDoesNothing();
    EXPECT_EQ(Boxes().Shown().size(), 1u);
}

TEST_P(KeyLink, WithoutTheEmployeesTheBoxStillMovesTheManagers) {
    Start("DROP TABLE 员工名单");
    EXPECT_EQ(Boxes().Texts(), (Names{"Cannot find the table or query '员工名单' in 'DEPT.mdb'"}));
    EXPECT_FALSE(form_->ADOTable2->Active());
    Press(Qt::Key_Up);
    EXPECT_EQ(box->Text(), "王建国");
    Pick(3);
    EXPECT_EQ(box->Text(), "陈晓东");
    EXPECT_EQ(Manager(), "陈晓东");
    EXPECT_EQ(grid->VisibleRowCount(), 0);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
}

TEST_P(KeyLink, ALinkFieldTheEmployeesLackFailsTheirOpening) {
    Start("ALTER TABLE 员工名单 RENAME COLUMN 部门代号 TO 部门");
    EXPECT_EQ(Boxes().Texts(), (Names{"ADOTable2: Field '部门代号' not found."}));
    EXPECT_FALSE(form_->ADOTable2->Active());
    EXPECT_EQ(grid->VisibleRowCount(), 0);
    Pick(1);
    EXPECT_EQ(box->Text(), "李明华");
    EXPECT_EQ(grid->VisibleRowCount(), 0);
}

TEST_P(KeyLink, AmongThousandsOfEmployeesEachPickShowsItsDepartment) {
    // 3,000 more employees for 陈晓东's C03, and 3,000 of a department without a manager: more than
    // a table reads at open, so the rest is read while the window waits.
    const Names c03Top = {"员2", "员4", "员6", "员8"};
    auto top = [this] {
        Names shown = Employees();
        shown.resize(std::min<size_t>(shown.size(), 4));
        return shown;
    };
    Start(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
        "INSERT INTO 员工名单 (姓名, 部门代号) SELECT '员' || i, CASE i % 2 WHEN 0 THEN 'C03' "
        "ELSE 'Z99' END FROM n;");
    EXPECT_EQ(Employees(), kB01);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "at once" : "every employee read");
        Pick(3);  // 陈晓东, C03
        EXPECT_EQ(form_->ADOTable2->RecordCount(), 3000);
        EXPECT_EQ(top(), c03Top);
        Pick(1);  // 李明华, C01
        EXPECT_EQ(Employees(), kC01);
        Pick(0);
        EXPECT_EQ(Employees(), kB01);
        while (ado::ReadPendingRows(0)) {
            QTest::qWait(10);
        }
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

// File only: the provider's message names the missing file's full path.
class KeyLinkWithoutFile : public KeyLink {
protected:
    KeyLinkWithoutFile() : KeyLink(false) {}
};

TEST_P(KeyLinkWithoutFile, ThreeBoxesThenNothingWorks) {
    Start();
    // Connection1, then ADOTable1 and ADOTable2, each trying the connection again. The text ends
    // in a quote, which sorts below ".": no full stop is added.
    const std::string missing =
        "Could not find file '" + (std::filesystem::current_path() / "DEPT.mdb").string() + "'";
    EXPECT_EQ(Boxes().Texts(), (Names{missing, missing, missing}));
    const forms::BoxRequest error = testsupport::ErrorBox(missing);
    EXPECT_EQ(Boxes().Shown(), (std::vector<forms::BoxRequest>{error, error, error}));
    EXPECT_FALSE(form_->ADOTable1->Active());
    EXPECT_FALSE(form_->ADOTable2->Active());
    EXPECT_EQ(grid->VisibleRowCount(), 0);
    EXPECT_EQ(grid->ColumnCount(), 0);
    ExpectTheBoxDoesNothing();
    EXPECT_EQ(Boxes().Shown().size(), 3u);
}

DBSUITE_ON_BOTH_STORES(KeyLink);
INSTANTIATE_TEST_SUITE_P(, KeyLinkWithoutFile, ::testing::Values(testcore::Store::File),
                         testcore::StoreTestName);

}  // namespace
