// leap as the user meets it: the real window over a copy of SALES.mdb holding the records a case
// needs, a count typed into the edit box and "快速移动" clicked; the current record, the end flags
// and every box read back after each press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/dbgrid/program_test.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

using db::TDataSetState;
using testing::ElementsAre;
using testsupport::Boxes;

constexpr const char* kFile = "SALES.mdb";

class LeapTest : public gridtest::ProgramTest<TForm1> {
protected:
    LeapTest() : ProgramTest("leap") {}
    // SALES holds exactly the products `products`, numbered from 1, in this order.
    void WithProducts(const std::vector<std::string>& products) {
        InFolderWith({kFile}, gridtest::SalesOfProducts(products));
    }
    // Replaces the edit box's text as a user does (select all, type), then clicks "快速移动".
    void Leap(const std::string& count) {
        QWidget* box = form_->Edit1->Widget();
        testsupport::ClickAt(box, box->rect().center());
        testsupport::PressKey(box, Qt::Key_A, Qt::ControlModifier);
        testsupport::PressKey(box, Qt::Key_Delete);
        testsupport::TypeText(box, count);
        ASSERT_EQ(form_->Edit1->Text(), count);
        QWidget* button = form_->Button1->Widget();
        testsupport::ClickAt(button, button->rect().center());
    }
    std::string Current() { return form_->ADOTable1->FieldByName("产品")->AsString(); }
    db::TADOTable& Table() { return *form_->ADOTable1; }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
};

TEST_F(LeapTest, TheWindowIsTheDefinedOne) {
    WithProducts({"A"});
    Start();
    EXPECT_EQ(form_->Caption(), "leap");
    EXPECT_EQ(form_->Width(), 418);
    EXPECT_EQ(form_->Height(), 202);
    EXPECT_EQ(form_->Button1->Caption(), "快速移动");
    EXPECT_EQ(form_->Edit1->Text(), "");
    EXPECT_EQ(form_->Edit1->Left(), 328);
    EXPECT_EQ(Grid().Height(), 169);
    EXPECT_TRUE(Grid().Focused());
    EXPECT_TRUE(Boxes().Shown().empty());
}

struct Count {
    const char* text;
    const char* current;
    bool bof;
    bool eof;
};

