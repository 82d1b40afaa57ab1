// sortcolumn as the user meets it: the real window from its real definition over the sample
// STUDENTS1, made as a file or as a server schema, holding five known score records; sort columns
// picked by mouse and by arrow key, typed key by key, texts that are no sort column; the grid, the
// title, every box and every statement sent read back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/sort_fixture.h"
#include "tests/querylist/window_driver.h"
#include "tests/sortcolumn/sort_window.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using programtest::Rows;
using testsupport::Boxes;
using testsupport::ErrorBox;

using programtest::kScores;
using programtest::kSorts;
using programtest::kStudents;
using programtest::SortBy;
using programtest::SortedStatement;
constexpr const char* kConnection = programtest::kStudentsConnection;

class SortcolumnTest : public programtest::SortWindowTest<TForm1> {
protected:
    SortcolumnTest() : SortWindowTest("sortcolumn") {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenWindow()); }

    void ExpectSortedBy(const std::string& column, const std::string& when) {
        ExpectGridSortedBy(column, SortedStatement(column), when);
    }
};

TEST_P(SortcolumnTest, StartsUnsortedWithItsOwnTitle) {
    EXPECT_EQ(form_->Caption(), "sortcolumn");
    EXPECT_EQ(Combo().Text(), "");
    EXPECT_EQ(Combo().Items().Lines(), (std::vector<std::string>{"语文", "英语", "数学"}));
    EXPECT_EQ(form_->ADOQuery1->SQL().Text(), "select * from 成绩单\r\n");
    EXPECT_EQ(programtest::ShownRows(Grid()), kScores);
    EXPECT_EQ(form_->ActiveControl(), form_->DBGrid1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Each accepted pick sends exactly the composed statement and echoes the SQL's Text, line break
// included, in the title.
TEST_P(SortcolumnTest, APickSortsByThePickedColumnAndShowsTheStatementInTheTitle) {
    programtest::SentSources sent;
    for (const char* column : {"英语", "数学", "语文"}) {
        sent.Clear();
        programtest::ClickItem(Combo(), SortBy(column).item);
        EXPECT_EQ(Combo().Text(), column);
        EXPECT_EQ(sent.Statements(), std::vector<std::string>{SortedStatement(column)});
        ExpectSortedBy(column, std::string("clicking ") + column);
    }
    struct Key {
        int key;
        const char* column;
    };
    for (const Key& k :
         {Key{Qt::Key_Down, "英语"}, Key{Qt::Key_Down, "数学"}, Key{Qt::Key_Up, "英语"}}) {
        sent.Clear();
        programtest::PressInField(Combo(), k.key);
        EXPECT_EQ(sent.Statements(), std::vector<std::string>{SortedStatement(k.column)});
        ExpectSortedBy(k.column, std::string("an arrow key to ") + k.column);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

TEST_P(SortcolumnTest, TypingSortsOnlyOnceTheTextIsAWholeColumnName) {
    programtest::SentSources sent;
    programtest::TypeInto(Combo(), "数");
    EXPECT_TRUE(sent.All().empty());
    EXPECT_EQ(form_->Caption(), "sortcolumn");
    EXPECT_EQ(programtest::ShownRows(Grid()), kScores);

    programtest::TypeInto(Combo(), "学");
    EXPECT_EQ(sent.Statements(), std::vector<std::string>{SortedStatement("数学")});
    ExpectSortedBy("数学", "typing 数学");
    EXPECT_TRUE(Boxes().Shown().empty());
}

// A change to a text that is no sort column runs nothing: grid, title and statement keep the
// last sort.
TEST_P(SortcolumnTest, ATextThatIsNoSortColumnChangesNothing) {
    const programtest::NoSortColumn cases[] = {
        {"a blank after a name", "语文", 0, " ", "语文 "},
        {"a blank before a name", "语文", Qt::Key_Home, " ", " 语文"},
        {"another field's name", "姓", 0, "名", "姓名"},
        {"a part of a name", "", 0, "语", "语"},
        {"a name typed twice", "数学", 0, "数学", "数学数学"},
        {"the whole text deleted", "英语", 0, nullptr, ""},
    };
    programtest::ClickItem(Combo(), SortBy("英语").item);
    ExpectSortedBy("英语", "the sort to keep");
    for (const programtest::NoSortColumn& c : cases) {
        Combo().SetText(c.before);
        programtest::SentSources sent;
        programtest::Enter(Combo(), c);
        EXPECT_EQ(Combo().Text(), c.after) << c.what;
        EXPECT_TRUE(sent.All().empty()) << c.what;
        ExpectSortedBy("英语", c.what);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(SortcolumnTest);

class SortcolumnWithoutTheDatabase : public SortcolumnTest {
protected:
    void SetUp() override {}
};

TEST_P(SortcolumnWithoutTheDatabase, TheWindowOpensBlank) {
    const std::string missing =
        programtest::ProviderMessage(kConnection, "成绩单", provider::SourceKind::Table);
    ASSERT_FALSE(missing.empty());
    ASSERT_NO_FATAL_FAILURE(OpenWindow(false));
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(missing)});
    EXPECT_EQ(Grid().ColumnCount(), 0);
    EXPECT_EQ(form_->Caption(), "sortcolumn");
}

DBSUITE_ON_BOTH_STORES(SortcolumnWithoutTheDatabase);

class SortcolumnOnTheSample : public SortcolumnTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartOn({"STUDENTS1"})); }
};

// The sample's own scores, sorted by the store: a NULL comes first in a file and last on a
// server (README), and the grid shows what the store gives.
TEST_P(SortcolumnOnTheSample, AScoreSortsInTheStoresOrder) {
    programtest::ClickItem(Combo(), SortBy("语文").item);
    std::vector<std::string> shown;
    for (const std::vector<std::string>& row : programtest::ShownRows(Grid())) {
        shown.push_back(row.at(1));
    }
    std::vector<std::string> stored =
        Db().Rows("STUDENTS1", "SELECT 语文 FROM 成绩单 ORDER BY 语文");
    ASSERT_FALSE(shown.empty());
    stored.resize(shown.size());  // the rows the grid has room for
    EXPECT_EQ(shown, stored);
    EXPECT_TRUE(Boxes().Shown().empty());
}

DBSUITE_ON_BOTH_STORES(SortcolumnOnTheSample);

class SortcolumnOnTheFile : public SortcolumnTest {};

// File only: the file is moved away and back.
// Opening fails once the file is gone: the provider's message, a blank grid, the title of the
// last sort that ran; the next accepted change tries again.
TEST_P(SortcolumnOnTheFile, AFailedOpenKeepsTheTitleAndTheNextPickTriesAgain) {
    programtest::ClickItem(Combo(), SortBy("英语").item);
    std::filesystem::rename(kStudents, "away.mdb");
    const std::string missing =
        programtest::ProviderMessage(kConnection, "成绩单", provider::SourceKind::Table);
    ASSERT_FALSE(missing.empty());

    programtest::ClickItem(Combo(), SortBy("数学").item);
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(missing)});
    EXPECT_FALSE(form_->ADOQuery1->Active());
    EXPECT_EQ(Grid().ColumnCount(), 0);
    EXPECT_EQ(Grid().VisibleRowCount(), 0);
    EXPECT_EQ(form_->Caption(), SortedStatement("英语"));

    std::filesystem::rename("away.mdb", kStudents);
    programtest::ClickItem(Combo(), SortBy("语文").item);
    ExpectSortedBy("语文", "after the file came back");
    EXPECT_EQ(Boxes().Shown().size(), 1u);
}

DBSUITE_ON_THE_FILE_ONLY(SortcolumnOnTheFile);

}  // namespace
