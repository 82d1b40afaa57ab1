// leap as the user meets it: the real window over the sample SALES, a copy of the file or a server
// schema, holding the records a case needs, a count typed into the edit box and "快速移动" clicked;
// the current record, the end flags and every box read back after each press.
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
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace {

using db::TDataSetState;
using testing::ElementsAre;
using testsupport::Boxes;

// The statements that leave SALES holding exactly `products`, numbered from 1, in this order, in
// SQL that both stores take (a true 已付款 written TRUE: the file stores 1, as ever).
std::string SalesOfProducts(const std::vector<std::string>& products) {
    std::string sql = "DELETE FROM SALES;";
    for (size_t i = 0; i < products.size(); ++i) {
        sql += "INSERT INTO SALES VALUES (" + std::to_string(i + 1) + ", '" + products[i] +
               "', 1, 10, '2024-01-01 00:00:00', TRUE);";
    }
    return sql;
}

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class LeapTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    LeapTest() : ProgramOnBoth("leap") {}
    // SALES will hold exactly the products `products`, numbered from 1, in this order.
    void WithProducts(const std::vector<std::string>& products) {
        samples_ = {"SALES"};
        sql_ = SalesOfProducts(products);
    }
    // The samples made as WithProducts asked, then the window started as leap's main does.
    void Start() { StartOn(samples_, sql_); }
    std::vector<std::string> Products() {
        return Db().Rows("SALES", "SELECT 产品 FROM SALES ORDER BY 编号");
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

    std::vector<std::string> samples_;
    std::string sql_;
};

TEST_P(LeapTest, TheWindowIsTheDefinedOne) {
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

TEST_P(LeapTest, CountsOnFiveRecordsFollowTheMovesFlagRules) {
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

TEST_P(LeapTest, TextsThatAreNoIntegerAreRefusedAndMoveNothing) {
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

TEST_P(LeapTest, TheLargestCountWalksToTheLastRecord) {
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

TEST_P(LeapTest, ACountOfZeroStillSavesARecordChangedInTheGrid) {
    WithProducts({"A", "B", "C"});
    Start();
    gridtest::ClickCell(Grid(), 1, 1);
    gridtest::Type(Grid(), "改");
    ASSERT_EQ(Table().State(), TDataSetState::dsEdit);
    Leap("0");
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Current(), "改");
    EXPECT_THAT(Products(), ElementsAre("A", "改", "C"));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(LeapTest, ARefusedConversionMakesNoBrowseModeStep) {
    WithProducts({"A", "B", "C"});
    Start();
    gridtest::ClickCell(Grid(), 1, 1);
    gridtest::Type(Grid(), "改");
    Leap("x");
    EXPECT_THAT(Boxes().Texts(), ElementsAre("'x' is not a valid integer value."));
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_THAT(Products(), ElementsAre("A", "B", "C"));
}

TEST_P(LeapTest, OnAnEmptyTableNoCountMovesAnything) {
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

// Without the database or its table the window starts with the provider's box; valid counts then
// fail on the closed table, invalid ones on the conversion.
class LeapMissingTest : public LeapTest {
protected:
    void ExpectClosedTableSteps(const std::string& textNames) {
        ASSERT_EQ(Boxes().Shown().size(), 1u);
        EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
        EXPECT_THAT(Boxes().Shown().front().text, testing::HasSubstr(textNames));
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
};

TEST_P(LeapMissingTest, WithoutTheDatabaseCountsFailOnTheClosedTable) {
    StartOn({});
    ExpectClosedTableSteps("SALES.mdb");
}

TEST_P(LeapMissingTest, WithoutTheTableCountsFailOnTheClosedTable) {
    StartOn({"SALES"}, "DROP TABLE SALES");
    ExpectClosedTableSteps("SALES");
}

DBSUITE_ON_BOTH_STORES(LeapMissingTest);

}  // namespace

namespace {

// The component holding the focus, by name.
std::string FocusedName(const forms::TForm& form) {
    const forms::TWinControl* active = form.ActiveControl();
    return active ? active->Name() : "(none)";
}

// Tab stays in the grid (next column); Ctrl+Tab and Ctrl+Shift+Tab go round the grid, the edit
// box and the button both ways, also from the grid's cell editor, whose typed text stays.
TEST_P(LeapTest, CtrlTabGoesRoundTheGridTheBoxAndTheButtonBothWays) {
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
TEST_P(LeapTest, CtrlCCopiesTheCurrentCellAndTheEditorIsNamedByItsColumn) {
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

DBSUITE_ON_BOTH_STORES(LeapTest);

}  // namespace
