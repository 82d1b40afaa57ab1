// TDBNavigator, for what the score programs do not show: the layout of the shown buttons, the
// repeat of a held Prior or Next (on a clock the test ticks by hand), the buttons never taking
// the focus, the accessible names and tool tips, the pictures drawn at a device pixel ratio of 2,
// a data set that cannot be changed, ConfirmDelete off and Refresh.
#include "forms/dbnavigator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "forms/dbedit.h"
#include "forms/navigator_icons.h"
#include "tests/dbedit/control_window.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using controltest::Window;
using forms::TNavigateBtn;

constexpr TNavigateBtn kAll[] = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
    TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh};

std::string Navigator(const std::string& more = "", int width = 240) {
    return R"({"name": "Nav", "class": "TDBNavigator", "properties": {"Left": 0, "Top": 128,
        "Width": )" +
           std::to_string(width) + R"(, "Height": 25, "DataSource": "DataSource1",
        "TabOrder": 1)" +
           (more.empty() ? "" : ", " + more) + "}}";
}

const std::string kScoreBox = R"({"name": "ScoreBox", "class": "TDBEdit", "properties": {
    "Left": 8, "Top": 8, "Width": 121, "Height": 21, "DataSource": "DataSource1",
    "DataField": "分数", "TabOrder": 0}})";

// The repeat clock of the tests: it only records how it was started, and ticks when told.
class ManualTimer : public forms::TRepeatTimer {
public:
    explicit ManualTimer(std::vector<int>& starts) : starts_(starts) {}
    void Start(int intervalMs) override {
        running_ = true;
        starts_.push_back(intervalMs);
    }
    void Stop() override { running_ = false; }
    bool Running() const { return running_; }
    void Tick() {
        if (running_ && OnTick) {
            OnTick();
        }
    }

private:
    std::vector<int>& starts_;
    bool running_ = false;
};

class DBNavigator : public controltest::ControlTest {
protected:
    void Show(const std::string& controls, const std::string& tableProperties = "") {
        Open(Window(controls, tableProperties));
        ASSERT_TRUE(testsupport::ShowActive(window()));
        nav = window().Get<forms::TDBNavigator>("Nav");
    }
    QAbstractButton* Button(TNavigateBtn b) const { return nav->Button(b); }
    void Press(TNavigateBtn b) const {
        testsupport::ClickAt(Button(b), Button(b)->rect().center());
    }
    std::string Name() const { return table().FieldByName("姓名")->AsString(); }
    std::vector<TNavigateBtn> Enabled() const {
        std::vector<TNavigateBtn> on;
        for (TNavigateBtn b : kAll) {
            if (Button(b)->isEnabled()) {
                on.push_back(b);
            }
        }
        return on;
    }

    forms::TDBNavigator* nav = nullptr;
};

TEST_F(DBNavigator, TenButtonsOf24PixelsInTheirOrder) {
    Show(Navigator());
    int x = 0;
    for (TNavigateBtn b : kAll) {
        EXPECT_EQ(Button(b)->geometry(), QRect(x, 0, 24, 25)) << static_cast<int>(b);
        EXPECT_TRUE(Button(b)->isVisible());
        x += 24;
    }
    nav->SetWidth(245);
    EXPECT_EQ(Button(TNavigateBtn::nbFirst)->width(), 25) << "the spare pixels go to the first";
    EXPECT_EQ(Button(TNavigateBtn::nbRefresh)->geometry(), QRect(221, 0, 24, 25));
}

TEST_F(DBNavigator, VisibleButtonsShareTheWidth) {
    Show(Navigator(R"("VisibleButtons": ["nbPrior", "nbNext", "nbPost"])", 90));
    EXPECT_EQ(Button(TNavigateBtn::nbPrior)->geometry(), QRect(0, 0, 30, 25));
    EXPECT_EQ(Button(TNavigateBtn::nbNext)->geometry(), QRect(30, 0, 30, 25));
    EXPECT_EQ(Button(TNavigateBtn::nbPost)->geometry(), QRect(60, 0, 30, 25));
    EXPECT_FALSE(Button(TNavigateBtn::nbFirst)->isVisible());
    EXPECT_FALSE(nav->ButtonVisible(TNavigateBtn::nbFirst));
    EXPECT_TRUE(nav->ButtonVisible(TNavigateBtn::nbNext));
}

