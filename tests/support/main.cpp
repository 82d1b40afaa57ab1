// The main of every test program of the suite: Qt on its offscreen platform (no window reaches a
// screen), the application object initialised as a program's main does, and the box recorder in
// place of the user, cleared before each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "forms/application.h"
#include "tests/support/box_recorder.h"

namespace {

// Puts every test on the same footing: the recorder installed and empty, the program's name as
// started, and no window left over from the test before.
class FreshApplication : public testing::EmptyTestEventListener {
public:
    explicit FreshApplication(std::string exeName) : exeName_(std::move(exeName)) {}

    void OnTestStart(const testing::TestInfo&) override {
        testsupport::Boxes().Clear();
        testsupport::Boxes().Install();
        forms::Application().SetExeName(exeName_);
        forms::Application().SetTitle("");
    }

    void OnTestEnd(const testing::TestInfo&) override { forms::Application().DestroyForms(); }

private:
    std::string exeName_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    forms::Application().Initialize(argc, argv);
    testsupport::Boxes().Install();
    testing::UnitTest::GetInstance()->listeners().Append(
        new FreshApplication(forms::Application().ExeName()));
    return RUN_ALL_TESTS();
}
