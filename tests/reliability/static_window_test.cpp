// static, the table viewer, on files that fail it, as its user meets them: the real window from
// its real definition, the grid typed into and moved with keys. A file that cannot be opened
// shows the provider's message in one error box and the window opens with an empty grid; a text
// that is no number is refused by a floating point field; a save or delete the provider refuses
// (the file locked by another program, the record changed by another program, the disk full) shows
// the provider's message, the record stays in editing with what was typed, and once the cause is
// gone the same move saves it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/reliability/files.h"
#include "tests/reliability/program_window.h"
#include "tests/reliability/refusal_causes.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using db::TDataSetState;
using gridtest::Press;
using gridtest::RowText;
using reliability::kScoresFile;
using testsupport::Boxes;
using testsupport::ErrorBox;

class StaticWindow : public reliability::ProgramWindow<TForm1> {
protected:
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADODataSet& DataSet() { return *form_->ADODataSet1; }
    // What the user sees when the window could not open its table.
    void ExpectAnEmptyWindow() {
        EXPECT_TRUE(form_->Visible());
        EXPECT_FALSE(DataSet().Active());
        EXPECT_EQ(Grid().ColumnCount(), 0);
        EXPECT_EQ(Grid().VisibleRowCount(), 0);
    }
};

// --- files that cannot be opened ---------------------------------------------------------------

std::vector<reliability::DamagedFile> DamagedButPresent() {
    std::vector<reliability::DamagedFile> files;
    for (const auto& f : reliability::DamagedFiles()) {
        if (std::string(f.name) != "Missing") {  // the missing file: tests/static
            files.push_back(f);
        }
    }
    return files;
}

class StaticOnADamagedFile : public StaticWindow,
                             public testing::WithParamInterface<reliability::DamagedFile> {};

TEST_P(StaticOnADamagedFile, ShowsTheProvidersMessageAndAnEmptyWindow) {
    GetParam().make(kScoresFile);
    const std::string bytes = providertest::ReadBytes(kScoresFile);
    const auto entries = reliability::FolderEntries();
    ASSERT_TRUE(Start());
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    const forms::BoxRequest& box = Boxes().Shown().front();
    EXPECT_EQ(box.icon, forms::BoxIcon::Error);
    EXPECT_EQ(box.title, "static");
    for (const std::string& part : reliability::Mentions(GetParam(), kScoresFile)) {
        EXPECT_NE(box.text.find(part), std::string::npos) << box.text;
    }
    ExpectAnEmptyWindow();
    gridtest::Type(Grid(), "x");
    Press(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(reliability::FolderEntries(), entries);
    EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, StaticOnADamagedFile, testing::ValuesIn(DamagedButPresent()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StaticWindow, AFileTheUserMayNotReadShowsWhyAndAnEmptyWindow) {
    reliability::MakeScores(kScoresFile);
    chmod(kScoresFile, 0);
    {
        providertest::UnprivilegedScope user;
        ASSERT_TRUE(Start());
    }
    EXPECT_EQ(Boxes().Shown(),
              std::vector<forms::BoxRequest>{ErrorBox(
                  "Cannot open the file 'STUDENTS1.mdb': you are not allowed to read it")});
    ExpectAnEmptyWindow();
}

// A file the user may only read (the window runs as an ordinary user, as root may write any
// file): every record is shown, typing starts an edit, and the save is refused with the
// provider's message while the record stays in editing.
TEST_F(StaticWindow, AReadOnlyFileShowsEveryRecordAndRefusesTheSave) {
    reliability::MakeScores(kScoresFile);
    chmod(kScoresFile, 0444);
    const std::string bytes = providertest::ReadBytes(kScoresFile);
    const auto entries = reliability::FolderEntries();
    bool editing = false;
    {
        providertest::UnprivilegedScope user;
        ASSERT_TRUE(Start());
        EXPECT_TRUE(Boxes().Shown().empty());
        EXPECT_EQ(gridtest::Rows(Grid()),
                  (std::vector<std::string>{"张三|80|90|70", "李四|61|75|88", "王五|60|70|80"}));
        gridtest::ClickCell(Grid(), 0, 1);
        gridtest::Type(Grid(), "12");
        editing = DataSet().State() == TDataSetState::dsEdit;
        if (editing) {
            Press(Grid(), Qt::Key_Down);
            EXPECT_EQ(Boxes().Shown(),
                      std::vector<forms::BoxRequest>{ErrorBox(
                          "The database 'STUDENTS1.mdb' is read-only: it cannot be changed")});
            EXPECT_EQ(DataSet().State(), TDataSetState::dsEdit);
            EXPECT_EQ(Grid().CellText(0, 1), "12");
        }
        forms::Application().DestroyForms();
    }
    EXPECT_EQ(reliability::FolderEntries(), entries);
    EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes);
    EXPECT_TRUE(editing) << "the grid took no typing on a read-only file";
}

// A user's score table may hold more fields than the four named; the grid shows them all, and a
// text that is no number typed into a floating point one is refused with the field's message.
TEST_F(StaticWindow, ATextThatIsNoNumberInAFloatingPointCellIsRefusedNamingTheField) {
    reliability::MakeScores(kScoresFile);
    providertest::Exec(kScoresFile,
                       "ALTER TABLE 成绩单 ADD COLUMN 平均 DOUBLE;"
                       "UPDATE 成绩单 SET 平均 = 80.5;");
    ASSERT_TRUE(Start());
    ASSERT_EQ(Grid().ColumnCount(), 5);
    gridtest::ClickCell(Grid(), 0, 4);
    gridtest::Type(Grid(), "8O.5");
    Press(Grid(), Qt::Key_Return);
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(
                                   "'8O.5' is not a valid floating point value for field '平均'")});
    EXPECT_EQ(Grid().CellText(0, 4), "8O.5");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsEdit);
    EXPECT_EQ(providertest::QueryOne(kScoresFile, "SELECT group_concat(平均) FROM 成绩单"),
              "80.5,80.5,80.5");
}