TEST_F(DBNavigator, AnUnknownButtonNameIsAReadError) {
    EXPECT_THROW(Open(Window(Navigator(R"("VisibleButtons": ["nbNext", "nbSideways"])"))),
                 base::EReadError);
}

TEST_F(DBNavigator, EveryButtonHasAnAccessibleNameAndAToolTip) {
    Show(Navigator());
    const std::vector<std::string> english = {"First",  "Prior", "Next", "Last",   "Insert",
                                              "Delete", "Edit",  "Post", "Cancel", "Refresh"};
    std::set<std::string> names;
    for (TNavigateBtn b : kAll) {
        const std::string name = Button(b)->accessibleName().toStdString();
        EXPECT_EQ(name, forms::TDBNavigator::AccessibleName(b));
        // Chinese first, then the English word.
        const std::string& word = english[static_cast<size_t>(b)];
        EXPECT_GT(name.size(), word.size() + 1);
        EXPECT_EQ(name.substr(name.size() - word.size()), word);
        EXPECT_GE(static_cast<unsigned char>(name[0]), 0xE4u) << name;
        EXPECT_FALSE(Button(b)->toolTip().isEmpty());
        EXPECT_EQ(Button(b)->toolTip().toStdString(), forms::TDBNavigator::ToolTip(b));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 10u);
}

// Neither the bar nor its buttons take the focus: a click leaves it in the edit box.
TEST_F(DBNavigator, NeverTakesTheFocus) {
    Show(kScoreBox + "," + Navigator());
    auto* box = window().Get<forms::TDBEdit>("ScoreBox");
    box->SetFocus();
    EXPECT_EQ(nav->Widget()->focusPolicy(), Qt::NoFocus);
    for (TNavigateBtn b : kAll) {
        EXPECT_EQ(Button(b)->focusPolicy(), Qt::NoFocus);
    }
    Press(TNavigateBtn::nbNext);
    EXPECT_EQ(Name(), "李四");
    EXPECT_TRUE(box->Focused());
    testsupport::PressKey(box->Widget(), Qt::Key_Tab);
    EXPECT_TRUE(box->Focused()) << "Tab finds no other control to go to";
}

// Ten more records, for holding a button down a while.
void AddRecords() {
    for (int i = 0; i < 10; ++i) {
        controltest::Exec("INSERT INTO 学生 VALUES ('学生" + std::to_string(i) + "', " +
                          std::to_string(i) + ", NULL)");
    }
}

class DBNavigatorRepeat : public DBNavigator {
protected:
    void ShowWithClock(const std::string& controls) {
        AddRecords();
        Show(controls);
        auto timer = std::make_unique<ManualTimer>(starts);
        clock = timer.get();
        nav->SetRepeatTimer(std::move(timer));
    }
    void Hold(TNavigateBtn b) const {
        QTest::mousePress(Button(b), Qt::LeftButton, {}, Button(b)->rect().center());
    }
    void Release(TNavigateBtn b) const {
        QTest::mouseRelease(Button(b), Qt::LeftButton, {}, Button(b)->rect().center());
    }
    std::int64_t RecNo() const { return table().RecNo(); }

    std::vector<int> starts;
    ManualTimer* clock = nullptr;
};

