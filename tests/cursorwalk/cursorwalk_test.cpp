// cursorwalk as its user sees it: the real window from its real definition, its five buttons
// clicked with the mouse, counts typed into Edit2, Edit1 and every box shown checked after each
// press. Each walk starts a fresh window on its own database, a file or a server schema.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ado/errors.h"
#include "form.h"
#include "forms/application.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"
#include "tests/support/sqlite_file.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectErrorBoxes;

// The component's error as its box shows it.
std::string Shown(const char* message) {
    return std::string(message) + ".";
}

const std::string kNoCurrent = Shown(ado::msg::kNoCurrentRecord);
const std::string kAfterLast = Shown(ado::msg::kAfterLast);
const std::string kBeforeFirst = Shown(ado::msg::kBeforeFirst);
const std::string kClosed = Shown(ado::msg::kRecordsetClosed);
const std::string kNoObject = "Variant does not reference an automation object.";
const std::string kNullField = "Invalid variant type conversion.";
std::string NotInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value.";
}

// The databases a walk starts on.
enum class Fixture {
    Sample,      // the sample MOVE.mdb: ten rows, field 0 (编号) from 1 to 10
    NullField0,  // three rows, field 0 "甲", null, "丙"
    EmptyTable,  // movetest without rows
    NoTable,     // a MOVE.mdb without movetest
    NoDatabase,  // no MOVE.mdb at all
};

enum class Press { First, Last, Prior, Next, Jump };

const char* Caption(Press press) {
    switch (press) {
        case Press::First:
            return "最前";
        case Press::Last:
            return "最后";
        case Press::Prior:
            return "上一笔";
        case Press::Next:
            return "下一笔";
        case Press::Jump:
            return "快速移动";
    }
    return "?";
}

struct Step {
    Press press;
    std::optional<std::string> count;  // typed into Edit2 before the press, replacing its text
    std::string edit1;                 // Edit1 after the press
    std::string box;                   // the one box the press shows; empty: none
    std::optional<std::string> typed1 = std::nullopt;  // typed into Edit1 before the press
};

struct Walk {
    std::string name;
    Fixture fixture;
    std::string startEdit1;
    std::string startBox;  // empty: none
    std::vector<Step> steps;
};

// Stands in a walk's table for the provider's message about the missing MOVE.mdb, which names the
// test's own temporary folder.
const char* const kMissingFile = "<the missing file>";

std::string MissingFile() {
    return "Could not find file '" + (fs::current_path() / "MOVE.mdb").string() + "'";
}

forms::TButton* ButtonOf(TForm1& form, Press press) {
    switch (press) {
        case Press::First:
            return form.Button1;
        case Press::Last:
            return form.Button2;
        case Press::Prior:
            return form.Button3;
        case Press::Next:
            return form.Button4;
        case Press::Jump:
            return form.Button5;
    }
    return nullptr;
}

// Replaces the text of `edit` as a user does: select all, then type (or delete).
void Retype(forms::TEdit* edit, const std::string& text) {
    edit->SetFocus();
    testsupport::PressKey(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
    if (text.empty()) {
        testsupport::PressKey(edit->Widget(), Qt::Key_Backspace);
    } else {
        testsupport::TypeText(edit->Widget(), text);
    }
    ASSERT_EQ(edit->Text(), text);
}

void Click(TForm1& form, Press press) {
    forms::TButton* button = ButtonOf(form, press);
    ASSERT_EQ(button->Caption(), Caption(press));
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
}

const Walk& WalkNamed(const std::string& name);

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class CursorwalkTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    CursorwalkTest() : ProgramOnBoth("cursorwalk") {}

    // Makes the database MOVE as `fixture` asks.
    void Prepare(Fixture fixture) {
        switch (fixture) {
            case Fixture::Sample:
                ASSERT_NO_THROW(Db().Sample("MOVE"));
                break;
            case Fixture::NullField0:
                ASSERT_NO_THROW(
                    Db().Make("MOVE",
                              "CREATE TABLE movetest (名称 TEXT(10), 编号 INTEGER);"
                              "INSERT INTO movetest VALUES ('甲', 1), (NULL, 2), ('丙', 3);"));
                break;
            case Fixture::EmptyTable:
                ASSERT_NO_THROW(Db().Make(
                    "MOVE", "CREATE TABLE movetest (编号 INTEGER NOT NULL, 内容 TEXT(20));"));
                break;
            case Fixture::NoTable:
                ASSERT_NO_THROW(Db().Make("MOVE", "CREATE TABLE other (编号 INTEGER);"));
                break;
            case Fixture::NoDatabase:
                break;
        }
    }

    // Walks the walk of that name: its database made, a fresh window started, each step's press
    // and what it shows checked.
    void Run(const std::string& name) {
        const Walk& walk = WalkNamed(name);
        ASSERT_NO_FATAL_FAILURE(Prepare(walk.fixture));
        const std::string startBox = walk.startBox == kMissingFile ? MissingFile() : walk.startBox;

        ASSERT_NO_FATAL_FAILURE(StartOn({}));
        TForm1& form = *form_;
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.Edit1->Text(), walk.startEdit1);
        EXPECT_EQ(form.Edit2->Text(), "");
        std::vector<std::string> boxes;
        if (!startBox.empty()) {
            boxes.push_back(startBox);
        }
        ExpectErrorBoxes(boxes, "at start");

        for (size_t i = 0; i < walk.steps.size(); ++i) {
            const Step& step = walk.steps[i];
            const std::string where = "step " + std::to_string(i + 1) + " " + Caption(step.press) +
                                      (step.count ? " with '" + *step.count + "'" : "");
            if (step.typed1) {
                Retype(form.Edit1, *step.typed1);
            }
            if (step.count) {
                Retype(form.Edit2, *step.count);
            }
            Click(form, step.press);
            EXPECT_EQ(form.Edit1->Text(), step.edit1) << where;
            if (!step.box.empty()) {
                boxes.push_back(step.box);
            }
            ExpectErrorBoxes(boxes, where);
            if (step.count) {
                EXPECT_EQ(form.Edit2->Text(), *step.count) << where;
            }
        }
    }
};

