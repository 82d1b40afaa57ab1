// TButton: pressed by a click, by Space and by Enter while focused; OnClick once a press.
#include "forms/button.h"

#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "test_form.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using formstest::Notify;
using formstest::TTestForm;
using formstest::Window;

// Each test gets a new, active form with one button whose handler notes the sender's name and,
// when asked, throws. Presses arrive in two ways: as mouse and key events sent to the widget,
// where an error ends in a box, and through Click(), where it reaches the caller. The button
// belongs to the form, so the plain pointer is good only as long as the form lives.
class Button : public testing::Test {
protected:
    void SetUp() override {
        form = forms::NewForm<TTestForm>(
            Window(R"({"name": "Button1", "class": "TButton", "properties": {
                         "Left": 8, "Top": 8, "Width": 75, "Height": 25, "Caption": "上一笔",
                         "TabOrder": 0, "OnClick": "Button1Click"}})"),
            TTestForm::Handlers{{"Button1Click", Notify([this](base::TComponent* sender) {
                                     // The press is noted before the throw, so a failing press
                                     // still counts.
                                     clicks.push_back(sender->Name());
                                     if (fail) {
                                         throw base::Exception("按钮失败");
                                     }
                                 })}});
        button = form->Get<forms::TButton>("Button1");
        // A fatal failure in SetUp keeps the test body from running, so no test sends keys to an
        // inactive window.
        ASSERT_TRUE(testsupport::ShowActive(*form));
    }

    forms::FormPtr<TTestForm> form;
    forms::TButton* button = nullptr;
    std::vector<std::string> clicks;
    bool fail = false;
};

TEST_F(Button, ShowsItsCaption) {
    EXPECT_EQ(button->Caption(), "上一笔");
    EXPECT_EQ(button->Widget()->property("text").toString().toStdString(), "上一笔");
}

TEST_F(Button, AClickSpaceAndEnterEachPressItOnce) {
    testsupport::ClickAt(button->Widget(), button->Widget()->rect().center());
    EXPECT_EQ(clicks.size(), 1u);
    testsupport::PressKey(button->Widget(), Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2u);
    testsupport::PressKey(button->Widget(), Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 3u);
    // Qt reports the keypad's Enter as a key of its own, apart from Key_Return, so both need a
    // check.
    testsupport::PressKey(button->Widget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, (std::vector<std::string>(4, "Button1")));
}

TEST_F(Button, ADisabledButtonIsNotPressed) {
    button->SetEnabled(false);
    testsupport::ClickAt(button->Widget(), button->Widget()->rect().center());
    testsupport::PressKey(button->Widget(), Qt::Key_Space);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Button, AnErrorInTheHandlerOfAPressIsShownAndTheProgramGoesOn) {
    fail = true;
    testsupport::ClickAt(button->Widget(), button->Widget()->rect().center());
    // The second click shows that the first error left the button working: two presses, two boxes.
    testsupport::ClickAt(button->Widget(), button->Widget()->rect().center());
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_EQ(testsupport::Boxes().Texts(), (std::vector<std::string>{"按钮失败.", "按钮失败."}));
}

TEST_F(Button, ClickFromTheProgramRaisesOnClickAndLetsItsErrorThrough) {
    button->Click();
    EXPECT_EQ(clicks.size(), 1u);
    fail = true;
    // Called from code, the error belongs to the caller, and showing a box as well would report it
    // twice.
    EXPECT_THROW(button->Click(), base::Exception);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

}  // namespace
