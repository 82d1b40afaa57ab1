// sieve as the user meets it: the real window from its real definition over the sample STUDENTS1,
// a copy of the file or a server schema, holding eight known score records; conditions put
// together by picking from the combo boxes and typing, the buttons clicked; the grid, the current
// record and every box read back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/testcore/on_both.h"

namespace {

using testsupport::Boxes;
using testsupport::ErrorBox;
using Names = std::vector<std::string>;

constexpr const char* kConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb;Persist Security Info=False";

// The names in table order. 语文 lies on both sides of 60 and on it (王五 60, 李四 61); 陈明 has
// no 英语. In GBK the names sort 陈明 黄丽 李四 刘洋 王五 杨帆 张三 赵六, in Unicode quite
// differently (刘 张 李 杨 王 赵 陈 黄).
const Names kAll = {"张三", "李四", "王五", "陈明", "赵六", "刘洋", "杨帆", "黄丽"};

// The records of 成绩单 that every test starts with.
const char* const kRecords = R"(
    DELETE FROM 成绩单;
    INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
        ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),
        ('陈明', 58, NULL, 66), ('赵六', 95, 67, 72), ('刘洋', 72, 84, 85),
        ('杨帆', 88, 91, 79), ('黄丽', 45, 60, 52);
)";

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class SieveTest : public testcore::OnBothStores {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(Db().Sample("STUDENTS1"));
        ASSERT_NO_THROW(Db().Exec("STUDENTS1", kRecords));
    }
    void TearDown() override { form_.reset(); }

    void OpenWindow() {
        form_ = forms::NewForm<TForm1>();
        ASSERT_TRUE(testsupport::ShowActive(*form_));
    }

    const forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    QLineEdit* ValueField() { return static_cast<QLineEdit*>(form_->Edit1->Widget()); }

    // Makes the combo box read `text`: a click on the item of that text, else typed over the
    // whole text.
    void Choose(forms::TComboBox& combo, const std::string& text) {
        if (combo.Text() == text) {
            return;
        }
        const int item = combo.Items().IndexOf(text);
        if (item >= 0) {
            programtest::ClickItem(combo, item);
        } else {
            programtest::DeleteAll(combo);
            programtest::TypeInto(combo, text);
        }
        ASSERT_EQ(combo.Text(), text);
    }

    // Puts the condition into the three controls, without pressing "筛选".
    void PutCondition(const std::string& field, const std::string& sign, const std::string& value) {
        Choose(*form_->ComboBox1, field);
        Choose(*form_->ComboBox2, sign);
        programtest::DeleteAll(ValueField());
        programtest::TypeInto(ValueField(), value);
        ASSERT_EQ(form_->Edit1->Text(), value);
    }

    void Filter(const std::string& field, const std::string& sign, const std::string& value) {
        PutCondition(field, sign, value);
        programtest::Click(*form_->Button1);
    }

    std::string CurrentName() { return Grid().CellText(Grid().CurrentRow(), 0); }

    // The grid shows `names` from the first with the first current, as far as they fit; moving
    // through the data set reads exactly `names`. Leaves the first current.
    void ExpectShown(const Names& names, const std::string& when) {
        Names top(names.begin(),
                  names.begin() + std::min<size_t>(names.size(), Grid().RowCapacity()));
        EXPECT_EQ(programtest::ShownColumn(Grid(), 0), top) << when;
        EXPECT_EQ(Grid().CurrentRow(), names.empty() ? -1 : 0) << when;
        db::TADOTable& table = *form_->ADOTable1;
        Names read;
        for (table.First(); !table.Eof(); table.Next()) {
            read.push_back(base::VarToStr(table.FieldValues("姓名")));
        }
        table.First();
        EXPECT_EQ(read, names) << when;
    }

    forms::FormPtr<TForm1> form_;
};

// No database at all: no file in the folder, no schema on the server.
class SieveWithoutTheDatabase : public SieveTest {
protected:
    void SetUp() override {}
};

