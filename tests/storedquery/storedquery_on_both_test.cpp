// storedquery over each store: the sample STUDENTS1 made as a file or as a server schema, the
// button pressed with the mouse, and the list box holding the stored query's rows as the store
// gives them, each value followed by a tab, a null as nothing.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "form.h"
#include "tests/support/box_recorder.h"
#include "tests/support/program_on_both.h"

namespace {

class StoredQueryOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    StoredQueryOnBoth() : ProgramOnBoth("storedquery") {}
    void Press() { QTest::mouseClick(form_->Button1->Widget(), Qt::LeftButton); }
    std::vector<std::string> Items() { return form_->ListBox1->Items().Lines(); }
    // The stored query's rows read by the test itself, as the list shows them.
    std::vector<std::string> Listed() {
        std::vector<std::string> lines;
        for (std::string row : Db().Rows("STUDENTS1", "select * from 语文大于60", "")) {
            std::string line;
            for (char c : row) {
                line += c == '|' ? '\t' : c;
            }
            lines.push_back(line + "\t");
        }
        return lines;
    }
};

TEST_P(StoredQueryOnBoth, EachPressListsTheStoredQuerysRows) {
    StartOn({"STUDENTS1"});
    ASSERT_NE(form_, nullptr);
    EXPECT_TRUE(Items().empty());
    const std::vector<std::string> rows = Listed();
    ASSERT_GT(rows.size(), 1u);
    Press();
    EXPECT_EQ(Items(), rows);
    EXPECT_EQ(Items().front(), "张三\t80\t90\t70\t");
    // A press lists the rows read at the first one: the query does not run again, so another
    // user's change since does not show.
    Db().Exec("STUDENTS1", "UPDATE 成绩单 SET 语文 = 10 WHERE 姓名 = '张三'");
    Press();
    std::vector<std::string> twice = rows;
    twice.insert(twice.end(), rows.begin(), rows.end());
    EXPECT_EQ(Items(), twice);
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(StoredQueryOnBoth);

}  // namespace
