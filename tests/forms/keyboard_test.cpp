// The keyboard's way round a window: Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous
// control that Tab reaches, from every control, wrapping round, and type nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "forms/button.h"
#include "forms/combobox.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/listbox.h"
#include "test_form.h"
#include "tests/support/input.h"

namespace {

using formstest::TTestForm;
using formstest::Window;

// Tab order: Edit1, ComboBox1, ListBox1, Button1; Edit2 is no tab stop and Edit3 is disabled,
// so neither is reached.
const char* kControls = R"(
    {"name": "Button1", "class": "TButton", "properties": {"TabOrder": 3, "Caption": "b1",
     "Left": 8, "Top": 100}},
    {"name": "Edit2", "class": "TEdit", "properties": {"TabOrder": 4, "TabStop": false,
     "Left": 8, "Top": 130}},
    {"name": "Edit1", "class": "TEdit", "properties": {"TabOrder": 0, "Left": 8, "Top": 8}},
    {"name": "ComboBox1", "class": "TComboBox", "properties": {"TabOrder": 1, "Left": 8,
     "Top": 36, "Text": "x", "Items": ["x", "y"]}},
    {"name": "ListBox1", "class": "TListBox", "properties": {"TabOrder": 2, "Left": 8, "Top": 64,
     "Height": 30, "Items": ["a", "b"]}},
    {"name": "Edit3", "class": "TEdit", "properties": {"TabOrder": 5, "Enabled": false,
     "Left": 8, "Top": 160}})";

// The component holding the focus, by name.
std::string Focused(const forms::TForm& form) {
    const forms::TWinControl* active = form.ActiveControl();
    return active ? active->Name() : "(none)";
}

// The names of the controls the focus visits through `count` presses of `key` + `modifiers`.
std::vector<std::string> Visits(const forms::TForm& form, Qt::Key key,
                                Qt::KeyboardModifiers modifiers, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        testsupport::PressKey(QApplication::focusWidget(), key, modifiers);
        names.push_back(Focused(form));
    }
    return names;
}

TEST(Keyboard, CtrlTabGoesRoundTheTabStopsBothWays) {
    auto form = forms::NewForm<TTestForm>(Window(kControls));
    ASSERT_TRUE(testsupport::ShowActive(*form));
    ASSERT_EQ(Focused(*form), "Edit1");
    EXPECT_EQ(Visits(*form, Qt::Key_Tab, Qt::ControlModifier, 5),
              (std::vector<std::string>{"ComboBox1", "ListBox1", "Button1", "Edit1", "ComboBox1"}));
    // The X server sends Ctrl+Shift+Tab as Backtab; a synthetic one may come as Tab.
    EXPECT_EQ(Visits(*form, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 5),
              (std::vector<std::string>{"Edit1", "Button1", "ListBox1", "ComboBox1", "Edit1"}));
    EXPECT_EQ(Visits(*form, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1),
              (std::vector<std::string>{"Button1"}));
    EXPECT_EQ(form->Get<forms::TEdit>("Edit1")->Text(), "");
    EXPECT_EQ(form->Get<forms::TComboBox>("ComboBox1")->Text(), "x");
}

TEST(Keyboard, CtrlTabFromAControlTabDoesNotReachGoesOnFromIt) {
    auto form = forms::NewForm<TTestForm>(Window(kControls));
    ASSERT_TRUE(testsupport::ShowActive(*form));
    form->Get<forms::TEdit>("Edit2")->SetFocus();
    ASSERT_EQ(Focused(*form), "Edit2");
    EXPECT_EQ(Visits(*form, Qt::Key_Tab, Qt::ControlModifier, 1),
              (std::vector<std::string>{"Edit1"}));
}

}  // namespace