TEST_P(SieveTest, StartsWithAllRecordsAndTheFieldNamesListedOnce) {
    OpenWindow();
    EXPECT_EQ(form_->Caption(), "filter");
    EXPECT_EQ(form_->ComboBox1->Items().Lines(), (Names{"姓名", "语文", "英语", "数学"}));
    EXPECT_EQ(form_->ComboBox1->Text(), "请选择");
    EXPECT_EQ(form_->ComboBox2->Text(), "请选择");
    EXPECT_EQ(form_->ComboBox2->Items().Lines(), (Names{"=", ">", "<", ">=", "<=", "<>"}));
    EXPECT_EQ(form_->Edit1->Text(), "");
    EXPECT_FALSE(form_->ADOTable1->Filtered());
    EXPECT_EQ(programtest::Titles(Grid()), (Names{"姓名", "语文", "英语", "数学"}));
    EXPECT_EQ(form_->ActiveControl(), form_->DBGrid1);
    ExpectShown(kAll, "at start");

    // Activating the window again, after another one had the focus, appends nothing.
    QWidget other;
    other.setWindowTitle("another window");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form_->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Widget()));
    EXPECT_EQ(form_->ComboBox1->Items().Lines(), (Names{"姓名", "语文", "英语", "数学"}));
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Conditions that raise nothing: the grid shows exactly the records that pass.
TEST_P(SieveTest, TheGridShowsExactlyTheRecordsThatPass) {
    struct Case {
        const char* field;
        const char* sign;
        const char* value;
        Names shown;
    };
    const Case cases[] = {
        // numbers: the text converted, fractions compared as fractions
        {"语文", ">", "60", {"张三", "李四", "赵六", "刘洋", "杨帆"}},
        {"语文", ">", "60.5", {"张三", "李四", "赵六", "刘洋", "杨帆"}},
        {"语文", ">=", "60.5", {"张三", "李四", "赵六", "刘洋", "杨帆"}},
        {"语文", ">=", "60", {"张三", "李四", "王五", "赵六", "刘洋", "杨帆"}},
        {"语文", "<=", "60.5", {"王五", "陈明", "黄丽"}},
        {"语文", "<", "60", {"陈明", "黄丽"}},
        {"语文", "=", "60", {"王五"}},
        {"语文", "=", "60.0", {"王五"}},
        {"语文", "<>", "60", {"张三", "李四", "陈明", "赵六", "刘洋", "杨帆", "黄丽"}},
        {"数学", ">", "85", {"李四", "王五"}},
        // an empty 英语 is less than any text
        {"英语", "<", "70", {"陈明", "赵六", "黄丽"}},
        {"英语", "<=", "60", {"陈明", "黄丽"}},
        {"英语", ">=", "82", {"张三", "王五", "刘洋", "杨帆"}},
        {"英语", ">", "0", {"张三", "李四", "王五", "赵六", "刘洋", "杨帆", "黄丽"}},
        {"英语", "=", "82", {"王五"}},
        {"英语", "<>", "82", {"张三", "李四", "陈明", "赵六", "刘洋", "杨帆", "黄丽"}},
        // texts: byte by byte in GBK, where 张 > 陈 although U+5F20 < U+9648
        {"姓名", "=", "张三", {"张三"}},
        {"姓名", "=", "张三 ", {}},
        {"姓名", "=", "张", {}},
        {"姓名", "<>", "张三 ", kAll},
        {"姓名", "<", "张三", {"李四", "王五", "陈明", "刘洋", "杨帆", "黄丽"}},
        {"姓名", ">", "陈明", {"张三", "李四", "王五", "赵六", "刘洋", "杨帆", "黄丽"}},
        {"姓名", ">=", "赵六", {"赵六"}},
        {"姓名", "<=", "陈明", {"陈明"}},
        // a sign that is none of the six: every record, and the field is not even read
        {"语文", "请选择", "60", kAll},
        {"请选择", "请选择", "", kAll},
        {"请选择", " =", "abc", kAll},
        {"语文", " =", "60", kAll},
        {"语文", "= ", "60", kAll},
        {"语文", "==", "60", kAll},
        {"语文", "", "60", kAll},
        {"语文", "=>", "60", kAll},
    };
    OpenWindow();
    for (const Case& c : cases) {
        const std::string when = std::string(c.field) + " " + c.sign + " \"" + c.value + "\"";
        Filter(c.field, c.sign, c.value);
        EXPECT_TRUE(form_->ADOTable1->Filtered()) << when;
        ExpectShown(c.shown, when);
        EXPECT_TRUE(Boxes().Shown().empty()) << when;
    }
}