// Holding Next: one step at 400 ms, then one every 100 ms, and the release's click one more.
TEST_F(DBNavigatorRepeat, HoldingNextStepsAfter400ThenEvery100Ms) {
    ShowWithClock(Navigator());
    Hold(TNavigateBtn::nbNext);
    EXPECT_EQ(RecNo(), 1) << "pressing alone does not move";
    EXPECT_EQ(starts, (std::vector<int>{400}));
    clock->Tick();
    EXPECT_EQ(RecNo(), 2);
    EXPECT_EQ(starts, (std::vector<int>{400, 100}));
    clock->Tick();
    clock->Tick();
    EXPECT_EQ(RecNo(), 4);
    EXPECT_EQ(starts, (std::vector<int>{400, 100, 100, 100}));
    Release(TNavigateBtn::nbNext);
    EXPECT_EQ(RecNo(), 5);
    EXPECT_FALSE(clock->Running());
    clock->Tick();
    EXPECT_EQ(RecNo(), 5);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

// Holding Prior runs back to the first record, where the button turns disabled and the repeat
// stops.
TEST_F(DBNavigatorRepeat, HoldingPriorStopsAtTheFirstRecord) {
    ShowWithClock(Navigator());
    table().MoveBy(2);
    Hold(TNavigateBtn::nbPrior);
    clock->Tick();
    clock->Tick();
    EXPECT_EQ(RecNo(), 1);
    EXPECT_TRUE(clock->Running()) << "BOF is not set until a step finds no record before";
    clock->Tick();
    EXPECT_TRUE(table().Bof());
    EXPECT_FALSE(Button(TNavigateBtn::nbPrior)->isEnabled());
    EXPECT_FALSE(clock->Running());
    Release(TNavigateBtn::nbPrior);
    EXPECT_EQ(RecNo(), 1);
}

TEST_F(DBNavigatorRepeat, OnlyPriorAndNextRepeat) {
    ShowWithClock(Navigator());
    for (TNavigateBtn b : {TNavigateBtn::nbLast, TNavigateBtn::nbFirst, TNavigateBtn::nbEdit,
                           TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh}) {
        Hold(b);
        Release(b);
    }
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(RecNo(), 1);
}

// An action that fails while the button is held is shown once and not tried again until the
// button is released (whose click is a new try).
TEST_F(DBNavigatorRepeat, AFailingStepEndsTheRepeat) {
    ShowWithClock(kScoreBox + "," + Navigator());
    auto* box = window().Get<forms::TDBEdit>("ScoreBox");
    box->SetFocus();
    box->SelectAll();
    testsupport::TypeText(box->Widget(), "-");
    Hold(TNavigateBtn::nbNext);
    clock->Tick();
    EXPECT_FALSE(clock->Running());
    clock->Tick();
    Release(TNavigateBtn::nbNext);
    EXPECT_EQ(testsupport::Boxes().Texts(),
              (std::vector<std::string>{"'-' is not a valid integer value for field '分数'",
                                        "'-' is not a valid integer value for field '分数'"}));
    EXPECT_EQ(RecNo(), 1);
    EXPECT_TRUE(box->Focused());
}

TEST_F(DBNavigator, ADataSetThatCannotBeChangedOnlyMoves) {
    Show(Navigator(), R"("LockType": "ltReadOnly")");
    EXPECT_EQ(Enabled(), (std::vector<TNavigateBtn>{TNavigateBtn::nbNext, TNavigateBtn::nbLast}));
    Press(TNavigateBtn::nbLast);
    EXPECT_EQ(Enabled(), (std::vector<TNavigateBtn>{TNavigateBtn::nbFirst, TNavigateBtn::nbPrior}));
}

TEST_F(DBNavigator, AllDisabledWithoutAnOpenDataSet) {
    Show(Navigator());
    EXPECT_EQ(Enabled().size(), 6u);
    table().Close();
    EXPECT_TRUE(Enabled().empty());
    table().Open();
    EXPECT_EQ(Enabled().size(), 6u);
    nav->SetDataSource(nullptr);
    EXPECT_TRUE(Enabled().empty());
    nav->BtnClick(TNavigateBtn::nbNext);
    EXPECT_EQ(table().RecNo(), 1);
}

TEST_F(DBNavigator, WithoutConfirmDeleteDeletesAtOnce) {
    Show(Navigator(R"("ConfirmDelete": false, "Flat": true, "ShowHint": true)"));
    EXPECT_FALSE(nav->ConfirmDelete());
    EXPECT_TRUE(nav->Flat());
    Press(TNavigateBtn::nbDelete);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
    EXPECT_EQ(controltest::Rows("SELECT 姓名 FROM 学生"),
              (std::vector<std::string>{"李四", "王五"}));
    EXPECT_EQ(Name(), "李四");
}

TEST_F(DBNavigator, RefreshReadsTheRecordsAgain) {
    Show(Navigator());
    table().Next();
    controltest::Exec("UPDATE 学生 SET 分数 = 99 WHERE 姓名 = '李四'");
    EXPECT_EQ(table().FieldByName("分数")->AsInteger(), 61);
    Press(TNavigateBtn::nbRefresh);
    EXPECT_EQ(Name(), "李四");
    EXPECT_EQ(table().FieldByName("分数")->AsInteger(), 99);
}

// The picture of `button` alone, in black on transparent, `side` device pixels square.
QImage Glyph(TNavigateBtn button, int side, qreal ratio) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    forms::PaintNavigatorGlyph(painter, button, QRectF(0, 0, side / ratio, side / ratio),
                               Qt::black);
    return image;
}

