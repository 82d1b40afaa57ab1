// querylist over each store: the sample STUDENTS1 made as a file or as a server schema, the listed
// statements picked with real keys and clicks, an action statement pasted and confirmed, one typed
// key by key and cancelled, and 成绩单 read back from the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/program_on_both.h"

namespace {

using programtest::Rows;
using testsupport::Boxes;
using testsupport::ErrorBox;

// Drives the query window through its combo box and checks three things: the rows its grid shows,
// the boxes it raises and the rows in the store. Each test calls Start first, which loads these
// five records and opens the window, so changes made by one test don't reach the next. Expected
// rows come from kScores, which has to list the same values in the same order as this script.
const char* const kData = R"(
    DELETE FROM 成绩单;
    INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
        ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),
        ('赵六', 95, 67, 72), ('陈明', 58, 73, 66);
)";
const Rows kScores = {{"张三", "80", "90", "70"},
                      {"李四", "61", "75", "88"},
                      {"王五", "60", "82", "93"},
                      {"赵六", "95", "67", "72"},
                      {"陈明", "58", "73", "66"}};
// Indexed by combo item. Item 0 sorts by 语文 ascending (58, 60, 61, 80, 95), item 1 keeps marks
// above 60 in table order, so 王五 with exactly 60 drops out, and item 2 sorts those descending (95,
// 80, 61).
const std::vector<Rows> kItemResults = {
    {kScores[4], kScores[2], kScores[1], kScores[0], kScores[3]},
    {kScores[0], kScores[1], kScores[3]},
    {kScores[3], kScores[0], kScores[1]},
};

class QuerylistOnBoth : public testsupport::ProgramOnBoth<TForm1> {
protected:
    QuerylistOnBoth() : ProgramOnBoth("querylist") {}
    void Start() {
        StartOn({"STUDENTS1"}, kData);
        ASSERT_NE(form_, nullptr);
    }
    forms::TComboBox& Combo() { return *form_->ComboBox1; }
    Rows Shown() { return programtest::ShownRows(*form_->DBGrid1); }
    std::vector<std::string> Stored(const std::string& sql) { return Db().Rows("STUDENTS1", sql); }
};

TEST_P(QuerylistOnBoth, StartsWithTheWholeTableAndEachPickRunsItsStatement) {
    Start();
    EXPECT_EQ(Shown(), kScores);
    for (int item : {2, 0, 1}) {
        SCOPED_TRACE(item);
        programtest::ClickItem(Combo(), item);
        EXPECT_EQ(Shown(), kItemResults[static_cast<size_t>(item)]);
    }
    // The clicks end on item 1, from which Down would go to item 2. A text matching no item clears
    // the pick, so Down starts at item 0.
    Combo().SetText("ComboBox1");
    programtest::PressInField(Combo(), Qt::Key_Down);
    EXPECT_EQ(Shown(), kItemResults[0]);
    programtest::PressInField(Combo(), Qt::Key_Down);
    EXPECT_EQ(Shown(), kItemResults[1]);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(QuerylistOnBoth, AnActionStatementRunsOnceConfirmedAndChangesTheStore) {
    Start();
    const std::string update = "update 成绩单 set 语文 = 99 where 姓名 = '张三'";
    programtest::PasteInto(Combo(), update);
    // The question comes first, then the error, because an update yields no rows to show.
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_EQ(Boxes().Shown()[0].title, "Confirm");
    EXPECT_EQ(Boxes().Shown()[0].text, TForm1::kConfirmChange + update);
    EXPECT_EQ(Boxes().Shown()[1], ErrorBox("ADOQuery1: CommandText does not return a result set"));
    EXPECT_EQ(Stored("select 姓名, 语文 from 成绩单 where 语文 = 99"),
              std::vector<std::string>{"张三|99"});
    // With 99 张三 now sorts after 赵六 with 95, so the record moves to the end.
    programtest::ClickItem(Combo(), 0);
    EXPECT_EQ(Shown(),
              (Rows{kScores[4], kScores[2], kScores[1], kScores[3], {"张三", "99", "90", "70"}}));
}

TEST_P(QuerylistOnBoth, ATypedDeleteCancelledLeavesTheStoreAsItWas) {
    Start();
    programtest::DeleteAll(Combo());
    // Emptying the field already ran a rejected text, whose box must not be counted.
    Boxes().Clear();
    Boxes().AnswerEvery("Confirm", "Cancel");
    programtest::TypeInto(Combo(), "delete from 成绩单 where 姓名 = '张三'");
    size_t confirms = 0;
    for (const auto& box : Boxes().Shown()) {
        confirms += box.title == "Confirm" ? 1 : 0;
    }
    // The typed text is already a complete delete at "delete from 成绩单", before the where clause,
    // so at least one question must appear.
    EXPECT_GT(confirms, 0u);
    EXPECT_EQ(Stored("select count(*) from 成绩单"), std::vector<std::string>{"5"});
}

DBSUITE_ON_BOTH_STORES(QuerylistOnBoth);

}  // namespace
