// deptpick over each store: the sample DEPT made as a file or as a server schema, a department code
// picked or typed with real keys, the employees of exactly that code shown, and text that looks
// like SQL only ever a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/program_on_both.h"

namespace {

using testsupport::Boxes;

// The script empties the table first, so these seven rows are all there is. No row has code D02,
// one has the empty code, and 林前's code starts with a blank, so it must stay apart from the two
// rows of C01.
const char* const kEmployees = R"(
    DELETE FROM 员工名单;
    INSERT INTO 员工名单 (姓名, 部门代号, 职称) VALUES
        ('高红', 'B01', '文员'), ('郑凯', 'C01', '销售经理'), ('吴丹', 'C01', '销售代表'),
        ('唐敏', 'D03', '工程师'), ('冯刚', 'D03', '技术员'), ('无名', '', '实习生'),
        ('林前', ' C01', '文员');
)";

class DeptpickOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    DeptpickOnBoth() : ProgramOnBoth("deptpick") {}
    forms::TComboBox& Combo() { return *form_->ComboBox1; }
    std::vector<std::string> Shown() { return programtest::ShownColumn(*form_->DBGrid1, 0); }
    // Sorted by the order of adding, so that two readings can be compared row by row.
    std::vector<std::string> Stored() {
        return Db().Rows("DEPT", "SELECT * FROM 员工名单 ORDER BY " + Db().AddedOrder());
    }
};

TEST_P(DeptpickOnBoth, APickedOrTypedCodeShowsExactlyThatDepartmentsEmployees) {
    StartOn({"DEPT"}, kEmployees);
    ASSERT_NE(form_, nullptr);
    EXPECT_TRUE(Shown().empty());
    programtest::ClickItem(Combo(), Combo().Items().IndexOf("D03"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"唐敏", "冯刚"}));
    // Up moves from D03 to the item before it, D02, which no employee has, so the grid must empty
    // again.
    programtest::PressInField(Combo(), Qt::Key_Up);
    EXPECT_EQ(Combo().Text(), "D02");
    EXPECT_TRUE(Shown().empty());

    // `before` is set by the program and `typed` is then entered with keys: "C0" plus "1" gives
    // C01 and its two employees.
    struct Step {
        const char* before;
        const char* typed;
        std::vector<std::string> names;
    } steps[] = {
        {"C0", "1", {"郑凯", "吴丹"}},
        {"", "c01", {"郑凯", "吴丹"}},  // codes ignore the letter case of A-Z on both
        {"C01", " ", {}},
        {"", " C01", {"林前"}},
        {"B0", "1", {"高红"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.before) + s.typed);
        Combo().SetText(s.before);
        programtest::TypeInto(Combo(), s.typed);
        EXPECT_EQ(Combo().Text(), std::string(s.before) + s.typed);
        EXPECT_EQ(Shown(), s.names);
    }
    // The emptied text is sent as an empty string, not as null, which would match no row; so the
    // employee with the empty code appears.
    programtest::DeleteAll(Combo());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"无名"}));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(DeptpickOnBoth, ATextThatLooksLikeSqlIsOnlyAValue) {
    StartOn({"DEPT"}, kEmployees);
    ASSERT_NE(form_, nullptr);
    const std::vector<std::string> before = Stored();
    for (const char* text : {"C01' OR '1'='1", "' OR 1=1 --", "C01'; DELETE FROM 员工名单; --",
                             "C01\" OR \"1\"=\"1", ":depID"}) {
        SCOPED_TRACE(text);
        programtest::PasteInto(Combo(), text);
        // Had the paste not arrived whole, the empty grid below would prove nothing.
        ASSERT_EQ(Combo().Text(), text);
        EXPECT_TRUE(Shown().empty());
        // The grid is empty whether or not the DELETE in the third text ran; only the stored rows
        // tell.
        EXPECT_EQ(Stored(), before);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(DeptpickOnBoth);

}  // namespace
