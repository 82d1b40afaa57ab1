// The application object: the error box's title and full stop, the message routine, the
// confirmation, the guard around user code, window creation and the message loop.
#include "forms/application.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <stdexcept>

#include "base/events.h"
#include "base/exceptions.h"
#include "forms/message_text.h"
#include "test_form.h"
#include "tests/support/box_recorder.h"
#include "tests/support/real_box.h"

namespace {

using forms::Application;
using forms::BoxIcon;
using forms::BoxRequest;
using testsupport::Boxes;

// Exercises the application object and the message functions around it, ending with a real run of
// the message loop. Boxes go to one of two places: the recorder behind Boxes(), which notes each
// request and gives back the prepared answer, or, while a RealBoxKeys object lives, the real
// dialog driven by timed keys. Two tables check the full stop and the title as plain strings, and
// the ErrorBox tests then find both in whole requests. Application() keeps its program name and
// title from call to call, so a test that compares titles sets them first.
struct FullStopCase {
    const char* message;
    const char* shown;
};

// googletest finds this overload through the argument's type and uses it to name a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const FullStopCase& c, std::ostream* out) {
    *out << '"' << c.message << '"';
}

class ClosingFullStop : public testing::TestWithParam<FullStopCase> {};

TEST_P(ClosingFullStop, IsAddedUnlessTheLastByteSortsAtOrBelowTheFullStop) {
    EXPECT_EQ(forms::WithClosingFullStop(GetParam().message), GetParam().shown);
}

// The last byte decides, compared as unsigned: '!' (0x21) and ',' (0x2C) lie below '.' (0x2E) and
// add nothing, while '/' (0x2F) and '0' (0x30) lie above it and get a stop. The Chinese text ends
// in byte 0xB4, which as a signed char would be negative and miss its stop. Empty text has no last
// byte and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ClosingFullStop,
    testing::Values(FullStopCase{"Done.", "Done."}, FullStopCase{"Stop!", "Stop!"},
                    FullStopCase{"'abc' is not a valid integer value for field 'x'",
                                 "'abc' is not a valid integer value for field 'x'"},
                    FullStopCase{"语文成绩必须在0到100之间", "语文成绩必须在0到100之间."},
                    FullStopCase{"a", "a."},
                    FullStopCase{"ends with a comma,", "ends with a comma,"},
                    FullStopCase{"ends with a slash/", "ends with a slash/."},
                    FullStopCase{"ends with a digit 0", "ends with a digit 0."},
                    FullStopCase{"", ""}));

struct TitleCase {
    const char* path;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.path;
}

class ErrorBoxTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ErrorBoxTitle, IsTheFileNameWithoutExtensionLowerCasedAfterItsFirstLetter) {
    EXPECT_EQ(forms::ErrorBoxTitle(GetParam().path), GetParam().title);
}

// The first letter keeps the case it has and is not raised: "./cursorWalk" gives "cursorwalk".
// Directories are dropped, but only the last extension is, so "My.Tool.bin" gives "My.tool".
INSTANTIATE_TEST_SUITE_P(ProgramNames, ErrorBoxTitle,
                         testing::Values(TitleCase{"sieve", "sieve"}, TitleCase{"Sieve", "Sieve"},
                                         TitleCase{"SIEVE", "Sieve"},
                                         TitleCase{"/opt/suite/bin/SIEVE.EXE", "Sieve"},
                                         TitleCase{"./cursorWalk", "cursorwalk"},
                                         TitleCase{"My.Tool.bin", "My.tool"}));

