// sortpattern as the user meets it: the real window from its real definition over the sample
// STUDENTS1, made as a file or as a server schema, holding five known score records (or no
// database at all); sort columns picked by mouse
// and by arrow key, typed key by key, texts that are no sort column; the grid, the title, every
// box and every statement sent read back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <stdexcept>
#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/sort_fixture.h"
#include "tests/querylist/window_driver.h"
#include "tests/sortcolumn/sort_window.h"
#include "tests/support/box_recorder.h"

namespace {

using programtest::Rows;
using testsupport::Boxes;
using testsupport::ErrorBox;

using programtest::kSorts;
using programtest::SortBy;
using programtest::SortedStatement;
constexpr const char* kConnection = programtest::kStudentsConnection;

class SortpatternTest : public programtest::SortWindowTest<TForm1> {
protected:
    SortpatternTest() : SortWindowTest("sortpattern") {}

    void ExpectBlank(const std::string& when) {
        EXPECT_FALSE(form_->ADOQuery1->Active()) << when;
        EXPECT_EQ(Grid().ColumnCount(), 0) << when;
        EXPECT_EQ(Grid().VisibleRowCount(), 0) << when;
        EXPECT_EQ(form_->Caption(), "querylist") << when;
    }

    void ExpectSortedBy(const std::string& column, const std::string& when) {
        ExpectGridSortedBy(column, "querylist", when);
    }
};

TEST_P(SortpatternTest, StartsBlankWithoutOpeningTheDatabase) {
    programtest::SentSources sent;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ExpectBlank("at start");
    EXPECT_TRUE(sent.All().empty());
    EXPECT_EQ(Combo().Text(), "");
    EXPECT_EQ(Combo().Items().Lines(), (std::vector<std::string>{"语文", "英语", "数学"}));
    EXPECT_EQ(form_->ADOQuery1->SQL().Text(), "\r\n");
    EXPECT_TRUE(form_->ADOQuery1->Prepared());
    EXPECT_EQ(form_->ActiveControl(), form_->DBGrid1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Picks by mouse and by arrow key, the first one opening the database; the pattern filled with
// exactly the column's name is what the provider receives; the title never changes; another
// user's change shows at the next pick.
TEST_P(SortpatternTest, APickSortsByThePickedColumn) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    programtest::SentSources sent;
    struct Pick {
        const char* column;
        int key;  // 0: a click on the item
    };
    const Pick picks[] = {{"语文", 0},
                          {"英语", Qt::Key_Down},
                          {"数学", Qt::Key_Down},
                          {"英语", Qt::Key_Up},
                          {"数学", 0},
                          {"语文", 0}};
    for (const Pick& p : picks) {
        const std::string when = std::string(p.key ? "an arrow key to " : "clicking ") + p.column;
        sent.Clear();
        if (p.key) {
            programtest::PressInField(Combo(), p.key);
        } else {
            programtest::ClickItem(Combo(), SortBy(p.column).item);
        }
        EXPECT_EQ(Combo().Text(), p.column) << when;
        EXPECT_EQ(sent.Statements(), std::vector<std::string>{SortedStatement(p.column)}) << when;
        ExpectSortedBy(p.column, when);
    }
    // Another user's change shows at the next sort.
    Db().Exec("STUDENTS1", "UPDATE 成绩单 SET 数学 = 1 WHERE 姓名 = '王五'");
    programtest::ClickItem(Combo(), SortBy("数学").item);
    const Rows shown = programtest::ShownRows(Grid());
    ASSERT_EQ(shown.size(), programtest::kScores.size());
    EXPECT_EQ(shown.front(), (std::vector<std::string>{"王五", "60", "82", "1"}));
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(SortpatternTest, TypingSortsOnlyOnceTheTextIsAWholeColumnName) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    programtest::SentSources sent;
    programtest::TypeInto(Combo(), "数");
    EXPECT_TRUE(sent.All().empty());
    ExpectBlank("after 数");

    programtest::TypeInto(Combo(), "学");
    EXPECT_EQ(sent.Statements(), std::vector<std::string>{SortedStatement("数学")});
    ExpectSortedBy("数学", "typing 数学");
    EXPECT_TRUE(Boxes().Shown().empty());
}

// A text that is no sort column runs nothing: the grid stays blank before the first accepted
// pick, and keeps the last sort after it.
TEST_P(SortpatternTest, ATextThatIsNoSortColumnChangesNothing) {
    const programtest::NoSortColumn cases[] = {
        {"a blank after a name", "数学", 0, " ", "数学 "},
        {"a blank before a name", "数学", Qt::Key_Home, " ", " 数学"},
        {"another field's name", "姓", 0, "名", "姓名"},
        {"a part of a name", "", 0, "英", "英"},
        {"the whole text deleted", "语文", 0, nullptr, ""},
    };
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    for (bool afterAPick : {false, true}) {
        if (afterAPick) {
            programtest::ClickItem(Combo(), SortBy("英语").item);
        }
        for (const programtest::NoSortColumn& c : cases) {
            const std::string when =
                std::string(c.what) + (afterAPick ? " after a pick" : " at start");
            Combo().SetText(c.before);
            programtest::SentSources sent;
            programtest::Enter(Combo(), c);
            EXPECT_EQ(Combo().Text(), c.after) << when;
            EXPECT_TRUE(sent.All().empty()) << when;
            if (afterAPick) {
                ExpectSortedBy("英语", when);
            } else {
                ExpectBlank(when);
            }
        }
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

// The database is first opened by the first accepted pick, so a missing database shows nothing at
// start; each accepted change then shows the provider's message and leaves the grid blank.
TEST_P(SortpatternTest, WithoutTheDatabaseEachAcceptedPickShowsTheProvidersError) {
    const std::string missing =
        programtest::ProviderMessage(kConnection, "成绩单", provider::SourceKind::Table);
    ASSERT_FALSE(missing.empty());
    ASSERT_NO_FATAL_FAILURE(OpenWindow(false));
    ExpectBlank("at start");
    EXPECT_TRUE(Boxes().Shown().empty());

    std::vector<forms::BoxRequest> expected;
    programtest::ClickItem(Combo(), SortBy("语文").item);
    expected.push_back(ErrorBox(missing));
    EXPECT_EQ(Boxes().Shown(), expected);
    ExpectBlank("after clicking 语文");

    programtest::PressInField(Combo(), Qt::Key_Down);
    ASSERT_EQ(Combo().Text(), "英语");
    expected.push_back(ErrorBox(missing));
    EXPECT_EQ(Boxes().Shown(), expected);
    ExpectBlank("after an arrow key to 英语");

    Combo().SetText("");
    programtest::TypeInto(Combo(), "数学");
    expected.push_back(ErrorBox(missing));
    EXPECT_EQ(Boxes().Shown(), expected) << "only the whole name runs";
    ExpectBlank("after typing 数学");
}

DBSUITE_ON_BOTH_STORES(SortpatternTest);

}  // namespace
