// TForm: size and look, creation and activation events, focus and tab order, the default and
// cancel buttons, and the order of destruction.
#include "forms/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "base/exceptions.h"
#include "forms/application.h"
#include "forms/button.h"
#include "forms/edit.h"
#include "forms/label.h"
#include "test_form.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using formstest::Notify;
using formstest::TTestForm;
using formstest::Window;
using testsupport::Boxes;

// Builds forms from small JSON definitions and checks what the window and its controls make of
// them. Most tests load with NewForm, which reads the definition, binds the named handlers and
// raises OnCreate before it returns; those that need focus or activation then call ShowActive,
// since a control cannot take the focus before its window is shown. Handlers write to local lists,
// or to the shared log where entries come from components being destroyed. Errors in a definition
// leave NewForm as exceptions, while errors in OnCreate end in a box.
TEST(Form, OuterSizeIsTheClientAreaPlusTheFrame) {
    auto form = forms::NewForm<TTestForm>(
        Window("", R"("Left": 130, "Top": 109, "Width": 350, "Height": 191)"));
    // The frame takes 8 pixels of the width and 27 of the height: 350 - 8 = 342 and 191 - 27 =
    // 164.
    EXPECT_EQ(form->ClientWidth(), 342);
    EXPECT_EQ(form->ClientHeight(), 164);
    EXPECT_EQ(form->Width(), 350);
    EXPECT_EQ(form->Height(), 191);
    EXPECT_EQ(form->Left(), 130);
    EXPECT_EQ(form->Top(), 109);

    auto client = forms::NewForm<TTestForm>(
        Window("", R"("Left": 224, "Top": 180, "ClientWidth": 431, "ClientHeight": 186,
                      "AutoScroll": false)"));
    EXPECT_EQ(client->Widget()->width(), 431);
    EXPECT_EQ(client->Widget()->height(), 186);
    // Given the client size, the sum runs the other way: 431 + 8 = 439 and 186 + 27 = 213. The
    // widget itself has the client size, without the frame.
    EXPECT_EQ(client->Width(), 439);
    EXPECT_EQ(client->Height(), 213);
}

TEST(Form, CaptionIsTheWindowTitleAndBtnFaceTheButtonFace) {
    auto form = forms::NewForm<TTestForm>(
        Window("", R"("Caption": "sieve", "Color": "clBtnFace", "OldCreateOrder": false,
                      "PixelsPerInch": 96, "TextHeight": 13)"));
    EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "sieve");
    // Compared with the application's own palette and not a fixed colour, so the test holds under
    // any desktop theme.
    EXPECT_EQ(form->Widget()->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));
}

TEST(Form, DefaultFontIsTheDesktopSansAtElevenPixelsWithAChineseFallback) {
    // Label1 gives no font and takes the form's; Label2 brings its own and declines the form's.
    auto form = forms::NewForm<TTestForm>(Window(
        R"({"name": "Label1", "class": "TLabel", "properties": {"Caption": "字段名称"}},
           {"name": "Label2", "class": "TLabel", "properties": {"Caption": "记录数据",
             "Font": {"Charset": "DEFAULT_CHARSET", "Color": "clWindowText", "Height": -13,
                      "Name": "宋体", "Style": []}, "ParentFont": false}})"));
    QFont font = form->Widget()->font();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.families(), (QStringList{"DejaVu Sans", "WenQuanYi Micro Hei"}));
    auto* label1 = form->Get<forms::TLabel>("Label1");
    auto* label2 = form->Get<forms::TLabel>("Label2");
    EXPECT_TRUE(label1->ParentFont());
    EXPECT_EQ(label1->Widget()->font().families(), font.families());
    // The font named 宋体 is replaced by the Chinese family alone, without the Latin one in front,
    // and Height -13 becomes 13 pixels.
    EXPECT_EQ(label2->Widget()->font().families(), (QStringList{"WenQuanYi Micro Hei"}));
    EXPECT_EQ(label2->Widget()->font().pixelSize(), 13);
}