TEST(ErrorBox, ShowsTheMessageWithItsFullStopTitledByTheProgram) {
    Application().SetExeName("/opt/suite/SIEVE");
    Application().ShowException(base::EDatabaseError("ADOTable1: Field '请选择' not found"));
    // A standard exception takes the same path as the program's own types, full stop included.
    Application().ShowException(std::runtime_error("Invalid variant operation"));
    Application().ShowException(base::Exception("语文成绩必须在0到100之间!"));
    EXPECT_EQ(Boxes().Shown(),
              (std::vector<BoxRequest>{
                  {"Sieve", "ADOTable1: Field '请选择' not found.", BoxIcon::Error, {"OK"}},
                  {"Sieve", "Invalid variant operation.", BoxIcon::Error, {"OK"}},
                  {"Sieve", "语文成绩必须在0到100之间!", BoxIcon::Error, {"OK"}},
              }));
}

// EAbort ends an action silently, so not even an empty box may be requested.
TEST(ErrorBox, AbortShowsNothing) {
    Application().ShowException(base::EAbort());
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST(ErrorBox, LayersWithoutWindowsReachItThroughTheExceptionHook) {
    Application().SetExeName("/x/sieve");
    // The call goes to the base layer, yet the box must come out with the same title and full stop
    // as one from Application().ShowException.
    base::ShowException(
        base::EDatabaseError("ADOTable1: Cannot perform this operation on a closed dataset"));
    // This has to be an ASSERT: with no box recorded, the index 0 below would read past the end.
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown()[0],
              (BoxRequest{"sieve",
                          "ADOTable1: Cannot perform this operation on a closed dataset.",
                          BoxIcon::Error,
                          {"OK"}}));
}

TEST(MessageRoutine, ShowsTheTextAsItIsTitledByTheApplicationWithOkAndNoIcon) {
    Application().SetExeName("/opt/suite/QueryList");
    forms::ShowMessage("select * from 成绩单");
    // Until a title is set, the program's name serves with its case untouched: "QueryList" here,
    // where the error box would say "Querylist". A title once set takes its place.
    Application().SetTitle("其他");
    forms::ShowMessage("no full stop added");
    EXPECT_EQ(Boxes().Shown(), (std::vector<BoxRequest>{
                                   {"QueryList", "select * from 成绩单", BoxIcon::None, {"OK"}},
                                   {"其他", "no full stop added", BoxIcon::None, {"OK"}},
                               }));
}

TEST(Confirmation, AsksWithOkAndCancelAndTellsWhichWasPressed) {
    // The answer is prepared before the question, because MessageDlgConfirm returns only once it
    // has one.
    Boxes().Answer("Cancel");
    EXPECT_FALSE(forms::MessageDlgConfirm("Delete record?"));
    Boxes().Answer("OK");
    EXPECT_TRUE(forms::MessageDlgConfirm("Delete record?"));
    // Both questions leave the same request behind; which button was pressed shows only in the
    // return value.
    BoxRequest expected{"Confirm", "Delete record?", BoxIcon::Question, {"OK", "Cancel"}, 0};
    EXPECT_EQ(Boxes().Shown(), (std::vector<BoxRequest>{expected, expected}));
}

