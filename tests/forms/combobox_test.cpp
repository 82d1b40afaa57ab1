// TComboBox: a pick (by mouse, by the arrow keys in the closed or the open list) replaces the text
// and raises OnClick then OnChange; every change typed raises OnChange once with the text as it
// stands; text set by the program or the definition raises nothing.
#include "forms/combobox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

#include "base/exceptions.h"
#include "test_form.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using formstest::Notify;
using formstest::TTestForm;
using formstest::Window;
using Events = std::vector<std::string>;

// Each test works on a new form with one combo box whose two handlers write every event down
// together with the text and item index at that moment, so the order of events and the state they
// see are checked in one comparison. Input goes to the box while the list is closed and to the
// list's own view while it is open. Program calls such as SetText and SetItemIndex leave the event
// list alone, and tests use them to prepare a state before the input under test.
class ComboBox : public testing::Test {
protected:
    // The text matches none of the items, so a test starts with item index -1.
    void SetUp() override { Make(R"("Text": "ComboBox1", "Items": ["语文", "英语", "数学"])"); }

    // The settings are pasted after a trailing comma inside "properties", so they must hold at
    // least one member and no comma at the end. A second call replaces the form and points combo
    // at the new box. If the definition is refused, the exception leaves before either assignment,
    // and the former form stays in place.
    void Make(const std::string& settings) {
        form = forms::NewForm<TTestForm>(
            Window(R"({"name": "ComboBox1", "class": "TComboBox", "properties": {
                         "Left": 72, "Top": 8, "Width": 289, "Height": 21, "ItemHeight": 13,
                         "TabOrder": 0, "OnChange": "ComboBox1Change", "OnClick": "ComboBox1Click",
                         )" +
                   settings + "}}"),
            TTestForm::Handlers{
                {"ComboBox1Change", Notify([this](base::TComponent*) { Record("Change"); })},
                {"ComboBox1Click", Notify([this](base::TComponent*) {
                     // Noted before the throw, so a failing OnClick still appears in the list.
                     Record("Click");
                     if (failClick) {
                         throw base::Exception("picked wrong");
                     }
                 })},
            });
        combo = form->Get<forms::TComboBox>("ComboBox1");
        ASSERT_TRUE(testsupport::ShowActive(*form));
    }

    // Each event with the text and the item index as they stand when it is raised.
    void Record(const char* event) {
        events.push_back(std::string(event) + " " + combo->Text() + " " +
                         std::to_string(combo->ItemIndex()));
    }

    QWidget* Box() const { return combo->Widget(); }
    QAbstractItemView* List() const { return static_cast<QAbstractItemView*>(combo->ListView()); }

    // Waits for the list's window to be on screen, as clicks on its rows need it there. An ASSERT
    // in a helper leaves only the helper, not the test that called it.
    void Open() {
        combo->SetDroppedDown(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(List()->window()));
        List()->viewport()->update();
    }

    // visualRect gives the row's place in the viewport's coordinates, so the click must go to the
    // viewport and not to the view. The list has to be open.
    void ClickItem(int row) {
        QRect rect = List()->visualRect(List()->model()->index(row, 0));
        testsupport::ClickAt(List()->viewport(), rect.center());
    }

    forms::FormPtr<TTestForm> form;
    forms::TComboBox* combo = nullptr;
    Events events;
    bool failClick = false;
};

TEST_F(ComboBox, TheDefinitionsTextAndItemsRaiseNothing) {
    EXPECT_EQ(combo->Text(), "ComboBox1");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Items().Lines(), (std::vector<std::string>{"语文", "英语", "数学"}));
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboBox, APickByMouseReplacesTheTextThenRaisesClickThenChange) {
    Open();
    ClickItem(1);
    // Text and index are both in place when OnClick is raised, before OnChange follows.
    EXPECT_EQ(events, (Events{"Click 英语 1", "Change 英语 1"}));
    EXPECT_FALSE(combo->DroppedDown());
    Open();
    ClickItem(1);  // the same item again is a pick again
    EXPECT_EQ(events, (Events{"Click 英语 1", "Change 英语 1", "Click 英语 1", "Change 英语 1"}));
}