// The walks, each shows field 0 and the components' errors.
class CursorwalkWalk : public CursorwalkTest {};

// File only: the provider's message names the missing file's full path.
class CursorwalkWalkOnTheFile : public CursorwalkTest {};

const std::vector<Walk>& Walks() {
    static const std::vector<Walk> walks = {
        Walk{"LastThenFirst",
             Fixture::Sample,
             "1",
             "",
             {{Press::Last, {}, "10", ""}, {Press::First, {}, "1", ""}}},
        Walk{"StepsOnAndBack",
             Fixture::Sample,
             "1",
             "",
             {{Press::Next, {}, "2", ""}, {Press::Next, {}, "3", ""}, {Press::Prior, {}, "2", ""}}},
        // From the last row a step on leaves no current row; every further step on is refused;
        // a step back from there returns to the last row.
        Walk{"NextPastTheLastRow",
             Fixture::Sample,
             "1",
             "",
             {{Press::Last, {}, "10", ""},
              {Press::Next, {}, "", kNoCurrent},
              {Press::Next, {}, "", kAfterLast},
              {Press::Next, {}, "", kAfterLast},
              {Press::Prior, {}, "10", ""}}},
        Walk{"PriorBeforeTheFirstRow",
             Fixture::Sample,
             "1",
             "",
             {{Press::Prior, {}, "", kNoCurrent},
              {Press::Prior, {}, "", kBeforeFirst},
              {Press::Next, {}, "1", ""}}},
        // Edit2 is empty at start: refused before any move, Edit1 keeps its text.
        Walk{"JumpWithEmptyCount",
             Fixture::Sample,
             "1",
             "",
             {{Press::Jump, {}, "1", NotInteger("")}, {Press::Next, {}, "2", ""}}},
        Walk{"JumpByZeroShowsTheSameRow",
             Fixture::Sample,
             "1",
             "",
             {{Press::Next, {}, "2", ""},
              {Press::Jump, "0", "2", ""},
              {Press::Jump, "0", "2", ""},
              {Press::Next, {}, "3", ""}}},
        Walk{"JumpOn",
             Fixture::Sample,
             "1",
             "",
             {{Press::Jump, "4", "5", ""},
              {Press::Jump, " +2", "7", ""},
              {Press::Jump, "$2", "9", ""}}},
        Walk{"JumpBack",
             Fixture::Sample,
             "1",
             "",
             {{Press::Last, {}, "10", ""},
              {Press::Jump, "-3", "7", ""},
              {Press::Jump, "-6", "1", ""}}},
        Walk{"JumpRefusesWhatIsNoWholeNumber",
             Fixture::Sample,
             "1",
             "",
             {{Press::Next, {}, "2", ""},
              {Press::Jump, "abc", "2", NotInteger("abc")},
              {Press::Jump, "3 ", "2", NotInteger("3 ")},
              {Press::Jump, "1.5", "2", NotInteger("1.5")},
              {Press::Jump, "2147483648", "2", NotInteger("2147483648")},
              {Press::Next, {}, "3", ""}}},
        // A jump beyond either end stops there with no current row; a further jump that way is
        // refused, one back into the rows is not; so is a jump by 0 with no current row.
        Walk{"JumpPastEitherEnd",
             Fixture::Sample,
             "1",
             "",
             {{Press::Jump, "20", "", kNoCurrent},
              {Press::Jump, "1", "", kAfterLast},
              {Press::Jump, "0", "", kNoCurrent},
              {Press::Jump, "-1", "10", ""},
              {Press::Jump, "-2147483648", "", kNoCurrent},
              {Press::Jump, "-1", "", kBeforeFirst},
              {Press::First, {}, "1", ""}}},
        Walk{"NullInField0",
             Fixture::NullField0,
             "甲",
             "",
             {{Press::Next, {}, "", kNullField},
              {Press::Next, {}, "丙", ""},
              {Press::Prior, {}, "", kNullField},
              {Press::First, {}, "甲", ""},
              {Press::Jump, "1", "", kNullField}}},
        Walk{"EmptyTable",
             Fixture::EmptyTable,
             "",
             kNoCurrent,
             {{Press::First, {}, "", kNoCurrent},
              {Press::Last, {}, "", kNoCurrent},
              {Press::Next, {}, "", kAfterLast}}},
        // Rs was never created: every move finds no object. "最前" and "最后" clear Edit1 first.
        Walk{"DatabaseMissing",
             Fixture::NoDatabase,
             "",
             kMissingFile,
             {{Press::First, {}, "", kNoObject, "xyz"},
              {Press::Last, {}, "", kNoObject, "xyz"},
              {Press::Prior, {}, "xyz", kNoObject, "xyz"},
              {Press::Next, {}, "xyz", kNoObject},
              {Press::Jump, "1", "xyz", kNoObject},
              {Press::Jump, "", "xyz", NotInteger("")}}},
        // Rs holds a recordset that was never opened: every move is the component's error.
        Walk{"TableMissing",
             Fixture::NoTable,
             "",
             "Cannot find the table or query 'movetest' in 'MOVE.mdb'",
             {{Press::First, {}, "", kClosed, "xyz"},
              {Press::Last, {}, "", kClosed},
              {Press::Prior, {}, "xyz", kClosed, "xyz"},
              {Press::Next, {}, "xyz", kClosed},
              {Press::Jump, "-1", "xyz", kClosed}}}};
    return walks;
}