int InkPixels(const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return ink;
}

// Whether some aligned 2 x 2 block of device pixels is not of one colour: a picture drawn at the
// device's resolution has such blocks along its slanted and curved edges, one drawn at half
// resolution and scaled up has none.
bool HasDetailFinerThanTwoPixels(const QImage& image) {
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                image.pixel(x + 1, y + 1) != p) {
                return true;
            }
        }
    }
    return false;
}

TEST(NavigatorPictures, AreShapesInsideTheirBoxEachItsOwn) {
    std::set<std::vector<uchar>> seen;
    for (TNavigateBtn b : kAll) {
        const QPainterPath path = forms::NavigatorGlyph(b);
        EXPECT_FALSE(path.isEmpty()) << static_cast<int>(b);
        const QRectF bounds = path.boundingRect();
        EXPECT_TRUE(QRectF(0, 0, forms::kGlyphBox, forms::kGlyphBox).contains(bounds))
            << static_cast<int>(b);
        const QImage image = Glyph(b, 32, 2.0);
        EXPECT_GT(InkPixels(image), 40) << static_cast<int>(b);
        // Only the plus and the minus are all upright edges on whole units.
        if (b != TNavigateBtn::nbInsert && b != TNavigateBtn::nbDelete) {
            EXPECT_TRUE(HasDetailFinerThanTwoPixels(image)) << static_cast<int>(b);
        }
        seen.insert(std::vector<uchar>(image.constBits(), image.constBits() + image.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), 10u);
}

// Each button drawn by itself at a device pixel ratio of 2: the picture shows, and a disabled or
// flat button looks different from an enabled, raised one.
TEST_F(DBNavigator, ButtonsRenderAtDevicePixelRatio2) {
    Show(Navigator());
    auto render = [](QAbstractButton* button) {
        QImage image(button->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::transparent);
        button->render(&image);
        return image;
    };
    for (TNavigateBtn b : kAll) {
        const QImage image = render(Button(b));
        EXPECT_EQ(image.size(), QSize(48, 50));
        EXPECT_TRUE(HasDetailFinerThanTwoPixels(image)) << static_cast<int>(b);
    }
    QAbstractButton* next = Button(TNavigateBtn::nbNext);
    const QImage enabled = render(next);
    next->setEnabled(false);
    EXPECT_NE(render(next), enabled);
    next->setEnabled(true);
    nav->SetFlat(true);
    EXPECT_NE(render(next), enabled);
}

}  // namespace
