// deptpick as the user meets it: the real window from its real definition over the sample DEPT, a
// copy of the file or a server schema, holding known employees (one with an empty code, one whose
// code has a blank before it); codes picked by mouse and by arrow key, typed key by key, pasted;
// the grid, every box and every statement and parameter value sent read back, the store read with
// SQLite or libpq.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace {

using testsupport::Boxes;

constexpr const char* kDept = "DEPT";
// The statement as the provider receives it: the marker a positional parameter.
constexpr const char* kSent = "Select * FROM  员工名单 Where 部门代号 = ?\r\n";
const std::vector<std::string> kTitles = {"姓名", "部门代号", "职称"};
const std::vector<std::string> kNone;

// Every test runs over the file and over a server schema (tests/testcore/on_both.h).
class DeptpickTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    DeptpickTest() : ProgramOnBoth("deptpick") {}

    // The sample with the known employees, then the window started as deptpick's main does.
    void OpenWindow() {
        ASSERT_NO_THROW(Db().Sample(kDept));
        ASSERT_NO_THROW(Db().Exec(kDept, R"(
            DELETE FROM 员工名单;
            INSERT INTO 员工名单 (姓名, 部门代号, 职称) VALUES
                ('高红', 'B01', '文员'), ('郑凯', 'C01', '销售经理'), ('吴丹', 'C01', '销售代表'),
                ('唐敏', 'D03', '工程师'), ('冯刚', 'D03', '技术员'), ('无名', '', '实习生'),
                ('林前', ' C01', '文员');
        )"));
        employees_ = Stored();
        StartOn({});
        ASSERT_GE(Grid().RowCapacity(), 3) << "the largest department must fit into the grid";
    }
    std::vector<std::string> Stored() {
        return Db().Rows(kDept, "SELECT * FROM 员工名单 ORDER BY " + Db().AddedOrder());
    }

    forms::TComboBox& Combo() { return *form_->ComboBox1; }
    const forms::TDBGrid& Grid() { return *form_->DBGrid1; }

    // The grid shows the titles and exactly these employees, from the first.
    void ExpectEmployees(const std::vector<std::string>& names, const std::string& when) {
        EXPECT_TRUE(form_->ADOQuery1->Active()) << when;
        EXPECT_EQ(programtest::Titles(Grid()), kTitles) << when;
        EXPECT_EQ(programtest::ShownColumn(Grid(), 0), names) << when;
        EXPECT_EQ(Grid().CurrentRow(), names.empty() ? -1 : 0) << when;
    }

    // Since the last Clear, one run of the unchanged statement with `code` as the text value of
    // its parameter.
    void ExpectOneRunWith(const std::string& code, const std::string& when) {
        ASSERT_EQ(sent_.All().size(), 1u) << when;
        EXPECT_EQ(sent_.All()[0].source, kSent) << when;
        EXPECT_EQ(sent_.All()[0].params, std::vector<base::Variant>{base::Variant(code)}) << when;
        EXPECT_EQ(form_->ADOQuery1->SQL().Text(),
                  "Select * FROM  员工名单 Where 部门代号 = :depID\r\n")
            << when;
        EXPECT_EQ(form_->ADOQuery1->Parameters()[0].Value, base::Variant(code)) << when;
    }

    // The connection's one session is opened with the window, so the log is there before it.
    programtest::SentSources sent_;
    std::vector<std::string> employees_;
};

