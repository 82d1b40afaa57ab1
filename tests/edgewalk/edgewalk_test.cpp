// edgewalk as the user meets it: the real window over the sample SALES, a copy of the file or a
// server schema, holding the records a case needs, "上一笔" and "下一笔" clicked, the grid driven
// by keys; the current record, the end flags and every box read back after each press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

constexpr const char* kFirst = "移过第一笔了";
constexpr const char* kLast = "移过最后一笔了";
constexpr const char* kClosed = "ADOTable1: Cannot perform this operation on a closed dataset.";

enum class Press { Prior, Next };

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
class EdgewalkTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    EdgewalkTest() : ProgramOnBoth("edgewalk") {}
    // SALES will hold exactly the products `products`, numbered from 1, in this order.
    void WithProducts(const std::vector<std::string>& products) {
        samples_ = {"SALES"};
        sql_ = SalesOfProducts(products);
    }
    // The samples made as WithProducts asked, then the window started as edgewalk's main does.
    void Start() { StartOn(samples_, sql_); }
    void Click(Press press) {
        forms::TButton* button = press == Press::Prior ? form_->Button1 : form_->Button2;
        testsupport::ClickAt(button->Widget(), button->Widget()->rect().center());
    }
    std::string Current() { return form_->ADOTable1->FieldByName("产品")->AsString(); }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADOTable& Table() { return *form_->ADOTable1; }

    std::vector<std::string> samples_;
    std::string sql_;
};

TEST_P(EdgewalkTest, TheWindowIsTheDefinedOne) {
    WithProducts({"A"});
    Start();
    EXPECT_EQ(form_->Caption(), "edgewalk");
    EXPECT_EQ(form_->Left(), 192);
    EXPECT_EQ(form_->Top(), 107);
    EXPECT_EQ(form_->Width(), 346);
    EXPECT_EQ(form_->Height(), 208);
    EXPECT_EQ(form_->Button1->Caption(), "上一笔");
    EXPECT_EQ(form_->Button2->Caption(), "下一笔");
    EXPECT_EQ(form_->Button2->Left(), 88);
    EXPECT_EQ(Grid().Top(), 40);
    EXPECT_EQ(Grid().Height(), 129);
    EXPECT_EQ(Grid().TabOrder(), 2);
    EXPECT_EQ(Table().TableName(), "SALES");
    EXPECT_THAT(gridtest::Titles(Grid()),
                ElementsAre("编号", "产品", "数量", "单价", "日期", "已付款"));
}

struct Step {
    Press press;
    const char* current;
    bool bof;
    bool eof;
    const char* message;  // empty: none
};

TEST_P(EdgewalkTest, PressesOnThreeRecordsFollowTheEndFlags) {
    WithProducts({"A", "B", "C"});
    Start();
    ASSERT_EQ(Current(), "A");
    ASSERT_TRUE(Table().Bof());
    const Step steps[] = {
        {Press::Prior, "A", true, false, kFirst}, {Press::Next, "B", false, false, ""},
        {Press::Next, "C", false, false, ""},     {Press::Next, "C", false, true, kLast},
        {Press::Next, "C", false, true, kLast},   {Press::Prior, "B", false, false, ""},
        {Press::Prior, "A", false, false, ""},    {Press::Prior, "A", true, false, kFirst},
    };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("press " + std::to_string(++step));
        Boxes().Clear();
        Click(s.press);
        EXPECT_EQ(Current(), s.current);
        EXPECT_EQ(Grid().CellText(Grid().CurrentRow(), 1), s.current);
        EXPECT_EQ(Table().Bof(), s.bof);
        EXPECT_EQ(Table().Eof(), s.eof);
        if (*s.message) {
            ASSERT_EQ(Boxes().Shown().size(), 1u);
            const forms::BoxRequest& box = Boxes().Shown().front();
            EXPECT_EQ(box.text, s.message);
            EXPECT_EQ(box.title, "edgewalk");
            EXPECT_EQ(box.icon, forms::BoxIcon::None);
            EXPECT_THAT(box.buttons, ElementsAre("OK"));
        } else {
            EXPECT_TRUE(Boxes().Shown().empty());
        }
    }
}