TEST_F(ComboBox, TheReleaseOfThePressThatOpenedTheListPicksNothing) {
    Open();
    QRect rect = List()->visualRect(List()->model()->index(1, 0));
    // A release with no press in the list stands for the end of the press that opened it. The full
    // click afterwards shows that the list was not left deaf.
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(combo->DroppedDown());
    ClickItem(1);
    EXPECT_EQ(events, (Events{"Click 英语 1", "Change 英语 1"}));
}

TEST_F(ComboBox, TheListOpensOnTheCurrentItem) {
    combo->SetItemIndex(2);
    Open();
    EXPECT_EQ(List()->currentIndex().row(), 2);
    combo->SetDroppedDown(false);
    // "typed" matches no item, so the list must open with no current row and not keep row 2 from
    // before.
    combo->SetText("typed");
    Open();
    EXPECT_FALSE(List()->currentIndex().isValid());
}

// Five keys give four picks: the index goes from -1 to 0, 1 and 2, stays at 2 on the fourth Down,
// and returns to 1 on Up.
TEST_F(ComboBox, ArrowKeysInTheClosedBoxPickTheNextOrPreviousItem) {
    testsupport::PressKey(Box(), Qt::Key_Down);  // no item yet: the first
    testsupport::PressKey(Box(), Qt::Key_Down);
    testsupport::PressKey(Box(), Qt::Key_Down);
    testsupport::PressKey(Box(), Qt::Key_Down);  // at the last: nothing
    testsupport::PressKey(Box(), Qt::Key_Up);
    EXPECT_EQ(events, (Events{"Click 语文 0", "Change 语文 0", "Click 英语 1", "Change 英语 1",
                              "Click 数学 2", "Change 数学 2", "Click 英语 1", "Change 英语 1"}));
    EXPECT_FALSE(combo->DroppedDown());
}