TEST(Form, AControlWithParentFontFollowsTheWindowsFontOneWithItsOwnKeepsIt) {
    auto form = forms::NewForm<TTestForm>(Window(
        R"({"name": "Label1", "class": "TLabel"},
           {"name": "Label2", "class": "TLabel", "properties": {"Font": {"Height": -13}}})"));
    // This is a copy: changing it does nothing to the form until SetFont hands it back.
    forms::TFont bigger = form->Font();
    bigger.SetHeight(-20);
    bigger.SetStyle({"fsBold"});
    form->SetFont(bigger);
    EXPECT_EQ(form->Get<forms::TLabel>("Label1")->Font(), bigger);
    EXPECT_EQ(form->Get<forms::TLabel>("Label1")->Widget()->font().pixelSize(), 20);
    EXPECT_TRUE(form->Get<forms::TLabel>("Label1")->Widget()->font().bold());
    // A Font in the definition is enough to switch ParentFont off, even with only a height given
    // and no ParentFont entry.
    EXPECT_FALSE(form->Get<forms::TLabel>("Label2")->ParentFont());
    EXPECT_EQ(form->Get<forms::TLabel>("Label2")->Widget()->font().pixelSize(), 13);
}

TEST(Form, AnUnknownFontMemberColourOrStyleIsAReadError) {
    // Each fragment has a single fault: a member, a colour, a style or a character set that is not
    // known. The form has no components, so nothing else can raise the error.
    for (const char* font : {R"({"Size": 8})", R"({"Color": "clPink"})",
                             R"({"Style": ["fsHeavy"]})", R"({"Charset": "KLINGON_CHARSET"})"}) {
        EXPECT_THROW(forms::NewForm<TTestForm>(Window("", std::string(R"("Font": )") + font)),
                     base::EReadError)
            << font;
    }
}

TEST(Form, AnErrorInOnCreateIsShownAndTheWindowStillOpens) {
    Boxes().Clear();
    forms::Application().SetExeName("/opt/suite/ROWDUMP");
    int created = 0;
    auto form = forms::NewForm<TTestForm>(
        Window(R"({"name": "Button1", "class": "TButton"})", R"("OnCreate": "FormCreate")"),
        TTestForm::Handlers{{"FormCreate", Notify([&](base::TComponent*) {
                                 ++created;
                                 // The throw leaves the handler but not NewForm, which shows it
                                 // and still returns the form.
                                 throw base::EOleError("Class not registered");
                             })}});
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Boxes().Shown(),
              (std::vector<forms::BoxRequest>{
                  {"Rowdump", "Class not registered.", forms::BoxIcon::Error, {"OK"}}}));
    ASSERT_TRUE(testsupport::ShowActive(*form));
    EXPECT_TRUE(form->Visible());
    // Showing the window must not run OnCreate a second time.
    EXPECT_EQ(created, 1);
}

TEST(Form, OnCreateRunsAfterEveryComponentIsLoaded) {
    std::vector<std::string> seen;
    auto form = forms::NewForm<TTestForm>(
        Window(R"({"name": "Label1", "class": "TLabel", "properties": {"Caption": "a"}})",
               R"("OnCreate": "FormCreate")"),
        TTestForm::Handlers{{"FormCreate", Notify([&](base::TComponent* sender) {
                                 auto* self = dynamic_cast<forms::TForm*>(sender);
                                 auto* label =
                                     dynamic_cast<forms::TLabel*>(self->FindComponent("Label1"));
                                 // Loading() is read inside the handler because afterwards it
                                 // would say nothing about the moment OnCreate ran.
                                 seen.push_back(label->Loading() ? "loading" : "loaded");
                                 seen.push_back(label->Caption());
                             })}});
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "a"}));
}

TEST(Form, OnActivateFiresOnceARunOnShowEachShowing) {
    std::vector<std::string> events;
    auto form = forms::NewForm<TTestForm>(
        Window(R"({"name": "Edit1", "class": "TEdit"})",
               R"("OnActivate": "FormActivate", "OnShow": "FormShow")"),
        TTestForm::Handlers{
            {"FormActivate", Notify([&](base::TComponent*) { events.push_back("activate"); })},
            {"FormShow", Notify([&](base::TComponent*) { events.push_back("show"); })},
        });
    // Building the form raises neither event; both wait until it is shown.
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(testsupport::ShowActive(*form));
    EXPECT_EQ(events, (std::vector<std::string>{"show", "activate"}));

    forms::ShowMessage("a box in between");
    // A second window takes the activation away, so that activating the first one again is a real
    // change and could raise OnActivate a second time.
    auto other = forms::NewForm<TTestForm>(Window(""));
    ASSERT_TRUE(testsupport::ShowActive(*other));
    form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    // Hiding and showing again adds one "show" and no "activate".
    form->Widget()->hide();
    form->Show();
    EXPECT_EQ(events, (std::vector<std::string>{"show", "activate", "show"}));
}

// The controls are listed out of tab order on purpose: by TabOrder they run Edit1, Button2,
// Button1, Edit2, so a chain that followed creation order would fail the tests.
const char* kTabForm = R"(
    {"name": "Button1", "class": "TButton", "properties": {"TabOrder": 2, "Caption": "b1"}},
    {"name": "Label1", "class": "TLabel", "properties": {"Caption": "never focused"}},
    {"name": "Edit1", "class": "TEdit", "properties": {"TabOrder": 0}},
    {"name": "Button2", "class": "TButton", "properties": {"TabOrder": 1, "Caption": "b2"}},
    {"name": "Edit2", "class": "TEdit", "properties": {"TabOrder": 3, "TabStop": false}})";

TEST(Form, TheFirstControlInTabOrderHasTheFocusWhenShownAndTabFollowsTheOrder) {
    auto form = forms::NewForm<TTestForm>(Window(kTabForm));
    auto* edit1 = form->Get<forms::TEdit>("Edit1");
    auto* button1 = form->Get<forms::TButton>("Button1");
    auto* button2 = form->Get<forms::TButton>("Button2");
    ASSERT_TRUE(testsupport::ShowActive(*form));
    EXPECT_TRUE(edit1->Focused());
    EXPECT_EQ(form->ActiveControl(), edit1);
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        // Each Tab moves the focus, so the receiver is looked up again for every press.
        testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(form->ActiveControl()->Name());
    }
    // Edit2 has no tab stop: Tab goes round past it.
    EXPECT_EQ(order, (std::vector<std::string>{"Button2", "Button1", "Edit1", "Button2"}));
    EXPECT_TRUE(button2->Focused());
    EXPECT_FALSE(button1->Focused());
}