// With every 英语 empty, no value text is converted, so a text that is no number raises
// nothing: the null passes "<", "<=" and "<>" and fails the rest.
TEST_P(SieveTest, AnEmptyScorePassesOnlyTheLessAndUnequalSignsWhateverTheText) {
    struct Case {
        const char* sign;
        bool passes;
    };
    const Case cases[] = {{"=", false},  {">", false}, {"<", true},
                          {">=", false}, {"<=", true}, {"<>", true}};
    Db().Exec("STUDENTS1", "UPDATE 成绩单 SET 英语 = NULL");
    OpenWindow();
    for (const char* value : {"abc", "", "60"}) {
        for (const Case& c : cases) {
            const std::string when = std::string("英语 ") + c.sign + " \"" + value + "\"";
            Filter("英语", c.sign, value);
            ExpectShown(c.passes ? kAll : Names{}, when);
        }
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

// A test that raises on every record ends each read: the box twice for "筛选" (the first
// record, then the rows that fill the grid) and twice again for each step; "显示全部记录"
// brings every record back.
TEST_P(SieveTest, AConditionThatCannotBeTestedShowsItsErrorTwiceAPress) {
    struct Case {
        const char* field;
        const char* sign;
        const char* value;
        const char* error;
    };
    const Case cases[] = {
        {"语文", "=", "", "Invalid variant type conversion"},
        {"数学", "<", "sixty", "Invalid variant type conversion"},
        {"请选择", ">", "60", "ADOTable1: Field '请选择' not found"},
        {"语文;英语", "=", "60", "Invalid variant operation"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        const std::string when = std::string(c.field) + " " + c.sign + " \"" + c.value + "\"";
        const forms::BoxRequest box = ErrorBox(c.error);
        Boxes().Clear();
        Filter(c.field, c.sign, c.value);
        EXPECT_EQ(Boxes().Shown(), (std::vector<forms::BoxRequest>{box, box})) << when;
        EXPECT_EQ(Boxes().Shown().front().text, std::string(c.error) + ".") << when;
        EXPECT_EQ(Grid().VisibleRowCount(), 0) << when;
        EXPECT_EQ(Grid().CurrentRow(), -1) << when;
        EXPECT_TRUE(form_->ADOTable1->Bof()) << when;
        EXPECT_TRUE(form_->ADOTable1->Eof()) << when;

        programtest::Click(*form_->Button2);
        EXPECT_EQ(Boxes().Shown().size(), 4u) << when << ", then 下一笔";
        programtest::Click(*form_->Button3);
        EXPECT_EQ(Boxes().Shown(), (std::vector<forms::BoxRequest>(6, box)))
            << when << ", then 上一笔";
        EXPECT_EQ(Grid().VisibleRowCount(), 0) << when;

        programtest::Click(*form_->Button4);
        EXPECT_FALSE(form_->ADOTable1->Filtered()) << when;
        EXPECT_EQ(Boxes().Shown().size(), 6u) << when << ", then 显示全部记录";
        ExpectShown(kAll, when + ", then 显示全部记录");
    }
}

// The condition is what "筛选" captured: changing the three controls afterwards changes
// nothing until it is pressed again.
TEST_P(SieveTest, TheConditionStaysFixedBetweenPresses) {
    const Names above60 = {"张三", "李四", "赵六", "刘洋", "杨帆"};
    OpenWindow();
    Filter("语文", ">", "60");
    ExpectShown(above60, "语文 > 60");

    PutCondition("英语", "<", "70");
    programtest::Click(*form_->Button2);
    EXPECT_EQ(CurrentName(), "李四");
    programtest::Click(*form_->Button3);
    EXPECT_EQ(CurrentName(), "张三");
    ExpectShown(above60, "after the controls changed");

    programtest::Click(*form_->Button1);
    ExpectShown({"陈明", "赵六", "黄丽"}, "英语 < 70 once pressed");
    EXPECT_TRUE(Boxes().Shown().empty());
}

// "下一笔" past the last record shown keeps it current, the grid ending with it; "上一笔"
// before the first keeps it current, the grid starting with it.
TEST_P(SieveTest, TheStepsStayOnTheLastAndTheFirstRecordShown) {
    struct Case {
        const char* what;
        const char* field;  // null: not filtering
        const char* sign;
        const char* value;
        Names shown;
    };
    const Case cases[] = {
        {"all records", nullptr, nullptr, nullptr, kAll},
        {"语文 > 60", "语文", ">", "60", {"张三", "李四", "赵六", "刘洋", "杨帆"}},
        {"姓名 = 张三", "姓名", "=", "张三", {"张三"}},
    };
    OpenWindow();
    for (const Case& c : cases) {
        if (c.field) {
            Filter(c.field, c.sign, c.value);
        }
        const int n = static_cast<int>(c.shown.size());
        for (int i = 1; i < n; ++i) {
            programtest::Click(*form_->Button2);
            ASSERT_EQ(CurrentName(), c.shown[i]) << c.what << ", step " << i;
        }
        for (int again = 0; again < 2; ++again) {
            programtest::Click(*form_->Button2);
            EXPECT_EQ(CurrentName(), c.shown.back()) << c.what << ", 下一笔 at the end";
            EXPECT_EQ(Grid().CurrentRow(), Grid().VisibleRowCount() - 1) << c.what;
            EXPECT_EQ(programtest::ShownColumn(Grid(), 0).back(), c.shown.back()) << c.what;
            EXPECT_TRUE(form_->ADOTable1->Eof()) << c.what;
        }
        for (int i = n - 2; i >= 0; --i) {
            programtest::Click(*form_->Button3);
            ASSERT_EQ(CurrentName(), c.shown[i]) << c.what << ", back to " << i;
        }
        for (int again = 0; again < 2; ++again) {
            programtest::Click(*form_->Button3);
            EXPECT_EQ(CurrentName(), c.shown.front()) << c.what << ", 上一笔 at the start";
            EXPECT_EQ(Grid().CurrentRow(), 0) << c.what;
            EXPECT_EQ(programtest::ShownColumn(Grid(), 0).front(), c.shown.front()) << c.what;
            EXPECT_TRUE(form_->ADOTable1->Bof()) << c.what;
        }
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(SieveTest, ShowAllWhileNotFilteringChangesNothingNotEvenTheCurrentRecord) {
    OpenWindow();
    programtest::Click(*form_->Button2);
    programtest::Click(*form_->Button2);
    ASSERT_EQ(CurrentName(), "王五");
    const programtest::Rows before = programtest::ShownRows(Grid());
    const int row = Grid().CurrentRow();

    programtest::Click(*form_->Button4);
    EXPECT_EQ(CurrentName(), "王五");
    EXPECT_EQ(Grid().CurrentRow(), row);
    EXPECT_EQ(programtest::ShownRows(Grid()), before);
    EXPECT_FALSE(form_->ADOTable1->Filtered());

    // Switching off for real goes to the first record.
    Filter("语文", ">", "60");
    programtest::Click(*form_->Button2);
    ASSERT_EQ(CurrentName(), "李四");
    programtest::Click(*form_->Button4);
    EXPECT_EQ(CurrentName(), "张三");
    ExpectShown(kAll, "after 显示全部记录");
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Without the file: the opening error at start, no field names, the filter buttons only set the
// flag, and each step reports the closed data set.
TEST_P(SieveWithoutTheDatabase, TheStepsReportTheClosedDataSet) {
    const std::string missing =
        programtest::ProviderMessage(kConnection, "成绩单", provider::SourceKind::Table);
    ASSERT_FALSE(missing.empty());
    OpenWindow();
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(missing)});
    EXPECT_FALSE(form_->ADOTable1->Active());
    EXPECT_EQ(form_->ComboBox1->Items().Count(), 0);
    EXPECT_EQ(form_->ComboBox1->Text(), "请选择");
    EXPECT_EQ(Grid().ColumnCount(), 0);

    PutCondition("语文", ">", "60");
    programtest::Click(*form_->Button1);
    EXPECT_TRUE(form_->ADOTable1->Filtered());
    programtest::Click(*form_->Button4);
    EXPECT_FALSE(form_->ADOTable1->Filtered());
    EXPECT_EQ(Boxes().Shown().size(), 1u);

    const forms::BoxRequest closed =
        ErrorBox("ADOTable1: Cannot perform this operation on a closed dataset");
    programtest::Click(*form_->Button2);
    programtest::Click(*form_->Button3);
    EXPECT_EQ(Boxes().Shown(), (std::vector<forms::BoxRequest>{ErrorBox(missing), closed, closed}));
    EXPECT_EQ(Boxes().Shown().back().text,
              "ADOTable1: Cannot perform this operation on a closed dataset.");
    EXPECT_EQ(Grid().ColumnCount(), 0);
}

DBSUITE_ON_BOTH_STORES(SieveTest);
DBSUITE_ON_BOTH_STORES(SieveWithoutTheDatabase);

}  // namespace
