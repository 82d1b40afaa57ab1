// TDBEdit and TDBText, for what the score programs do not show: text fields, ReadOnly and
// MaxLength, a missing field, a data set that cannot be changed, AutoEdit off, changes that come
// by other ways than the keys, the focus request, the window losing the focus.
#include "forms/dbedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <string>
#include <vector>

#include "db/fields.h"
#include "forms/application.h"
#include "forms/beep_observer.h"
#include "forms/dbtext.h"
#include "tests/dbedit/control_window.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using controltest::Rows;
using controltest::Window;

// A TDBEdit named `name` on DataSource1's `field`, with further JSON properties.
std::string EditBox(const std::string& name, const std::string& field, int top, int tabOrder,
                    const std::string& more = "") {
    return R"({"name": ")" + name + R"(", "class": "TDBEdit", "properties": {"Left": 8, "Top": )" +
           std::to_string(top) + R"(, "Width": 121, "Height": 21, "DataSource": "DataSource1",
           "DataField": ")" +
           field + R"(", "TabOrder": )" + std::to_string(tabOrder) +
           (more.empty() ? "" : ", " + more) + "}}";
}

const std::string kNameBox = EditBox("NameBox", "姓名", 8, 0);
const std::string kScoreBox = EditBox("ScoreBox", "分数", 40, 1);
const std::string kNoteText = R"({"name": "NoteText", "class": "TDBText", "properties": {
    "Left": 8, "Top": 72, "Width": 65, "Height": 17, "DataSource": "DataSource1",
    "DataField": "备注"}})";

class DBEdit : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        forms::SetBeepObserver([this] { ++beeps; });
    }
    void TearDown() override {
        forms::SetBeepObserver({});
        ControlTest::TearDown();
    }

    // Opens the window of `controls` and shows it active.
    void Show(const std::string& controls, const std::string& tableProperties = "") {
        Open(Window(controls, tableProperties));
        ASSERT_TRUE(testsupport::ShowActive(window()));
    }
    forms::TDBEdit* Box(const std::string& name) const {
        return window().Get<forms::TDBEdit>(name);
    }
    static QLineEdit* Line(forms::TDBEdit* box) { return static_cast<QLineEdit*>(box->Widget()); }
    bool Editing() const {
        return table().State() == db::TDataSetState::dsEdit ||
               table().State() == db::TDataSetState::dsInsert;
    }
    static std::vector<std::string> BoxTexts() { return testsupport::Boxes().Texts(); }

    int beeps = 0;
};

TEST_F(DBEdit, ShowsTheFieldOfTheCurrentRecordAndFollowsIt) {
    Show(kNameBox + "," + kScoreBox + "," + kNoteText);
    auto* note = window().Get<forms::TDBText>("NoteText");
    EXPECT_EQ(Box("NameBox")->Text(), "张三");
    EXPECT_EQ(Box("ScoreBox")->Text(), "80");
    EXPECT_EQ(note->Caption(), "一");
    table().Next();
    EXPECT_EQ(Box("NameBox")->Text(), "李四");
    EXPECT_EQ(note->Caption(), "") << "a null shows as nothing";
    table().Close();
    EXPECT_EQ(Box("NameBox")->Text(), "");
    EXPECT_EQ(Box("ScoreBox")->Text(), "");
    EXPECT_EQ(note->Caption(), "");
    EXPECT_EQ(Box("NameBox")->Field(), nullptr);
    EXPECT_TRUE(Line(Box("NameBox"))->isReadOnly());
    table().Open();
    EXPECT_EQ(Box("NameBox")->Text(), "张三");
    EXPECT_EQ(note->Caption(), "一");
    EXPECT_FALSE(Line(Box("NameBox"))->isReadOnly());
    EXPECT_TRUE(BoxTexts().empty());
}

// A text field takes any character; the text reaches the field only as the focus leaves.
TEST_F(DBEdit, ATextFieldTakesAnyCharacterAndIsWrittenOnLeaving) {
    Show(kNameBox + "," + kScoreBox);
    forms::TDBEdit* name = Box("NameBox");
    name->SetFocus();
    name->SelectAll();
    testsupport::TypeText(name->Widget(), "赵六 Zhao-6.");
    EXPECT_EQ(name->Text(), "赵六 Zhao-6.");
    EXPECT_TRUE(Editing());
    EXPECT_TRUE(name->Modified());
    EXPECT_EQ(table().FieldByName("姓名")->AsString(), "张三");
    testsupport::PressKey(name->Widget(), Qt::Key_Tab);
    EXPECT_EQ(table().FieldByName("姓名")->AsString(), "赵六 Zhao-6.");
    EXPECT_FALSE(name->Modified());
    table().Post();
    EXPECT_EQ(Rows("SELECT 姓名 FROM 学生 WHERE 分数 = 80"),
              (std::vector<std::string>{"赵六 Zhao-6."}));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DBEdit, MaxLengthLimitsWhatCanBeTyped) {
    Show(
        EditBox("NameBox", "姓名", 8, 0, R"("MaxLength": 3, "ImeName": "中文 (简体) - 微软拼音")"));
    forms::TDBEdit* name = Box("NameBox");
    EXPECT_EQ(name->MaxLength(), 3);
    EXPECT_EQ(name->ImeName(), "中文 (简体) - 微软拼音");
    name->SetFocus();
    name->SelectAll();
    testsupport::TypeText(name->Widget(), "甲乙丙丁戊");
    EXPECT_EQ(name->Text(), "甲乙丙");
}