TEST_F(LeapTest, CountsOnFiveRecordsFollowTheMovesFlagRules) {
    WithProducts({"A", "B", "C", "D", "E"});
    Start();
    const Count counts[] = {
        {"-2", "A", true, false},  {"2", "C", false, false},   {"0", "C", false, false},
        {"10", "E", false, true},  {"1", "E", false, true},    {"-1", "D", false, false},
        {"-10", "A", true, false}, {" +3", "D", false, false}, {"$1", "E", false, false},
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(std::string("count \"") + c.text + "\"");
        Leap(c.text);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(Grid().CellText(Grid().CurrentRow(), 1), c.current);
        EXPECT_EQ(Table().Bof(), c.bof);
        EXPECT_EQ(Table().Eof(), c.eof);
        EXPECT_EQ(form_->Edit1->Text(), c.text);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(LeapTest, TextsThatAreNoIntegerAreRefusedAndMoveNothing) {
    WithProducts({"A", "B", "C", "D", "E"});
    Start();
    Leap("2");
    const std::vector<std::string> refused = {"3 ",         "1.5",         "abc", "",
                                              "2147483648", "-2147483649", "- 1"};
    for (const std::string& text : refused) {
        SCOPED_TRACE("count \"" + text + "\"");
        Boxes().Clear();
        Leap(text);
        ASSERT_EQ(Boxes().Shown().size(), 1u);
        EXPECT_EQ(Boxes().Shown().front(),
                  testsupport::ErrorBox("'" + text + "' is not a valid integer value"));
        EXPECT_EQ(Boxes().Shown().front().text, "'" + text + "' is not a valid integer value.");
        EXPECT_EQ(Current(), "C");
        EXPECT_FALSE(Table().Bof());
        EXPECT_FALSE(Table().Eof());
        EXPECT_EQ(form_->Edit1->Text(), text);
    }
}

TEST_F(LeapTest, TheLargestCountWalksToTheLastRecord) {
    WithProducts({"A", "B", "C"});
    Start();
    Leap("2147483647");
    EXPECT_EQ(Current(), "C");
    EXPECT_TRUE(Table().Eof());
    Leap("-2147483648");
    EXPECT_EQ(Current(), "A");
    EXPECT_TRUE(Table().Bof());
    Leap("$FFFFFFFF");
    EXPECT_EQ(Current(), "A");
    Leap("2");
    Leap("$FFFFFFFF");
    EXPECT_EQ(Current(), "B");
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(LeapTest, ACountOfZeroStillSavesARecordChangedInTheGrid) {
    WithProducts({"A", "B", "C"});
    Start();
    gridtest::ClickCell(Grid(), 1, 1);
    gridtest::Type(Grid(), "改");
    ASSERT_EQ(Table().State(), TDataSetState::dsEdit);
    Leap("0");
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Current(), "改");
    EXPECT_THAT(gridtest::Query(kFile, "SELECT 产品 FROM SALES ORDER BY 编号"),
                ElementsAre("A", "改", "C"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_F(LeapTest, ARefusedConversionMakesNoBrowseModeStep) {
    WithProducts({"A", "B", "C"});
    Start();
    gridtest::ClickCell(Grid(), 1, 1);
    gridtest::Type(Grid(), "改");
    Leap("x");
    EXPECT_THAT(Boxes().Texts(), ElementsAre("'x' is not a valid integer value."));
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_THAT(gridtest::Query(kFile, "SELECT 产品 FROM SALES ORDER BY 编号"),
                ElementsAre("A", "B", "C"));
}

TEST_F(LeapTest, OnAnEmptyTableNoCountMovesAnything) {
    WithProducts({});
    Start();
    for (const char* count : {"1", "-1", "0", "5"}) {
        Leap(count);
        EXPECT_TRUE(Table().Bof());
        EXPECT_TRUE(Table().Eof());
        EXPECT_EQ(Grid().VisibleRowCount(), 0);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

struct MissingCase {
    const char* name;
    bool copy;
    const char* sql;
    const char* textNames;
};

class LeapMissingTest : public LeapTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(LeapMissingTest, ValidCountsFailOnTheClosedTableInvalidOnesOnTheConversion) {
    const MissingCase& c = GetParam();
    InFolderWith(c.copy ? std::vector<std::string>{kFile} : std::vector<std::string>{}, c.sql);
    Start();
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown().front().text, testing::HasSubstr(c.textNames));
    EXPECT_EQ(Grid().ColumnCount(), 0);
    Boxes().Clear();
    Leap("1");
    Leap("abc");
    Leap("0");
    EXPECT_THAT(Boxes().Texts(),
                ElementsAre("ADOTable1: Cannot perform this operation on a closed dataset.",
                            "'abc' is not a valid integer value.",
                            "ADOTable1: Cannot perform this operation on a closed dataset."));
    EXPECT_TRUE(form_->Visible());
}

INSTANTIATE_TEST_SUITE_P(Missing, LeapMissingTest,
                         testing::Values(MissingCase{"Database", false, "", "SALES.mdb"},
                                         MissingCase{"Table", true, "DROP TABLE SALES", "SALES"}),
                         [](const testing::TestParamInfo<MissingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// The component holding the focus, by name.
std::string FocusedName(const forms::TForm& form) {
    const forms::TWinControl* active = form.ActiveControl();
    return active ? active->Name() : "(none)";
}

// Tab stays in the grid (next column); Ctrl+Tab and Ctrl+Shift+Tab go round the grid, the edit
// box and the button both ways, also from the grid's cell editor, whose typed text stays.
TEST_F(LeapTest, CtrlTabGoesRoundTheGridTheBoxAndTheButtonBothWays) {
    WithProducts({"A", "B"});
    Start();
    ASSERT_EQ(FocusedName(*form_), "DBGrid1");
    const int column = Grid().CurrentColumn();
    gridtest::Press(Grid(), Qt::Key_Tab);
    EXPECT_EQ(FocusedName(*form_), "DBGrid1");
    EXPECT_EQ(Grid().CurrentColumn(), column + 1);

    std::vector<std::string> forward;
    std::vector<std::string> back;
    for (int i = 0; i < 3; ++i) {
        testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        forward.push_back(FocusedName(*form_));
    }
    for (int i = 0; i < 3; ++i) {
        testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Backtab,
                              Qt::ControlModifier | Qt::ShiftModifier);
        back.push_back(FocusedName(*form_));
    }
    EXPECT_THAT(forward, ElementsAre("Edit1", "Button1", "DBGrid1"));
    EXPECT_THAT(back, ElementsAre("Button1", "Edit1", "DBGrid1"));
    EXPECT_EQ(form_->Edit1->Text(), "");

    gridtest::Press(Grid(), Qt::Key_F2);
    ASSERT_TRUE(Grid().EditorActive());
    gridtest::Type(Grid(), "7");
    testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(FocusedName(*form_), "Edit1");
    EXPECT_EQ(Grid().CellText(Grid().CurrentRow(), Grid().CurrentColumn()), "7");
}

// Ctrl+C on the cells copies the current cell's text; the grid's editor is named by its column.
TEST_F(LeapTest, CtrlCCopiesTheCurrentCellAndTheEditorIsNamedByItsColumn) {
    WithProducts({"甲", "乙"});
    Start();
    QApplication::clipboard()->setText("before");
    gridtest::Press(Grid(), Qt::Key_Down);
    const int column = Grid().CurrentColumn();
    const std::string cell = Grid().CellText(Grid().CurrentRow(), column);
    ASSERT_FALSE(cell.empty());
    gridtest::Press(Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), cell);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);

    gridtest::Press(Grid(), Qt::Key_Right);
    gridtest::Press(Grid(), Qt::Key_F2);
    ASSERT_TRUE(Grid().EditorActive());
    QWidget* editor = QApplication::focusWidget();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(),
              Grid().ColumnTitle(Grid().CurrentColumn()));
}

}  // namespace