// Starting at 0, each Down is a pick of its own, to 1 and then 2. Enter finds the highlighted item
// already picked and adds no events.
TEST_F(ComboBox, ArrowKeysInTheOpenListPickAsTheyMoveAndEnterOnlyCloses) {
    combo->SetItemIndex(0);
    Open();
    testsupport::PressKey(List(), Qt::Key_Down);
    EXPECT_TRUE(combo->DroppedDown());
    testsupport::PressKey(List(), Qt::Key_Down);
    testsupport::PressKey(List(), Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(events, (Events{"Click 英语 1", "Change 英语 1", "Click 数学 2", "Change 数学 2"}));
    EXPECT_EQ(combo->Text(), "数学");
}

TEST_F(ComboBox, EnterInTheOpenListPicksTheItemUnderTheHighlight) {
    Open();
    // This moves the highlight but picks nothing, so Enter has a pick left to make, unlike after
    // the arrow keys.
    List()->setCurrentIndex(List()->model()->index(2, 0));  // as hovering does
    testsupport::PressKey(List(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(events, (Events{"Click 数学 2", "Change 数学 2"}));
}

TEST_F(ComboBox, AltDownOpensTheListWithoutAPick) {
    // Without Alt the same key would have picked the first item and replaced the text.
    testsupport::PressKey(Box(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(combo->Text(), "ComboBox1");
}

TEST_F(ComboBox, EscClosesTheListWithoutAPick) {
    Open();
    testsupport::PressKey(List(), Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(combo->Text(), "ComboBox1");
}

TEST_F(ComboBox, EveryKeystrokeRaisesChangeOnceWithTheTextAsItStands) {
    combo->SetText("");
    testsupport::TypeText(Box(), "select 姓名");
    // Six letters, a space and two Chinese characters make nine keystrokes. The check is fatal
    // because events[7], the eighth of them, is read below.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events.front(), "Change s -1");
    EXPECT_EQ(events[7], "Change select 姓 -1");
    EXPECT_EQ(events.back(), "Change select 姓名 -1");
    // Backspace takes off a whole character, though it is three bytes long in UTF-8.
    testsupport::PressKey(Box(), Qt::Key_Backspace);
    EXPECT_EQ(events.back(), "Change select 姓 -1");
    EXPECT_EQ(events.size(), 10u);
}

TEST_F(ComboBox, TypingAnItemsTextMakesItTheCurrentItem) {
    combo->SetText("");
    testsupport::TypeText(Box(), "英语");
    // The index is looked up again after each change: the first character alone matches nothing,
    // and the whole word matches item 1. Typing raises no OnClick, and the Down that follows moves
    // on from 1 to 2.
    EXPECT_EQ(events, (Events{"Change 英 -1", "Change 英语 1"}));
    testsupport::PressKey(Box(), Qt::Key_Down);
    EXPECT_EQ(events.back(), "Change 数学 2");
}

TEST_F(ComboBox, DeletingAndPastingAreOneChangeEach) {
    combo->SetText("");
    QApplication::clipboard()->setText(QStringLiteral("select * from 通讯录"));
    testsupport::PressKey(Box(), Qt::Key_V, Qt::ControlModifier);
    testsupport::PressKey(Box(), Qt::Key_A, Qt::ControlModifier);
    testsupport::PressKey(Box(), Qt::Key_Delete);
    // Selecting all raises nothing. The two spaces in the last entry enclose the empty text left
    // by the deletion.
    EXPECT_EQ(events, (Events{"Change select * from 通讯录 -1", "Change  -1"}));
}

TEST_F(ComboBox, TextAndItemIndexSetByTheProgramRaiseNothing) {
    combo->SetText("select * from 成绩单");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "英语");
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->Text(), "");
    // Text and index follow each other both ways: text equal to an item makes that item current,
    // and index -1 empties the text.
    combo->SetText("数学");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_TRUE(events.empty());
}

// A plain QComboBox makes the first item added to an empty list current, which would replace the
// text. The second round, after Clear, adds to an empty list again and must not do so either.
TEST_F(ComboBox, ItemsAddedToAnEmptyBoxLeaveItsTextAsItIs) {
    Make(R"("Text": "请选择")");
    combo->Items().Add("姓名");
    combo->Items().Add("语文");
    EXPECT_EQ(combo->Text(), "请选择");
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->Items().Clear();
    combo->Items().Add("英语");
    EXPECT_EQ(combo->Text(), "请选择");
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboBox, TheWheelAndPageKeysChangeNothing) {
    // An angle of -120 is one notch of a common wheel towards the user, enough to move a plain
    // QComboBox on by one item.
    QWheelEvent wheel(QPointF(5, 5), Box()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Box(), &wheel);
    testsupport::PressKey(Box(), Qt::Key_PageDown);
    EXPECT_EQ(combo->Text(), "ComboBox1");
    EXPECT_TRUE(events.empty());
}

// The pick itself has happened, as the event already shows 语文 and index 0; the exception only cuts
// off the OnChange that would follow.
TEST_F(ComboBox, AnErrorInOnClickIsShownAndOnChangeOfThatPickIsNotRaised) {
    failClick = true;
    testsupport::PressKey(Box(), Qt::Key_Down);
    EXPECT_EQ(events, (Events{"Click 语文 0"}));
    EXPECT_EQ(testsupport::Boxes().Texts(), (std::vector<std::string>{"picked wrong."}));
}

TEST_F(ComboBox, OnlyTheDropDownStyleIsProvided) {
    EXPECT_THROW(Make(R"("Style": "csSimple")"), base::EReadError);
    Make(R"("Style": "csDropDown", "ImeName": "中文 (简体) - 智能 ABC", "Sorted": false)");
    EXPECT_EQ(combo->Style(), "csDropDown");
}

}  // namespace
