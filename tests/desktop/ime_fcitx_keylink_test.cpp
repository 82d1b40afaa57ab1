// Pinyin typed with real keys through fcitx5 into keylink's lookup box: the box shows the
// composition in itself while the user composes (the list's text unchanged behind it), and the
// committed characters search the managers as typed ones do.
#include <gtest/gtest.h>

#include <string>

#include "form.h"
#include "forms/application.h"
#include "tests/desktop/ime_fcitx.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(KeylinkFcitx, TheLookupBoxShowsTheCompositionThenSearchesTheCommit) {
    testsupport::ScopedTempDir dir(DBSUITE_SAMPLE_DIR, {"DEPT.mdb"});
    forms::Application().SetExeName("keylink");
    forms::FormPtr<TForm1> form = forms::NewForm<TForm1>();
    ASSERT_TRUE(testsupport::ShowActive(*form));
    forms::TDBLookupComboBox& box = *form->DBLookupComboBox1;
    fcitxtest::Log log;
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return box.Widget()->hasFocus(); }));
    ASSERT_TRUE(fcitxtest::SwitchOn()) << "fcitx5 reports state " << fcitxtest::State();
    const std::string before = box.Text();

    fcitxtest::Type("zhang");
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return log.Composition() == "zhang"; }))
        << "composed: \"" << log.Composition() << "\"";
    EXPECT_EQ(box.Composition(), "zhang");
    EXPECT_EQ(box.Text(), before);

    fcitxtest::Keys({"space"});
    ASSERT_TRUE(fcitxtest::WaitFor([&] { return !log.Committed().empty(); }));
    const std::string committed = log.Committed();
    EXPECT_TRUE(fcitxtest::AllChinese(committed)) << committed;
    EXPECT_EQ(box.Composition(), "");
    EXPECT_EQ(box.SearchText(), committed);
    EXPECT_EQ(box.Text().substr(0, committed.size()), committed)
        << "the manager whose name starts with \"" << committed << "\"";
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

}  // namespace
