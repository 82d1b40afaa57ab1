// TEdit: OnChange once for every change the user makes, with the text as it then stands; none for
// text set by the program or the definition.
#include "forms/edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "test_form.h"
#include "tests/support/input.h"

namespace {

using formstest::Notify;
using formstest::TTestForm;
using formstest::Window;

// A new active form holds one edit whose OnChange handler appends the current text to a list, so
// each entry is one event and shows what the handler saw. Tests set the text by program first,
// which adds nothing to the list, and then send keys to the widget and compare the whole list.
class Edit : public testing::Test {
protected:
    void SetUp() override {
        form = forms::NewForm<TTestForm>(
            Window(R"({"name": "Edit1", "class": "TEdit", "properties": {
                         "Left": 72, "Top": 160, "Width": 121, "Height": 21, "TabOrder": 0,
                         "Text": "from the definition", "ImeName": "中文 (简体) - 智能 ABC",
                         "OnChange": "Edit1Change"}})"),
            TTestForm::Handlers{{"Edit1Change", Notify([this](base::TComponent* sender) {
                                     // The text is read through the sender because the edit member
                                     // is not set until the form has been built.
                                     changes.push_back(dynamic_cast<forms::TEdit*>(sender)->Text());
                                 })}});
        edit = form->Get<forms::TEdit>("Edit1");
        ASSERT_TRUE(testsupport::ShowActive(*form));
    }

    forms::FormPtr<TTestForm> form;
    forms::TEdit* edit = nullptr;
    std::vector<std::string> changes;
};

TEST_F(Edit, TextFromTheDefinitionOrTheProgramRaisesNothing) {
    EXPECT_EQ(edit->Text(), "from the definition");
    edit->SetText("from the program");
    EXPECT_EQ(edit->Text(), "from the program");
    EXPECT_EQ(edit->ImeName(), "中文 (简体) - 智能 ABC");
    EXPECT_TRUE(changes.empty());
}

TEST_F(Edit, EveryKeystrokeRaisesOnChangeOnceWithTheTextAsItStands) {
    edit->SetText("");
    testsupport::TypeText(edit->Widget(), "5语");
    testsupport::PressKey(edit->Widget(), Qt::Key_Backspace);
    testsupport::TypeText(edit->Widget(), "文");
    // Four keys give four entries, the third being "5" again after Backspace has removed one whole
    // character.
    EXPECT_EQ(changes, (std::vector<std::string>{"5", "5语", "5", "5文"}));
}

TEST_F(Edit, APasteIsOneChange) {
    edit->SetText("");
    QApplication::clipboard()->setText(QStringLiteral("六十"));
    // The two characters arrive together, so there is one event and no entry for the first of them
    // alone.
    testsupport::PressKey(edit->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(changes, (std::vector<std::string>{"六十"}));
}

TEST_F(Edit, ReadOnlyAndMaxLengthHoldAgainstTyping) {
    edit->SetText("");
    edit->SetMaxLength(2);
    testsupport::TypeText(edit->Widget(), "123");
    EXPECT_EQ(edit->Text(), "12");
    edit->SetReadOnly(true);
    testsupport::TypeText(edit->Widget(), "4");
    EXPECT_EQ(edit->Text(), "12");
    // The refused keys, "3" over the limit of 2 and "4" while read-only, change no text and so
    // raise no event.
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "12"}));
}

TEST_F(Edit, SelectionIsInCharacters) {
    edit->SetText("成绩单abc");
    edit->SelectAll();
    EXPECT_EQ(edit->SelStart(), 0);
    // Three Chinese characters and three letters count as 6, although they take 12 bytes in UTF-8.
    // Start 1 and length 2 then cover the second and third characters, and typing replaces just
    // those.
    EXPECT_EQ(edit->SelLength(), 6);
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    EXPECT_EQ(edit->SelText(), "绩单");
    testsupport::TypeText(edit->Widget(), "x");
    EXPECT_EQ(edit->Text(), "成xabc");
}

}  // namespace
