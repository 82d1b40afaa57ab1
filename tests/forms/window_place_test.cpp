// Where a window stands and how large it is: never smaller than its controls need, moved onto
// the screen when its definition puts it partly off it. (The window manager's real frame is
// checked under a real window manager, in tests/desktop.)
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "forms/form.h"
#include "test_form.h"
#include "tests/support/input.h"

namespace {

using formstest::TTestForm;
using formstest::Window;

QRect Available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(WindowPlace, TheClientAreaIsNeverSmallerThanTheControlsNeed) {
    auto form = forms::NewForm<TTestForm>(Window(
        R"({"name": "Edit1", "class": "TEdit",
            "properties": {"Left": 120, "Top": 96, "Width": 121, "Height": 21}})",
        R"("Left": 10, "Top": 10, "Width": 100, "Height": 80)"));
    EXPECT_EQ(form->ClientWidth(), 241);
    EXPECT_EQ(form->ClientHeight(), 117);
    // A window large enough keeps its size.
    auto roomy = forms::NewForm<TTestForm>(Window(
        R"({"name": "Edit1", "class": "TEdit",
            "properties": {"Left": 8, "Top": 8, "Width": 121, "Height": 21}})",
        R"("Left": 10, "Top": 10, "Width": 276, "Height": 193)"));
    EXPECT_EQ(roomy->Width(), 276);
    EXPECT_EQ(roomy->Height(), 193);
}

struct Place {
    int left, top, width, height;  // as defined
    int shownLeft, shownTop;       // where it shows; -1: the available area's right / bottom
};

TEST(WindowPlace, AWindowPartlyOffTheScreenIsMovedOntoIt) {
    const QRect screen = Available();
    const Place places[] = {
        {100, 50, 276, 193, 100, 50},                           // on the screen: stays
        {screen.width() - 100, 50, 276, 193, -1, 50},           // off the right edge
        {100, screen.height() - 50, 276, 193, 100, -1},         // off the bottom
        {-40, -30, 276, 193, screen.left(), screen.top()},      // off the top left
        {10, 10, screen.width() + 50, 193, screen.left(), 10},  // wider than the screen
    };
    for (const Place& p : places) {
        const std::string bounds =
            "\"Left\": " + std::to_string(p.left) + ", \"Top\": " + std::to_string(p.top) +
            ", \"Width\": " + std::to_string(p.width) + ", \"Height\": " + std::to_string(p.height);
        auto form = forms::NewForm<TTestForm>(Window("", bounds));
        form->Show();
        const int left = p.shownLeft < 0 ? screen.x() + screen.width() - p.width : p.shownLeft;
        const int top = p.shownTop < 0 ? screen.y() + screen.height() - p.height : p.shownTop;
        EXPECT_EQ(form->Left(), left) << bounds;
        EXPECT_EQ(form->Top(), top) << bounds;
        EXPECT_EQ(form->Width(), p.width) << bounds;
    }
}

}  // namespace