// Opened with depID still null, which no comparison matches: the titles and no rows.
TEST_P(DeptpickTest, StartsWithTheTitlesAndNoRecords) {
    OpenWindow();
    EXPECT_EQ(form_->Caption(), "deptpick");
    EXPECT_EQ(form_->ClientWidth(), 431);
    EXPECT_EQ(form_->ClientHeight(), 186);
    EXPECT_TRUE(form_->Connection1->Connected());
    EXPECT_EQ(Combo().Text(), "ComboBox1");
    EXPECT_EQ(Combo().Items().Lines(),
              (std::vector<std::string>{"B01", "C01", "C02", "C03", "D01", "D02", "D03"}));
    ExpectEmployees(kNone, "at start");
    ASSERT_EQ(sent_.All().size(), 1u);
    EXPECT_EQ(sent_.All()[0].source, kSent);
    EXPECT_EQ(sent_.All()[0].params, std::vector<base::Variant>{base::Variant::Null()});

    ASSERT_EQ(form_->ADOQuery1->Parameters().Count(), 1);
    const db::TParameter& depID = form_->ADOQuery1->Parameters()[0];
    EXPECT_EQ(depID.Name, "depID");
    EXPECT_EQ(depID.DataType, db::TFieldType::ftFixedChar);
    EXPECT_EQ(depID.Size, 510);
    EXPECT_EQ(depID.NumericScale, 255);
    EXPECT_EQ(depID.Precision, 255);
    EXPECT_EQ(depID.Attributes, std::vector<std::string>{"paNullable"});
    EXPECT_TRUE(depID.Value.IsNull());
    EXPECT_EQ(form_->ActiveControl(), form_->DBGrid1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(DeptpickTest, APickShowsThatDepartmentsEmployees) {
    struct Pick {
        int key;  // 0: a click on the item
        const char* code;
        std::vector<std::string> names;
    };
    // With no item picked yet, Down picks the first.
    const Pick picks[] = {
        {0, "C01", {"郑凯", "吴丹"}}, {0, "D03", {"唐敏", "冯刚"}},
        {Qt::Key_Up, "D02", {}},      {Qt::Key_Down, "D03", {"唐敏", "冯刚"}},
        {0, "B01", {"高红"}},         {Qt::Key_Down, "C01", {"郑凯", "吴丹"}},
    };
    OpenWindow();
    for (const Pick& p : picks) {
        const std::string when = std::string(p.key ? "an arrow key to " : "clicking ") + p.code;
        sent_.Clear();
        if (p.key) {
            programtest::PressInField(Combo(), p.key);
        } else {
            programtest::ClickItem(Combo(), Combo().Items().IndexOf(p.code));
        }
        EXPECT_EQ(Combo().Text(), p.code) << when;
        ExpectOneRunWith(p.code, when);
        ExpectEmployees(p.names, when);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(DeptpickTest, TheFirstArrowKeyPicksTheFirstCode) {
    OpenWindow();
    sent_.Clear();
    programtest::PressInField(Combo(), Qt::Key_Down);
    EXPECT_EQ(Combo().Text(), "B01");
    ExpectOneRunWith("B01", "Down at start");
    ExpectEmployees({"高红"}, "Down at start");
}

// Every key that changes the text runs the statement again with the text as it then stands,
// passed on exactly: blanks are part of the code, the empty text is a text and not null.
TEST_P(DeptpickTest, EveryChangeRunsWithTheTextExactlyAsItStands) {
    struct Step {
        const char* what;
        const char* before;  // the text the key is pressed on (set without any event)
        const char* typed;   // null: the whole text deleted
        const char* code;    // the text then
        std::vector<std::string> names;
    };
    const Step steps[] = {
        {"typing C", "", "C", "C", {}},
        {"typing 0", "C", "0", "C0", {}},
        {"typing 1", "C0", "1", "C01", {"郑凯", "吴丹"}},
        {"a code in lower case",
         "",
         "c01",
         "c01",
         {"郑凯", "吴丹"}},  // codes ignore the case of A-Z
        {"a code no record has", "C0", "4", "C04", {}},
        {"a blank after a code", "C01", " ", "C01 ", {}},
        {"a blank before a code", "", " C01", " C01", {"林前"}},
        {"deleting the whole text", "C01", nullptr, "", {"无名"}},
    };
    OpenWindow();
    for (const Step& s : steps) {
        Combo().SetText(s.before);
        if (s.typed == nullptr) {
            sent_.Clear();
            programtest::DeleteAll(Combo());
            ExpectOneRunWith(s.code, s.what);
        } else {
            // Each key typed runs once, with the text as it stands after it.
            std::string text = s.before;
            const QString keys = QString::fromUtf8(s.typed);
            for (qsizetype i = 0; i < keys.size(); ++i) {
                text += keys.mid(i, 1).toStdString();
                sent_.Clear();
                programtest::TypeInto(Combo(), keys.mid(i, 1).toStdString());
                ExpectOneRunWith(text, s.what);
            }
        }
        ASSERT_EQ(Combo().Text(), s.code) << s.what;
        EXPECT_TRUE(form_->ADOQuery1->Parameters()[0].Value.Type() == base::VarType::String)
            << s.what;
        ExpectEmployees(s.names, s.what);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

// A typed text is only ever the parameter's value: text that would change a statement composed
// by joining matches no code, and the store is left as it was.
TEST_P(DeptpickTest, ATextThatLooksLikeSqlIsOnlyAValue) {
    const char* const texts[] = {
        "C01' OR '1'='1",     "' OR 1=1 --", "C01'; DELETE FROM 员工名单; --",
        "C01\" OR \"1\"=\"1", ":depID",
    };
    OpenWindow();
    for (const char* text : texts) {
        sent_.Clear();
        programtest::PasteInto(Combo(), text);
        ASSERT_EQ(Combo().Text(), text);
        ExpectOneRunWith(text, text);
        ExpectEmployees(kNone, text);
        EXPECT_EQ(Stored(), employees_) << text;
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(DeptpickTest);

}  // namespace