TEST_P(EdgewalkTest, AfterCtrlEndOrCtrlHomeInTheGridTheFirstPressReportsAtOnce) {
    WithProducts({"A", "B", "C", "D"});
    Start();
    Grid().SetFocus();
    gridtest::Press(Grid(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(Table().Eof());
    Click(Press::Next);
    EXPECT_THAT(Boxes().Texts(), ElementsAre(kLast));
    EXPECT_EQ(Current(), "D");

    Grid().SetFocus();
    gridtest::Press(Grid(), Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(Table().Bof());
    Click(Press::Prior);
    EXPECT_THAT(Boxes().Texts(), ElementsAre(kLast, kFirst));
    EXPECT_EQ(Current(), "A");
}

// On an empty table and on one record each button reports its end at the first press.
class EdgewalkSmallTableTest : public EdgewalkTest {
protected:
    void ExpectEachEndReportedAtOnce(const std::vector<std::string>& products,
                                     const std::string& current) {
        WithProducts(products);
        Start();
        Click(Press::Prior);
        Click(Press::Next);
        Click(Press::Next);
        Click(Press::Prior);
        EXPECT_THAT(Boxes().Texts(), ElementsAre(kFirst, kLast, kLast, kFirst));
        EXPECT_EQ(Table().IsEmpty() ? std::string() : Current(), current);
        EXPECT_EQ(Grid().VisibleRowCount(), static_cast<int>(products.size()));
    }
};

TEST_P(EdgewalkSmallTableTest, OnAnEmptyTableEachButtonReportsItsEndAtTheFirstPress) {
    ExpectEachEndReportedAtOnce({}, "");
}

TEST_P(EdgewalkSmallTableTest, OnOneRecordEachButtonReportsItsEndAtTheFirstPress) {
    ExpectEachEndReportedAtOnce({"A"}, "A");
}

DBSUITE_ON_BOTH_STORES(EdgewalkSmallTableTest);

TEST_P(EdgewalkTest, ACellEditedInTheGridIsSavedByTheNextPressBeforeTheStep) {
    WithProducts({"A", "B", "C"});
    Start();
    gridtest::ClickCell(Grid(), 0, 1);
    gridtest::Type(Grid(), "新品");
    ASSERT_EQ(Table().State(), TDataSetState::dsEdit);
    Click(Press::Next);
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_THAT(Db().Rows("SALES", "SELECT 产品 FROM SALES ORDER BY 编号"),
                ElementsAre("新品", "B", "C"));
}

TEST_P(EdgewalkTest, ARefusedSaveStopsThePressBeforeTheStepAndWithoutMessage) {
    WithProducts({"A", "B", "C"});
    Start();
    // 编号 is the table's key: a second record numbered 2 is refused.
    gridtest::ClickCell(Grid(), 0, 0);
    gridtest::Type(Grid(), "2");
    Click(Press::Next);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
    // Worded alike over both stores; the server names the table as it keeps a name made
    // unquoted, in lower case.
    const std::string sales = OnServer() ? "sales" : "SALES";
    EXPECT_EQ(Boxes().Shown().front().text, "The change was refused by table '" + sales +
                                                "': UNIQUE constraint failed: " + sales + ".编号.");
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_THAT(Db().Rows("SALES", "SELECT 编号, 产品 FROM SALES ORDER BY " + Db().AddedOrder()),
                ElementsAre("1|A", "2|B", "3|C"));
}

// Without the database or its table: one box at start, then each press fails on the closed table.
class EdgewalkMissingTest : public EdgewalkTest {
protected:
    void ExpectEachPressFailsOnTheClosedTable(const std::string& textNames) {
        ASSERT_EQ(Boxes().Shown().size(), 1u);
        EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
        EXPECT_THAT(Boxes().Shown().front().text, testing::HasSubstr(textNames));
        EXPECT_TRUE(form_->Visible());
        EXPECT_EQ(Grid().ColumnCount(), 0);

        Boxes().Clear();
        Click(Press::Prior);
        Click(Press::Next);
        EXPECT_THAT(Boxes().Texts(), ElementsAre(kClosed, kClosed));
        for (const forms::BoxRequest& box : Boxes().Shown()) {
            EXPECT_EQ(box, testsupport::ErrorBox(
                               "ADOTable1: Cannot perform this operation on a closed dataset"));
        }
        EXPECT_TRUE(form_->Visible());
    }
};

TEST_P(EdgewalkMissingTest, WithoutTheDatabaseEachPressFailsOnTheClosedTable) {
    StartOn({});
    ExpectEachPressFailsOnTheClosedTable("SALES.mdb");
}

TEST_P(EdgewalkMissingTest, WithoutTheTableEachPressFailsOnTheClosedTable) {
    StartOn({"SALES"}, "DROP TABLE SALES");
    ExpectEachPressFailsOnTheClosedTable("SALES");
}

DBSUITE_ON_BOTH_STORES(EdgewalkTest);
DBSUITE_ON_BOTH_STORES(EdgewalkMissingTest);

}  // namespace