// A text field takes no more characters than its size (姓名 is TEXT(10)), typed or pasted, and
// what is stored is what the box shows; a smaller MaxLength of the box's own stays the limit. A
// longer value written by another program is shown whole and left so.
TEST_F(DBEdit, ATextFieldsSizeLimitsWhatCanBeTypedOrPasted) {
    const std::string twelve = "一二三四五六七八九十甲乙";
    const std::string ten = "一二三四五六七八九十";
    const std::string fifteen = "abcdefghijklmno";
    controltest::Exec("UPDATE 学生 SET 姓名 = '" + fifteen + "' WHERE 分数 = 60");
    Show(kNameBox + "," + kScoreBox);
    forms::TDBEdit* name = Box("NameBox");
    name->SetFocus();
    name->SelectAll();
    testsupport::TypeText(name->Widget(), twelve);
    EXPECT_EQ(name->Text(), ten);
    testsupport::PressKey(name->Widget(), Qt::Key_Tab);
    table().Next();

    QApplication::clipboard()->setText(QString::fromStdString(std::string(200, 'x')));
    name->SetFocus();
    name->SelectAll();
    testsupport::PressKey(name->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->Text(), std::string(10, 'x'));
    testsupport::PressKey(name->Widget(), Qt::Key_Tab);
    table().Next();

    name->SetFocus();
    EXPECT_EQ(name->Text(), fifteen);
    testsupport::PressKey(name->Widget(), Qt::Key_End);
    testsupport::TypeText(name->Widget(), "p");
    EXPECT_EQ(name->Text(), fifteen);
    testsupport::PressKey(name->Widget(), Qt::Key_Tab);
    table().First();
    EXPECT_EQ(Rows("SELECT 姓名 FROM 学生 ORDER BY rowid"),
              (std::vector<std::string>{ten, std::string(10, 'x'), fifteen}));
    EXPECT_TRUE(BoxTexts().empty());
}

// Bytes that are no UTF-8 (written by another program) show as U+FFFD; a text typed and taken
// back leaves them as they were, while a real change is written.
TEST_F(DBEdit, ATextThatEndsAsItBeganIsNotWritten) {
    controltest::Exec("UPDATE 学生 SET 姓名 = CAST(X'E5BCA0FF41' AS TEXT) WHERE 分数 = 80");
    Show(kNameBox + "," + kScoreBox);
    forms::TDBEdit* name = Box("NameBox");
    name->SetFocus();
    testsupport::PressKey(name->Widget(), Qt::Key_End);
    testsupport::TypeText(name->Widget(), "x");
    testsupport::PressKey(name->Widget(), Qt::Key_Backspace);
    EXPECT_TRUE(name->Modified());
    testsupport::PressKey(name->Widget(), Qt::Key_Tab);
    table().Next();
    EXPECT_EQ(Rows("SELECT hex(姓名) FROM 学生 WHERE 分数 = 80"),
              (std::vector<std::string>{"E5BCA0FF41"}));

    table().First();
    name->SetFocus();
    testsupport::PressKey(name->Widget(), Qt::Key_End);
    testsupport::TypeText(name->Widget(), "x");
    testsupport::PressKey(name->Widget(), Qt::Key_Tab);
    table().Next();
    EXPECT_EQ(Rows("SELECT 姓名 FROM 学生 WHERE 分数 = 80"),
              (std::vector<std::string>{"张\uFFFDAx"}));
    EXPECT_TRUE(BoxTexts().empty());
}

