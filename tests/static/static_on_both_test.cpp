// static over each store: the sample STUDENTS1 made as a file or as a server schema, the score
// grid edited with real clicks and keys, and 成绩单 read back from the store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace {

using db::TDataSetState;
using gridtest::ClickCell;
using gridtest::CurrentRowText;
using gridtest::Press;
using gridtest::RowText;
using gridtest::Type;
using testing::ElementsAre;
using testsupport::Boxes;

// Gives each test the window's grid and data set, and Stored() to read the table past the window,
// so what is shown and what was really written can be checked apart.
class StaticOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    StaticOnBoth() : ProgramOnBoth("static") {}
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADODataSet& DataSet() { return *form_->ADODataSet1; }
    // Each record comes back as its values joined by '|', in the order added, so front() is 张三's
    // until that record is deleted.
    std::vector<std::string> Stored() {
        return Db().Rows("STUDENTS1",
                         "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 ORDER BY " + Db().AddedOrder());
    }
};

TEST_P(StaticOnBoth, ShowsTheScoreTableInItsOrder) {
    StartOn({"STUDENTS1"});
    ASSERT_NE(form_, nullptr);
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_THAT(gridtest::Titles(Grid()), ElementsAre("姓名", "语文", "英语", "数学"));
    const std::vector<std::string> stored = Stored();
    EXPECT_EQ(DataSet().RecordCount(), static_cast<std::int64_t>(stored.size()));
    const std::vector<std::string> shown = gridtest::Rows(Grid());
    // The grid may hold fewer rows than the table, so only the rows on show are compared.
    ASSERT_LE(shown.size(), stored.size());
    for (size_t row = 0; row < shown.size(); ++row) {
        std::string expected = stored[row];
        // The store's text has NULL where the grid shows nothing, so a stored 刘洋|72|NULL|85 has to
        // be compared as 刘洋|72||85.
        for (std::string::size_type at; (at = expected.find("NULL")) != std::string::npos;) {
            expected.erase(at, 4);
        }
        EXPECT_EQ(shown[row], expected);
    }
}

TEST_P(StaticOnBoth, ACellEditedAndLeftIsSavedAndKeepsItsPlace) {
    StartOn({"STUDENTS1"});
    ASSERT_NE(form_, nullptr);
    const std::vector<std::string> before = Stored();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    // Typing alone writes nothing; the click on row 2 is what saves the edit.
    EXPECT_EQ(Stored().front(), "张三|80|90|70");
    ClickCell(Grid(), 2, 0);
    EXPECT_EQ(CurrentRowText(Grid()), "王五|60|82|93");
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);
    // The whole table is compared, so a record that moved or a second one that changed would fail
    // too.
    std::vector<std::string> expected = before;
    expected.front() = "张三|99|90|70";
    EXPECT_EQ(Stored(), expected);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(StaticOnBoth, ABadIntegerIsRefusedAndCtrlDeleteRemovesTheRecordAfterOk) {
    StartOn({"STUDENTS1"});
    ASSERT_NE(form_, nullptr);
    const std::vector<std::string> before = Stored();
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "abc");
    Press(Grid(), Qt::Key_Return);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front(),
              testsupport::ErrorBox("'abc' is not a valid integer value for field '语文'"));
    EXPECT_EQ(Stored(), before);
    // The first Escape drops the typed text and the second the edit; the delete below then starts
    // from a record at rest.
    Press(Grid(), Qt::Key_Escape);
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(DataSet().State(), TDataSetState::dsBrowse);

    // Forgets the error box, so that the count below is of the delete question alone.
    Boxes().Clear();
    Press(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front().text, "Delete record?");
    EXPECT_EQ(Stored(), std::vector<std::string>(before.begin() + 1, before.end()));
    EXPECT_EQ(RowText(Grid(), 0), "李四|61|75|88");
}

TEST_P(StaticOnBoth, ARowAnotherUserChangedIsRefusedWhenTheEditIsLeft) {
    StartOn({"STUDENTS1"});
    ASSERT_NE(form_, nullptr);
    // Changed after the window has read its rows: the grid still holds 90 for 英语 while the store
    // has 1.
    Db().Exec("STUDENTS1", "UPDATE 成绩单 SET 英语 = 1 WHERE 姓名 = '张三'");
    ClickCell(Grid(), 0, 1);
    Type(Grid(), "99");
    ClickCell(Grid(), 2, 0);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown().front(),
              testsupport::ErrorBox("The record in '成绩单' has been changed or deleted by another "
                                    "user since it was read"));
    // The refused edit leaves 语文 at 80 and the other user's 1 in place, although the two changed
    // different fields.
    EXPECT_EQ(Stored().front(), "张三|80|1|70");
}

DBSUITE_ON_BOTH_STORES(StaticOnBoth);

}  // namespace
