// What assistive tools read a control as: the label beside it (just left of it on its line, or
// just above it) names it and is linked to it both ways; a control without one keeps its
// component name; a button keeps its caption and a combo box the text it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "forms/button.h"
#include "forms/combobox.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"
#include "test_form.h"

namespace {

using formstest::TTestForm;
using formstest::Window;

std::string NameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).toStdString() : "(none)";
}

// The objects related to `widget` as `relation` (Label: its labels; Labelled: what it labels).
std::vector<QObject*> Related(QWidget* widget, QAccessible::Relation relation) {
    std::vector<QObject*> objects;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    for (const auto& [other, how] : accessible->relations(relation)) {
        objects.push_back(other->object());
    }
    return objects;
}

// Each edit's label, as the window definitions place them: left with a gap (32 px), left with a
// pixel of overlap, above (3 px and 11 px gaps); a label nearer to a combo box on its line than
// to the grid-like box under it names the combo box only; a label too far and one beside a
// button name nothing.
const char* kWindow = R"(
    {"name": "Label1", "class": "TLabel", "properties": {"Left": 64, "Top": 32, "Width": 24,
     "Height": 13, "AutoSize": false, "Caption": "语文"}},
    {"name": "Label2", "class": "TLabel", "properties": {"Left": 0, "Top": 136, "Width": 73,
     "Height": 13, "AutoSize": false, "Caption": "字段名称"}},
    {"name": "Label3", "class": "TLabel", "properties": {"Left": 262, "Top": 8, "Width": 52,
     "Height": 13, "AutoSize": false, "Caption": "记录数据"}},
    {"name": "Label4", "class": "TLabel", "properties": {"Left": 184, "Top": 60, "Width": 24,
     "Height": 13, "AutoSize": false, "Caption": "排序"}},
    {"name": "Label5", "class": "TLabel", "properties": {"Left": 0, "Top": 200, "Width": 24,
     "Height": 13, "AutoSize": false, "Caption": "远"}},
    {"name": "Label6", "class": "TLabel", "properties": {"Left": 0, "Top": 240, "Width": 24,
     "Height": 13, "AutoSize": false, "Caption": "按"}},
    {"name": "Edit1", "class": "TEdit", "properties": {"Left": 120, "Top": 32, "Width": 121,
     "Height": 21}},
    {"name": "ComboBox1", "class": "TComboBox", "properties": {"Left": 72, "Top": 128,
     "Width": 81, "Height": 21, "Text": "请选择"}},
    {"name": "Edit2", "class": "TEdit", "properties": {"Left": 254, "Top": 24, "Width": 80,
     "Height": 21}},
    {"name": "ComboBox2", "class": "TComboBox", "properties": {"Left": 224, "Top": 56,
     "Width": 137, "Height": 21}},
    {"name": "Edit3", "class": "TEdit", "properties": {"Left": 180, "Top": 84, "Width": 180,
     "Height": 21}},
    {"name": "Edit4", "class": "TEdit", "properties": {"Left": 90, "Top": 200, "Width": 80,
     "Height": 21}},
    {"name": "Button1", "class": "TButton", "properties": {"Left": 30, "Top": 236, "Width": 75,
     "Height": 25, "Caption": "筛选"}})";

TEST(AccessibleLabel, ALabelBesideAControlNamesItAndIsLinkedToIt) {
    auto form = forms::NewForm<TTestForm>(Window(kWindow));
    struct Linked {
        const char* label;
        const char* control;
        const char* name;  // the control's name as read
    };
    const Linked linked[] = {
        {"Label1", "Edit1", "语文"},
        {"Label2", "ComboBox1", "请选择"},  // a combo box reads its text
        {"Label3", "Edit2", "记录数据"},
        {"Label4", "ComboBox2", "排序"},  // one showing no text reads its label
    };
    for (const Linked& l : linked) {
        QWidget* label = form->Get<forms::TLabel>(l.label)->Widget();
        QWidget* control = form->Get<forms::TWinControl>(l.control)->Widget();
        EXPECT_EQ(NameOf(control), l.name) << l.control;
        EXPECT_EQ(Related(control, QAccessible::Label), std::vector<QObject*>{label}) << l.control;
        EXPECT_EQ(Related(label, QAccessible::Labelled), std::vector<QObject*>{control}) << l.label;
    }
    // A combo box's edit field, where the focus goes, is named by the label.
    auto* combo = static_cast<QComboBox*>(form->Get<forms::TComboBox>("ComboBox1")->Widget());
    EXPECT_EQ(NameOf(combo->lineEdit()), "字段名称");

    // Unlabelled: Edit3 (Label4 is ComboBox2's), Edit4 (Label5 stands too far), and the button
    // keeps its caption, Label6 linked to nothing.
    for (const char* name : {"Edit3", "Edit4"}) {
        QWidget* control = form->Get<forms::TEdit>(name)->Widget();
        EXPECT_EQ(NameOf(control), name);
        EXPECT_TRUE(Related(control, QAccessible::Label).empty()) << name;
    }
    EXPECT_EQ(NameOf(form->Get<forms::TButton>("Button1")->Widget()), "筛选");
    for (const char* name : {"Label5", "Label6"}) {
        EXPECT_TRUE(
            Related(form->Get<forms::TLabel>(name)->Widget(), QAccessible::Labelled).empty())
            << name;
    }
}

}  // namespace