// With ReadOnly on, the box shows the field and nothing changes it; a character the field
// refuses still beeps.
TEST_F(DBEdit, AReadOnlyBoxTakesNoChanges) {
    Show(EditBox("ScoreBox", "分数", 8, 0, R"("ReadOnly": true)"));
    forms::TDBEdit* score = Box("ScoreBox");
    QApplication::clipboard()->setText("55");
    score->SetFocus();
    score->SelectAll();
    testsupport::TypeText(score->Widget(), "9");
    testsupport::PressKey(score->Widget(), Qt::Key_Backspace);
    testsupport::PressKey(score->Widget(), Qt::Key_V, Qt::ControlModifier);
    testsupport::PressKey(score->Widget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(score->Text(), "80");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(beeps, 0);
    testsupport::TypeText(score->Widget(), "x");
    EXPECT_EQ(beeps, 1);
    testsupport::PressKey(score->Widget(), Qt::Key_Tab);
    EXPECT_TRUE(BoxTexts().empty());
}

// A DataField the data set does not have is no error: the box is empty and takes nothing.
TEST_F(DBEdit, AMissingFieldLeavesTheBoxEmptyAndDeaf) {
    Show(EditBox("Box", "无此字段", 8, 0));
    forms::TDBEdit* box = Box("Box");
    EXPECT_EQ(box->Field(), nullptr);
    box->SetFocus();
    testsupport::TypeText(box->Widget(), "5x");
    testsupport::PressKey(box->Widget(), Qt::Key_Escape);
    EXPECT_EQ(box->Text(), "");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DBEdit, ADataSetThatCannotBeChangedTakesNoTyping) {
    Show(kScoreBox, R"("LockType": "ltReadOnly")");
    forms::TDBEdit* score = Box("ScoreBox");
    score->SetFocus();
    score->SelectAll();
    testsupport::TypeText(score->Widget(), "5");
    EXPECT_EQ(score->Text(), "80");
    EXPECT_FALSE(Editing());
    EXPECT_TRUE(BoxTexts().empty());
}

// With the data source's AutoEdit off, typing in browse mode is dropped until the program puts
// the data set into editing.
TEST_F(DBEdit, WithoutAutoEditTypingWaitsForEdit) {
    Show(kScoreBox);
    window().Get<db::TDataSource>("DataSource1")->SetAutoEdit(false);
    forms::TDBEdit* score = Box("ScoreBox");
    score->SetFocus();
    score->SelectAll();
    testsupport::TypeText(score->Widget(), "5");
    EXPECT_EQ(score->Text(), "80");
    EXPECT_FALSE(Editing());
    table().Edit();
    score->SelectAll();
    testsupport::TypeText(score->Widget(), "5");
    EXPECT_EQ(score->Text(), "5");
    EXPECT_TRUE(score->Modified());
}

// The context menu's Paste, a drop and an input method change the text without a key the box
// watches: the record goes into editing then, keeping the change, or the change is undone.
TEST_F(DBEdit, ChangesByOtherWaysThanKeysStartTheEditToo) {
    Show(kScoreBox);
    forms::TDBEdit* score = Box("ScoreBox");
    score->SetFocus();
    Line(score)->end(false);
    Line(score)->insert("9");
    EXPECT_EQ(score->Text(), "809");
    EXPECT_TRUE(Editing());
    EXPECT_TRUE(score->Modified());
    table().Cancel();
    EXPECT_EQ(score->Text(), "80");

    window().Get<db::TDataSource>("DataSource1")->SetAutoEdit(false);
    Line(score)->end(false);
    Line(score)->insert("9");
    EXPECT_EQ(score->Text(), "80");
    EXPECT_FALSE(Editing());
    EXPECT_FALSE(score->Modified());
}

TEST_F(DBEdit, CutAndPasteStartTheEdit) {
    Show(kNameBox);
    forms::TDBEdit* name = Box("NameBox");
    name->SetFocus();
    name->SelectAll();
    testsupport::PressKey(name->Widget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(name->Text(), "");
    EXPECT_TRUE(Editing());
    table().Cancel();
    QApplication::clipboard()->setText("孙七");
    name->SelectAll();
    testsupport::PressKey(name->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->Text(), "孙七");
    EXPECT_TRUE(Editing());
    EXPECT_TRUE(name->Modified());
}

// A field's focus request moves the focus to the box bound to it, when that box can take it.
TEST_F(DBEdit, TheFocusRequestMovesTheFocusToTheFieldsBox) {
    Show(kNameBox + "," + kScoreBox);
    Box("NameBox")->SetFocus();
    table().FieldByName("分数")->FocusControl();
    EXPECT_TRUE(Box("ScoreBox")->Focused());
    Box("NameBox")->SetFocus();
    Box("ScoreBox")->SetEnabled(false);
    table().FieldByName("分数")->FocusControl();
    EXPECT_TRUE(Box("NameBox")->Focused());
    EXPECT_TRUE(BoxTexts().empty());
}

// The window losing the focus (to a box, another program) is no leaving of the box: nothing is
// written until the focus really moves on.
TEST_F(DBEdit, TheWindowLosingTheFocusWritesNothing) {
    Show(kNameBox + "," + kScoreBox);
    forms::TDBEdit* score = Box("ScoreBox");
    score->SetFocus();
    score->SelectAll();
    testsupport::TypeText(score->Widget(), "-");
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(score->Widget(), &away);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(score->Modified());
    testsupport::PressKey(score->Widget(), Qt::Key_Tab);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"'-' is not a valid integer value for field '分数'"}))
        << "a message ending in a quote gets no full stop";
    EXPECT_TRUE(score->Focused());
    EXPECT_EQ(score->SelText(), "-");
}

TEST_F(DBEdit, TheTextLabelNeverTakesTheFocusOrInput) {
    Show(kNameBox + "," + kNoteText);
    auto* note = window().Get<forms::TDBText>("NoteText");
    EXPECT_EQ(note->Widget()->focusPolicy(), Qt::NoFocus);
    testsupport::ClickAt(note->Widget(), {2, 2});
    testsupport::TypeText(note->Widget(), "x");
    EXPECT_EQ(note->Caption(), "一");
    EXPECT_FALSE(Editing());
    table().Edit();
    table().FieldByName("备注")->SetAsString("改");
    EXPECT_EQ(note->Caption(), "改") << "it follows the field while the record is edited";
}

}  // namespace