// The real box before a statement, answered from the keyboard: what it confirms loses data, so
// every key but a deliberate move to OK answers Cancel, and a key that was not pressed for the box
// (typed ahead as it opened, the repeat of a key held down) answers nothing.
TEST(Confirmation, TheRealBoxAnswersCancelToEveryKeyButADeliberateOk) {
    using Key = testsupport::RealBoxKeys::Key;
    const std::string kStatement = "这条语句会修改数据库。delete from 成绩单";
    // A key timed at kSettled arrives 100 ms after the box has begun to accept keys, and a key
    // timed at 0 arrives while it still ignores them.
    constexpr int kSettled = forms::TApplication::kQuestionSettleMs + 100;
    // openAtKey holds one entry for each key: whether the box was still open when that key
    // arrived, before it took effect. That is why even the Enter that closes the box counts as
    // true.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool confirmed;
        std::vector<bool> openAtKey;
    };
    // In "Tab typed ahead" an early Tab that still moved the focus would leave Enter on OK and
    // confirm the statement. The third member of a key marks it as an automatic repeat, which is
    // ignored even after the box has settled, so the Esc that follows finds the box open.
    const Case cases[] = {
        {"Enter", {{kSettled, Qt::Key_Return}}, false, {true}},
        {"Space", {{kSettled, Qt::Key_Space}}, false, {true}},
        {"Esc", {{kSettled, Qt::Key_Escape}}, false, {true}},
        {"Tab to OK, then Enter",
         {{kSettled, Qt::Key_Tab}, {kSettled + 20, Qt::Key_Return}},
         true,
         {true, true}},
        {"Tab to OK, then Space",
         {{kSettled, Qt::Key_Tab}, {kSettled + 20, Qt::Key_Space}},
         true,
         {true, true}},
        {"Enter and Space typed ahead as it opens, then Esc",
         {{0, Qt::Key_Return}, {0, Qt::Key_Space}, {kSettled, Qt::Key_Escape}},
         false,
         {true, true, true}},
        {"Tab typed ahead, then Enter",
         {{0, Qt::Key_Tab}, {kSettled, Qt::Key_Return}},
         false,
         {true, true}},
        {"the repeat of an Enter held down, then Esc",
         {{kSettled, Qt::Key_Return, true}, {kSettled + 20, Qt::Key_Escape}},
         false,
         {true, true}},
    };
    for (const Case& c : cases) {
        // The keys are planned before the question is asked, since the call below does not return
        // until the box is closed. The object lives for one case, so its records start empty each
        // time.
        testsupport::RealBoxKeys keys(c.keys);
        EXPECT_EQ(forms::MessageDlgConfirm(kStatement, forms::ConfirmDefault::Cancel), c.confirmed)
            << c.what;
        ASSERT_EQ(keys.Boxes().size(), 1u) << c.what;
        EXPECT_EQ(keys.Boxes()[0].title, "Confirm") << c.what;
        EXPECT_EQ(keys.Boxes()[0].text, kStatement) << c.what;
        EXPECT_EQ(keys.Boxes()[0].buttons, (std::vector<std::string>{"OK", "Cancel"})) << c.what;
        // The focus is noted before the keys act: the cases that Tab to OK expect "Cancel" here
        // too.
        EXPECT_EQ(keys.Boxes()[0].focused, "Cancel") << c.what;
        EXPECT_EQ(keys.OpenAtKey(), c.openAtKey) << c.what;
        // A box that ignored its last key and had to be shut by the helper could pass for a
        // Cancel; this tells the two apart.
        EXPECT_FALSE(keys.ClosedForTheTest()) << c.what;
    }
    // The real box took the place of the recorder, which must have seen none of these questions.
    EXPECT_TRUE(Boxes().Shown().empty());
}

// The data controls' "Delete record?" keeps OK as its default: Enter, once the box has settled,
// confirms; Esc and an Enter typed ahead as it opens do not.
TEST(Confirmation, DeleteRecordTakesOkByDefault) {
    constexpr int kSettled = forms::TApplication::kQuestionSettleMs + 100;
    {
        testsupport::RealBoxKeys keys({{kSettled, Qt::Key_Return}});
        EXPECT_TRUE(forms::MessageDlgConfirm("Delete record?"));
        ASSERT_EQ(keys.Boxes().size(), 1u);
        EXPECT_EQ(keys.Boxes()[0].focused, "OK");
        EXPECT_FALSE(keys.ClosedForTheTest());
    }
    {
        // OK has the focus here, so an Enter at 0 that was not ignored would confirm. The box is
        // still open for the Esc, and that gives the answer.
        testsupport::RealBoxKeys keys({{0, Qt::Key_Return}, {kSettled, Qt::Key_Escape}});
        EXPECT_FALSE(forms::MessageDlgConfirm("Delete record?"));
        EXPECT_EQ(keys.OpenAtKey(), (std::vector<bool>{true, true}));
        EXPECT_FALSE(keys.ClosedForTheTest());
    }
}

