// The navigator's keys from a data-aware edit box, for what the score programs do not show: only
// the shown buttons are pressed, the navigator of the box's own data source is the one pressed,
// and on a window without a navigator the keys move nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "db/ado_components.h"
#include "forms/dbedit.h"
#include "forms/dbnavigator.h"
#include "tests/dbedit/control_window.h"
#include "tests/support/input.h"

namespace {

using controltest::Window;

const std::string kScoreBox = R"({"name": "ScoreBox", "class": "TDBEdit", "properties": {
    "Left": 8, "Top": 8, "Width": 121, "Height": 21, "DataSource": "DataSource1",
    "DataField": "分数", "TabOrder": 0}})";

// A second table on the same database, with its data source.
const std::string kSecondTable = R"(
    {"name": "Table2", "class": "TADOTable", "properties": {"Active": true,
     "TableName": "学生", "ConnectionString": "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=controls.mdb;Persist Security Info=False"}},
    {"name": "DataSource2", "class": "TDataSource", "properties": {"DataSet": "Table2"}})";

std::string Navigator(const std::string& name, const std::string& source,
                      const std::string& more = "") {
    return R"({"name": ")" + name + R"(", "class": "TDBNavigator", "properties": {"Left": 0,
        "Top": 128, "Width": 240, "Height": 25, "DataSource": ")" +
           source + "\"" + (more.empty() ? "" : ", " + more) + "}}";
}

class NavigatorKeys : public controltest::ControlTest {
protected:
    void Show(const std::string& controls) {
        Open(Window(controls));
        ASSERT_TRUE(testsupport::ShowActive(window()));
        box_ = window().Get<forms::TDBEdit>("ScoreBox");
        box_->SetFocus();
    }
    // The name on the current record of `table` after `key` in the score box.
    std::string After(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const char* table = "Table1") {
        testsupport::PressKey(box_->Widget(), key, modifiers);
        return window().Get<db::TADOTable>(table)->FieldByName("姓名")->AsString();
    }

    forms::TDBEdit* box_ = nullptr;
};

TEST_F(NavigatorKeys, OnlyTheShownButtonsArePressed) {
    Show(kScoreBox + "," +
         Navigator("Nav", "DataSource1", R"("VisibleButtons": ["nbPrior", "nbNext"])"));
    EXPECT_EQ(After(Qt::Key_PageDown), "李四");
    EXPECT_EQ(After(Qt::Key_PageDown, Qt::ControlModifier), "李四") << "Last is hidden";
    EXPECT_EQ(After(Qt::Key_PageUp, Qt::ControlModifier), "李四") << "First is hidden";
    EXPECT_EQ(After(Qt::Key_PageUp), "张三");
    EXPECT_EQ(box_->Text(), "80");
}

TEST_F(NavigatorKeys, WithoutANavigatorTheKeysMoveNothing) {
    Show(kScoreBox);
    EXPECT_EQ(After(Qt::Key_PageDown), "张三");
    EXPECT_EQ(After(Qt::Key_PageDown, Qt::ControlModifier), "张三");
    EXPECT_EQ(table().State(), db::TDataSetState::dsBrowse);
}

// A navigator of another data source is not the box's: its keys move neither data set.
TEST_F(NavigatorKeys, ANavigatorOfAnotherDataSourceIsNotTheBoxs) {
    Show(kSecondTable + "," + Navigator("Nav2", "DataSource2") + "," + kScoreBox);
    EXPECT_EQ(After(Qt::Key_PageDown), "张三");
    EXPECT_EQ(After(Qt::Key_PageDown, Qt::NoModifier, "Table2"), "张三");
}

TEST_F(NavigatorKeys, TheNavigatorOfTheBoxsOwnDataSourceIsPressed) {
    Show(kSecondTable + "," + Navigator("Nav2", "DataSource2") + "," + kScoreBox + "," +
         Navigator("Nav1", "DataSource1"));
    EXPECT_EQ(After(Qt::Key_PageDown), "李四");
    EXPECT_EQ(After(Qt::Key_PageDown, Qt::ControlModifier), "王五");
    EXPECT_EQ(window().Get<db::TADOTable>("Table2")->FieldByName("姓名")->AsString(), "张三");
}

}  // namespace