TEST(Form, ChangingTabOrderAfterLoadingReordersTheChain) {
    auto form = forms::NewForm<TTestForm>(Window(kTabForm));
    form->Get<forms::TButton>("Button1")->SetTabOrder(0);
    // Position 5 is beyond the last control, and Edit1 simply goes behind the others. With Button1
    // moved to the front, Button2 comes next.
    form->Get<forms::TEdit>("Edit1")->SetTabOrder(5);
    ASSERT_TRUE(testsupport::ShowActive(*form));
    EXPECT_EQ(form->ActiveControl()->Name(), "Button1");
    testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl()->Name(), "Button2");
}

// Edit1 comes first by TabOrder, but a disabled control cannot take the focus, so the search goes
// on to Edit2.
TEST(Form, TheFirstFocusSkipsADisabledControl) {
    auto form = forms::NewForm<TTestForm>(Window(R"(
        {"name": "Edit1", "class": "TEdit", "properties": {"TabOrder": 0, "Enabled": false}},
        {"name": "Edit2", "class": "TEdit", "properties": {"TabOrder": 1}})"));
    ASSERT_TRUE(testsupport::ShowActive(*form));
    EXPECT_EQ(form->ActiveControl()->Name(), "Edit2");
}

TEST(Form, SetFocusOnAControlThatCannotTakeItRaises) {
    auto form = forms::NewForm<TTestForm>(Window(R"(
        {"name": "Edit1", "class": "TEdit"}, {"name": "Edit2", "class": "TEdit"})"));
    auto* edit2 = form->Get<forms::TEdit>("Edit2");
    // The edit is enabled, but its window has not been shown yet, and that alone rules out the
    // focus.
    EXPECT_FALSE(edit2->CanFocus());
    try {
        edit2->SetFocus();
        FAIL() << "no error";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window");
    }
    ASSERT_TRUE(testsupport::ShowActive(*form));
    edit2->SetFocus();
    EXPECT_TRUE(edit2->Focused());
    edit2->SetVisible(false);
    // Hiding the control brings the error back even though its window is on screen.
    EXPECT_THROW(edit2->SetFocus(), base::Exception);
}

// The keys go to the edit, so neither button is pressed through having the focus: the form has to
// pass Enter and Esc on by the Default and Cancel marks. Both buttons share one handler, and the
// sender's name tells them apart. The letter A presses nothing.
TEST(Form, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    std::vector<std::string> clicks;
    auto form = forms::NewForm<TTestForm>(
        Window(R"({"name": "Edit1", "class": "TEdit", "properties": {"TabOrder": 0}},
                  {"name": "OkButton", "class": "TButton",
                   "properties": {"Default": true, "OnClick": "Click"}},
                  {"name": "CancelButton", "class": "TButton",
                   "properties": {"Cancel": true, "OnClick": "Click"}})"),
        TTestForm::Handlers{{"Click", Notify([&](base::TComponent* sender) {
                                 clicks.push_back(sender->Name());
                             })}});
    ASSERT_TRUE(testsupport::ShowActive(*form));
    QWidget* edit = form->Get<forms::TEdit>("Edit1")->Widget();
    testsupport::PressKey(edit, Qt::Key_Return);
    testsupport::PressKey(edit, Qt::Key_Escape);
    testsupport::PressKey(edit, Qt::Key_A);
    EXPECT_EQ(clicks, (std::vector<std::string>{"OkButton", "CancelButton"}));
}

TEST(Form, DestructionRaisesOnDestroyThenDestroysTheComponentsLastCreatedFirst) {
    formstest::Log().clear();
    {
        // The inner block ends the form's life before the log is read.
        auto form = forms::NewForm<TTestForm>(
            Window(R"({"name": "Log1", "class": "TLogComponent"},
                      {"name": "Button1", "class": "TButton"},
                      {"name": "Log2", "class": "TLogComponent"},
                      {"name": "Log3", "class": "TLogComponent"})",
                   R"("OnDestroy": "FormDestroy")"),
            TTestForm::Handlers{{"FormDestroy", Notify([](base::TComponent* sender) {
                                     // Counting here proves that OnDestroy runs before the first
                                     // component goes: all three log components and the button are
                                     // still held.
                                     formstest::Log().push_back(
                                         "OnDestroy, " +
                                         std::to_string(sender->Components().size()) + " held");
                                 })}});
    }
    // Button1 writes no entry of its own, so it is counted among the 4 but missing from the list
    // that follows.
    EXPECT_EQ(formstest::Log(), (std::vector<std::string>{"OnDestroy, 4 held", "destroy Log3",
                                                          "destroy Log2", "destroy Log1"}));
}

}  // namespace