const Walk& WalkNamed(const std::string& name) {
    for (const Walk& walk : Walks()) {
        if (walk.name == name) {
            return walk;
        }
    }
    throw std::invalid_argument("no walk " + name);
}

TEST_P(CursorwalkWalk, LastThenFirst) {
    Run("LastThenFirst");
}

TEST_P(CursorwalkWalk, StepsOnAndBack) {
    Run("StepsOnAndBack");
}

TEST_P(CursorwalkWalk, NextPastTheLastRow) {
    Run("NextPastTheLastRow");
}

TEST_P(CursorwalkWalk, PriorBeforeTheFirstRow) {
    Run("PriorBeforeTheFirstRow");
}

TEST_P(CursorwalkWalk, JumpWithEmptyCount) {
    Run("JumpWithEmptyCount");
}

TEST_P(CursorwalkWalk, JumpByZeroShowsTheSameRow) {
    Run("JumpByZeroShowsTheSameRow");
}

TEST_P(CursorwalkWalk, JumpOn) {
    Run("JumpOn");
}

TEST_P(CursorwalkWalk, JumpBack) {
    Run("JumpBack");
}

TEST_P(CursorwalkWalk, JumpRefusesWhatIsNoWholeNumber) {
    Run("JumpRefusesWhatIsNoWholeNumber");
}

TEST_P(CursorwalkWalk, JumpPastEitherEnd) {
    Run("JumpPastEitherEnd");
}

TEST_P(CursorwalkWalk, NullInField0) {
    Run("NullInField0");
}

TEST_P(CursorwalkWalk, EmptyTable) {
    Run("EmptyTable");
}

TEST_P(CursorwalkWalk, TableMissing) {
    Run("TableMissing");
}

TEST_P(CursorwalkWalkOnTheFile, DatabaseMissing) {
    Run("DatabaseMissing");
}

// The window: its title, the labels' own font, and the focus order that Tab follows.
TEST_P(CursorwalkTest, WindowAsDefined) {
    ASSERT_NO_FATAL_FAILURE(Prepare(Fixture::Sample));
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    TForm1& form = *form_;
    EXPECT_EQ(form.Caption(), "cursorwalk");
    for (forms::TLabel* label : {form.Label1, form.Label2}) {
        EXPECT_FALSE(label->ParentFont()) << label->Name();
        EXPECT_EQ(label->Font().Name(), "宋体") << label->Name();
        EXPECT_EQ(label->Font().Height(), -13) << label->Name();
    }
    EXPECT_EQ(form.Button1->Font().Name(), "MS Sans Serif");
    std::vector<std::string> order;
    for (forms::TWinControl* control : form.TabList()) {
        order.push_back(control->Name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Edit1", "Button1", "Button2", "Button3", "Button4",
                                               "Edit2", "Button5"}));
    EXPECT_EQ(form.ActiveControl(), form.Edit1);
}

// Space presses the focused button, as a click does.
TEST_P(CursorwalkTest, SpaceOnAFocusedButtonMoves) {
    ASSERT_NO_FATAL_FAILURE(Prepare(Fixture::Sample));
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    TForm1& form = *form_;
    form.Button2->SetFocus();
    testsupport::PressKey(form.Button2->Widget(), Qt::Key_Space);
    EXPECT_EQ(form.Edit1->Text(), "10");
    ExpectErrorBoxes({}, "after Space");
}

DBSUITE_ON_BOTH_STORES(CursorwalkTest);
DBSUITE_ON_BOTH_STORES(CursorwalkWalk);
INSTANTIATE_TEST_SUITE_P(, CursorwalkWalkOnTheFile, ::testing::Values(testcore::Store::File),
                         testcore::StoreTestName);

}  // namespace
