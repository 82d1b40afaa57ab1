// The main of the tests under a real input method: Qt on the X server ime_fcitx.sh started (not
// offscreen, where no input context runs), the application object initialised as a program's
// main does, the box recorder in place of the user, and no window left over between tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "forms/application.h"
#include "tests/support/box_recorder.h"

namespace {

class FreshWindows : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testsupport::Boxes().Clear(); }
    void OnTestEnd(const testing::TestInfo&) override { forms::Application().DestroyForms(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" ||
               qEnvironmentVariableIsEmpty("QT_IM_MODULE")) {
        fprintf(stderr, "run under ime_fcitx.sh: it starts the X server and fcitx5\n");
        return 2;
    }
    QApplication app(argc, argv);
    forms::Application().Initialize(argc, argv);
    testsupport::Boxes().Install();
    testing::UnitTest::GetInstance()->listeners().Append(new FreshWindows);
    return RUN_ALL_TESTS();
}