// --- saves the provider refuses --------------------------------------------------------------

const reliability::Cause kLocked = reliability::LockedByAnotherProgram(kScoresFile);
const reliability::Cause kChanged = reliability::ChangedByAnotherProgram(
    kScoresFile, "成绩单", "UPDATE 成绩单 SET 数学 = 71 WHERE 姓名 = '张三'");
const reliability::Cause kFull = reliability::DiskFull(kScoresFile);

class StaticRefusedSave : public StaticWindow,
                          public testing::WithParamInterface<reliability::Cause> {
protected:
    void SetUp() override {
        reliability::MakeScores(kScoresFile);
        ASSERT_TRUE(Start());
    }
    std::vector<std::string> Stored() { return reliability::StoredScores(kScoresFile); }
};

TEST_P(StaticRefusedSave, AnEditStaysInEditingUntilTheCauseIsGone) {
    const reliability::Cause& cause = GetParam();
    const auto before = Stored();
    gridtest::ClickCell(Grid(), 0, 1);
    gridtest::Type(Grid(), "12");
    ASSERT_EQ(DataSet().State(), TDataSetState::dsEdit);
    auto held = cause.start();
    const auto during = Stored();
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(cause.message)});
    EXPECT_EQ(DataSet().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Grid().CurrentRow(), 0);
    EXPECT_EQ(Grid().CellText(0, 1), "12");
    held.reset();
    EXPECT_EQ(Stored(), during);

    if (cause.passes) {
        Press(Grid(), Qt::Key_Down);
        EXPECT_EQ(Boxes().Shown().size(), 1u);
        EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Grid().CurrentRow(), 1);
        EXPECT_EQ(Stored().front(), "张三|12|90|70");
    } else {
        // The user gives the edit up: Esc drops the typing, then the edit.
        Press(Grid(), Qt::Key_Escape);
        Press(Grid(), Qt::Key_Escape);
        EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Stored(), during) << "the other program's change stays";
    }
    EXPECT_EQ(Stored().size(), before.size());
}

TEST_P(StaticRefusedSave, ADeleteKeepsTheRecord) {
    const reliability::Cause& cause = GetParam();
    auto held = cause.start();
    const auto during = Stored();
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_EQ(Boxes().Shown()[0].text, "Delete record?");
    EXPECT_EQ(Boxes().Shown()[1], ErrorBox(cause.message));
    EXPECT_EQ(DataSet().RecordCount(), 3);
    EXPECT_EQ(RowText(Grid(), 0).substr(0, 6), "张三");
    held.reset();
    EXPECT_EQ(Stored(), during);
}

INSTANTIATE_TEST_SUITE_P(Causes, StaticRefusedSave, testing::Values(kLocked, kChanged, kFull),
                         [](const auto& info) { return std::string(info.param.name); });

// A new record cannot be changed by another program, only be kept out by a lock or a full disk.
class StaticRefusedInsert : public StaticRefusedSave {};

TEST_P(StaticRefusedInsert, ANewRecordStaysBeingInsertedUntilTheCauseIsGone) {
    const reliability::Cause& cause = GetParam();
    Press(Grid(), Qt::Key_Insert);
    gridtest::Type(Grid(), "赵六");
    ASSERT_EQ(DataSet().State(), TDataSetState::dsInsert);
    auto held = cause.start();
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(cause.message)});
    EXPECT_EQ(DataSet().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Grid().CellText(Grid().CurrentRow(), 0), "赵六");
    held.reset();
    EXPECT_EQ(Stored().size(), 3u);
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Causes, StaticRefusedInsert, testing::Values(kLocked, kFull),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
