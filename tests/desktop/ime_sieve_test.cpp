// Text from an input method in sieve's combo box and edit box: a condition on the names put
// together with Chinese text that the input method composes and commits, against the same text
// typed key by key. Both roads end in the same texts and the same records shown after "筛选";
// OnChange follows each change the user makes: once a keystroke, once a commit, never for a
// composition still in progress.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "form.h"
#include "forms/application.h"
#include "tests/desktop/input_method.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Boxes;

constexpr const char* kStudents = "STUDENTS1.mdb";

enum class Road { Keys, InputMethod };

// Counts the OnChange events of a control, then lets its own handler (if any) run.
template <class Control>
void CountChanges(Control& control, int& count) {
    control.OnChange = [&count, handler = control.OnChange](base::TComponent* sender) {
        ++count;
        if (handler) {
            handler(sender);
        }
    };
}

class SieveInputMethod : public testing::Test {
protected:
    void SetUp() override {
        programtest::CopySample(kStudents);
        forms::Application().SetExeName("sieve");
        form_ = forms::NewForm<TForm1>();
        ASSERT_TRUE(testsupport::ShowActive(*form_));
        CountChanges(*form_->ComboBox1, fieldChanges_);
        CountChanges(*form_->Edit1, valueChanges_);
    }

    QLineEdit* FieldBox() { return programtest::EditField(*form_->ComboBox1); }
    QLineEdit* ValueBox() { return static_cast<QLineEdit*>(form_->Edit1->Widget()); }
    // Clicks at the end of `line`'s text, where the user then types.
    static void ClickAtEnd(QLineEdit* line) {
        testsupport::ClickAt(line, QPoint(line->width() - 2, line->height() / 2));
        testsupport::PressKey(line, Qt::Key_End);
    }
    // Enters `text` at the end of `line` by `road`; `keys` are what the input method composes.
    static void Enter(Road road, QLineEdit* line, const std::vector<std::string>& keys,
                      const std::string& text) {
        if (road == Road::Keys) {
            programtest::TypeInto(line, text);
        } else {
            ClickAtEnd(line);
            imetest::Enter(keys, text);
        }
    }

    testsupport::ScopedTempDir dir_;
    forms::FormPtr<TForm1> form_;
    int fieldChanges_ = 0;
    int valueChanges_ = 0;
};

TEST_F(SieveInputMethod, TheComboBoxAndTheEditBoxTakeInputMethodText) {
    ClickAtEnd(FieldBox());
    EXPECT_EQ(imetest::FocusObject(), form_->ComboBox1->Widget());
    EXPECT_TRUE(imetest::AcceptsInputMethod()) << "ComboBox1";
    ClickAtEnd(ValueBox());
    EXPECT_EQ(imetest::FocusObject(), ValueBox());
    EXPECT_TRUE(imetest::AcceptsInputMethod()) << "Edit1";
}

// The condition 姓名 = 张三 entered by each road: the same texts and the one record shown.
TEST_F(SieveInputMethod, AConditionEnteredByEachRoadFiltersAlike) {
    struct Case {
        const char* what;
        Road road;
        int fieldChanges;  // the deletion, then one a keystroke or one for the commit
        int valueChanges;
    };
    const Case cases[] = {{"typed", Road::Keys, 3, 2}, {"committed", Road::InputMethod, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fieldChanges_ = 0;
        valueChanges_ = 0;
        programtest::Click(*form_->Button4);
        programtest::DeleteAll(FieldBox());
        Enter(c.road, FieldBox(), {"xing", "ming"}, "姓名");
        programtest::ClickItem(*form_->ComboBox2, 0);
        programtest::DeleteAll(ValueBox());
        valueChanges_ = 0;
        Enter(c.road, ValueBox(), {"zhang", "san"}, "张三");

        EXPECT_EQ(form_->ComboBox1->Text(), "姓名");
        EXPECT_EQ(form_->ComboBox1->ItemIndex(), 0) << "the text is the first item's";
        EXPECT_EQ(form_->ComboBox2->Text(), "=");
        EXPECT_EQ(form_->Edit1->Text(), "张三");
        EXPECT_EQ(fieldChanges_, c.fieldChanges);
        EXPECT_EQ(valueChanges_, c.valueChanges);

        programtest::Click(*form_->Button1);
        EXPECT_EQ(programtest::ShownRows(*form_->DBGrid1),
                  (programtest::Rows{{"张三", "80", "90", "70"}}));
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

// While the input method composes, the text and the events stay as they were; a dropped
// composition changes nothing at all.
TEST_F(SieveInputMethod, ACompositionInProgressIsNoChange) {
    ClickAtEnd(ValueBox());
    ASSERT_TRUE(imetest::AcceptsInputMethod());
    imetest::Compose("wang");
    imetest::Compose("wangwu");
    EXPECT_EQ(form_->Edit1->Text(), "");
    EXPECT_EQ(valueChanges_, 0);
    imetest::Compose("");
    EXPECT_EQ(form_->Edit1->Text(), "");
    EXPECT_EQ(valueChanges_, 0);

    ClickAtEnd(FieldBox());
    imetest::Compose("yu");
    EXPECT_EQ(form_->ComboBox1->Text(), "请选择");
    EXPECT_EQ(fieldChanges_, 0);
    imetest::Commit("语文");
    EXPECT_EQ(form_->ComboBox1->Text(), "请选择语文");
    EXPECT_EQ(fieldChanges_, 1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

}  // namespace