// A box that only tells something takes its key at once.
TEST(ErrorBox, TheRealBoxClosesOnEnterAtOnce) {
    // The same Enter at 0 that a question ignores must close this box, which has no settling time.
    testsupport::RealBoxKeys keys({{0, Qt::Key_Return}});
    Application().ShowException(base::EDatabaseError("ADOTable1: gone"));
    ASSERT_EQ(keys.Boxes().size(), 1u);
    EXPECT_EQ(keys.Boxes()[0].text, "ADOTable1: gone.");
    EXPECT_EQ(keys.OpenAtKey(), std::vector<bool>{true});
    EXPECT_FALSE(keys.ClosedForTheTest());
}

// Three of the four calls throw, but only two boxes appear: EAbort is swallowed silently, and an
// int carries no message and so gives "Unknown error.". The count of 4 shows that each call ran in
// spite of the failures before it.
TEST(SafeCall, ShowsWhatEscapesAndGoesOn) {
    Application().SetExeName("rowdump");
    int reached = 0;
    Application().SafeCall([&] {
        ++reached;
        throw base::EOleError("Variant does not reference an automation object");
    });
    Application().SafeCall([&] {
        ++reached;
        throw base::EAbort();
    });
    Application().SafeCall([&] {
        ++reached;
        throw 42;
    });
    Application().SafeCall([&] { ++reached; });
    EXPECT_EQ(reached, 4);
    EXPECT_EQ(Boxes().Texts(), (std::vector<std::string>{
                                   "Variant does not reference an automation object.",
                                   "Unknown error.",
                               }));
}

// The error from the definition does not reach the caller: CreateForm shows it and returns null,
// so callers have to test the pointer.
TEST(CreateForm, AFaultyDefinitionIsShownAndGivesNoWindow) {
    Application().SetExeName("static");
    auto* form = Application().CreateForm<formstest::TTestForm>(
        formstest::Window(R"({"name": "DBGrid9", "class": "TNoSuchGrid"})"));
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application().MainForm(), nullptr);
    EXPECT_EQ(Boxes().Shown(), (std::vector<BoxRequest>{testsupport::ErrorBox(
                                   "Error reading DBGrid9: class TNoSuchGrid not found")}));
    // With no main window Run returns 1 at once, against 0 after a normal close in the next test.
    EXPECT_EQ(Application().Run(), 1);
}

TEST(Run, ShowsTheMainWindowUntilItClosesThenDestroysItsComponents) {
    // The log is shared between tests, so entries left by another one would spoil the comparison
    // at the end.
    formstest::Log().clear();
    std::vector<std::string> events;
    // The definition names its handlers by string, and the Handlers map supplies the code for each
    // name.
    auto* form = Application().CreateForm<formstest::TTestForm>(
        formstest::Window(R"({"name": "Log1", "class": "TLogComponent"},
                             {"name": "Log2", "class": "TLogComponent"})",
                          R"("OnActivate": "Activate", "OnDestroy": "Destroy")"),
        formstest::TTestForm::Handlers{
            {"Activate",
             base::TNotifyEvent([&](base::TComponent*) { events.push_back("activate"); })},
            {"Destroy", base::TNotifyEvent([&](base::TComponent*) {
                 events.push_back("destroy form");
                 formstest::Log().push_back("OnDestroy");
             })},
        });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application().MainForm(), form);
    bool visibleInLoop = false;
    // The timer is set before Run but fires only once the loop is turning, so it sees the window
    // as the loop shows it. Closing the main window from there is what lets Run return.
    QTimer::singleShot(0, [&] {
        visibleInLoop = form->Visible();
        form->Close();
    });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(visibleInLoop);
    // Run has destroyed the form by now, so the local pointer must not be used from here on; only
    // the recorded values are compared.
    EXPECT_EQ(Application().MainForm(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"activate", "destroy form"}));
    // OnDestroy comes while the components still exist, and they then go in reverse order of
    // creation.
    EXPECT_EQ(formstest::Log(),
              (std::vector<std::string>{"OnDestroy", "destroy Log2", "destroy Log1"}));
}

}  // namespace
