// Pinyin typed with real keys through fcitx5 into sieve's edit box and the edit field of its
// field combo box: while the user composes, the text and OnChange stay as they were; the commit
// goes in at the caret whole, with one OnChange.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>

#include "form.h"
#include "forms/application.h"
#include "tests/desktop/ime_fcitx.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(SieveFcitx, TheEditBoxesTakeExactlyWhatTheInputMethodCommits) {
    testsupport::ScopedTempDir dir;
    programtest::CopySample("STUDENTS1.mdb");
    forms::Application().SetExeName("sieve");
    forms::FormPtr<TForm1> form = forms::NewForm<TForm1>();
    ASSERT_TRUE(testsupport::ShowActive(*form));
    int changes = 0;
    form->Edit1->OnChange = [&](base::TComponent*) { ++changes; };
    form->ComboBox1->OnChange = [&](base::TComponent*) { ++changes; };

    struct Case {
        const char* what;
        // The widget that receives the keys: the edit box itself, or the line edit inside the
        // combo box.
        QLineEdit* line;
        const char* pinyin;
    };
    const Case cases[] = {
        {"Edit1", static_cast<QLineEdit*>(form->Edit1->Widget()), "zhangsan"},
        {"ComboBox1", programtest::EditField(*form->ComboBox1), "xingming"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log each round, so the first field's commit cannot end the second field's wait for
        // one.
        fcitxtest::Log log;
        changes = 0;
        // The click travels through the X server, so the focus arrives some time after the call
        // returns, hence the wait.
        fcitxtest::Click(c.line, QPoint(c.line->width() - 2, c.line->height() / 2));
        ASSERT_TRUE(fcitxtest::WaitFor([&] { return c.line->hasFocus(); }));
        // With the caret at the end, the commit must land after `before`, which the comparison
        // below relies on.
        fcitxtest::Keys({"End"});
        const QString before = c.line->text();
        ASSERT_TRUE(fcitxtest::SwitchOn()) << "fcitx5 reports state " << fcitxtest::State();

        fcitxtest::Type(c.pinyin);
        // fcitx5 may show "zhang san" for the typed "zhangsan", so the spaces go before comparing.
        // The wait also ensures that the whole composition has arrived before the text and the
        // count are checked.
        ASSERT_TRUE(fcitxtest::WaitFor([&] {
            return fcitxtest::Unspaced(log.Composition()) == c.pinyin;
        })) << "composed: \""
            << log.Composition() << "\"";
        EXPECT_EQ(c.line->text(), before);
        EXPECT_EQ(changes, 0) << "a composition in progress is no change";

        fcitxtest::Keys({"space"});
        ASSERT_TRUE(fcitxtest::WaitFor([&] { return !log.Committed().empty(); }));
        EXPECT_TRUE(fcitxtest::AllChinese(log.Committed())) << log.Committed();
        EXPECT_EQ(c.line->text().toStdString(), before.toStdString() + log.Committed());
        // Counted since the reset at the top of the round: several characters committed together
        // still make one change.
        EXPECT_EQ(changes, 1);
    }
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

}  // namespace
