// edgewalk as the user meets it: the real window over a copy of SALES.mdb holding the records a
// case needs, "上一笔" and "下一笔" clicked, the grid driven by keys; the current record, the end
// flags and every box read back after each press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
constexpr const char* kFirst = "移过第一笔了";
constexpr const char* kLast = "移过最后一笔了";
constexpr const char* kClosed = "ADOTable1: Cannot perform this operation on a closed dataset.";

enum class Press { Prior, Next };

class EdgewalkTest : public gridtest::ProgramTest<TForm1> {
protected:
    EdgewalkTest() : ProgramTest("edgewalk") {}
    // SALES holds exactly the products `products`, numbered from 1, in this order.
    void WithProducts(const std::vector<std::string>& products) {
        InFolderWith({kFile}, gridtest::SalesOfProducts(products));
    }
    void Click(Press press) {
        forms::TButton* button = press == Press::Prior ? form_->Button1 : form_->Button2;
        testsupport::ClickAt(button->Widget(), button->Widget()->rect().center());
    }
    std::string Current() { return form_->ADOTable1->FieldByName("产品")->AsString(); }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADOTable& Table() { return *form_->ADOTable1; }
};

TEST_F(EdgewalkTest, TheWindowIsTheDefinedOne) {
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

TEST_F(EdgewalkTest, PressesOnThreeRecordsFollowTheEndFlags) {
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

TEST_F(EdgewalkTest, AfterCtrlEndOrCtrlHomeInTheGridTheFirstPressReportsAtOnce) {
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

struct SmallCase {
    const char* name;
    std::vector<std::string> products;
    const char* current;
};

class EdgewalkSmallTableTest : public EdgewalkTest,
                               public testing::WithParamInterface<SmallCase> {};

TEST_P(EdgewalkSmallTableTest, EachButtonReportsItsEndAtTheFirstPress) {
    WithProducts(GetParam().products);
    Start();
    Click(Press::Prior);
    Click(Press::Next);
    Click(Press::Next);
    Click(Press::Prior);
    EXPECT_THAT(Boxes().Texts(), ElementsAre(kFirst, kLast, kLast, kFirst));
    EXPECT_EQ(Table().IsEmpty() ? std::string() : Current(), GetParam().current);
    EXPECT_EQ(Grid().VisibleRowCount(), static_cast<int>(GetParam().products.size()));
}

INSTANTIATE_TEST_SUITE_P(Tables, EdgewalkSmallTableTest,
                         testing::Values(SmallCase{"Empty", {}, ""},
                                         SmallCase{"OneRecord", {"A"}, "A"}),
                         [](const testing::TestParamInfo<SmallCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(EdgewalkTest, ACellEditedInTheGridIsSavedByTheNextPressBeforeTheStep) {
    WithProducts({"A", "B", "C"});
    Start();
    gridtest::ClickCell(Grid(), 0, 1);
    gridtest::Type(Grid(), "新品");
    ASSERT_EQ(Table().State(), TDataSetState::dsEdit);
    Click(Press::Next);
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_THAT(gridtest::Query(kFile, "SELECT 产品 FROM SALES ORDER BY 编号"),
                ElementsAre("新品", "B", "C"));
}

TEST_F(EdgewalkTest, ARefusedSaveStopsThePressBeforeTheStepAndWithoutMessage) {
    WithProducts({"A", "B", "C"});
    Start();
    // 编号 is the table's key: a second record numbered 2 is refused.
    gridtest::ClickCell(Grid(), 0, 0);
    gridtest::Type(Grid(), "2");
    Click(Press::Next);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown().front().text, testing::HasSubstr("UNIQUE"));
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_THAT(gridtest::Query(kFile, "SELECT 编号, 产品 FROM SALES ORDER BY rowid"),
                ElementsAre("1|A", "2|B", "3|C"));
}

struct MissingCase {
    const char* name;
    bool copy;
    const char* sql;
    const char* textNames;
};

class EdgewalkMissingTest : public EdgewalkTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(EdgewalkMissingTest, OneBoxAtStartThenEachPressFailsOnTheClosedTable) {
    const MissingCase& c = GetParam();
    InFolderWith(c.copy ? std::vector<std::string>{kFile} : std::vector<std::string>{}, c.sql);
    Start();
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front().icon, forms::BoxIcon::Error);
    EXPECT_THAT(Boxes().Shown().front().text, testing::HasSubstr(c.textNames));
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

INSTANTIATE_TEST_SUITE_P(Missing, EdgewalkMissingTest,
                         testing::Values(MissingCase{"Database", false, "", "SALES.mdb"},
                                         MissingCase{"Table", true, "DROP TABLE SALES", "SALES"}),
                         [](const testing::TestParamInfo<MissingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
