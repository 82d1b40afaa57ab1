// querylist as the user meets it: the real window from its real definition over the sample
// STUDENTS1, made as a file or as a server schema (tests/testcore/on_both.h), holding five known
// score records, statements picked from the list by mouse and by arrow key, typed key by key and
// pasted; every box counted and read, every statement the provider received read back, the store
// read with SQLite or libpq.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "form.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"
#include "tests/support/real_box.h"

namespace {

using programtest::Rows;
using testsupport::Boxes;
using testsupport::ErrorBox;

constexpr const char* kSample = "STUDENTS1";
constexpr const char* kConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb;Persist Security Info=False";
const std::vector<std::string> kScoreTitles = {"姓名", "语文", "英语", "数学"};

// The records of 成绩单 in table order. 语文 lies on both sides of 60, and exactly on it.
const Rows kScores = {{"张三", "80", "90", "70"},
                      {"李四", "61", "75", "88"},
                      {"王五", "60", "82", "93"},
                      {"赵六", "95", "67", "72"},
                      {"陈明", "58", "73", "66"}};

const std::vector<std::string> kItems = {
    "select * from 成绩单 order by 语文",
    "select * from 成绩单 where 语文 > 60",
    "select * from 成绩单 where 语文 > 60 order by 语文 desc",
};

// What each listed statement shows, from its first record.
const std::vector<Rows> kItemResults = {
    {kScores[4], kScores[2], kScores[1], kScores[0], kScores[3]},
    {kScores[0], kScores[1], kScores[3]},
    {kScores[3], kScores[0], kScores[1]},
};

std::string AsSent(const std::string& text) {
    return text + "\r\n";
}

forms::BoxRequest ConfirmBox(const std::string& statement,
                             const std::string& question = TForm1::kConfirmChange) {
    return {"Confirm", question + statement, forms::BoxIcon::Question, {"OK", "Cancel"}, 1};
}

// The score and address records the window starts over.
constexpr const char* kRecords = R"(
    DELETE FROM 成绩单;
    INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
        ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),
        ('赵六', 95, 67, 72), ('陈明', 58, 73, 66);
    DELETE FROM 通讯录;
    INSERT INTO 通讯录 (姓名, 电话, 地址) VALUES
        ('张三', '010-62751234', '北京市海淀区'), ('李四', '021-64381122', '上海市徐汇区');
)";

// Every test but a few runs over the file and over a server schema.
class QuerylistTest : public testsupport::ProgramOnBoth<TForm1> {
protected:
    QuerylistTest() : ProgramOnBoth("querylist") {}

    // STUDENTS1 made, holding kRecords; the window started.
    void OpenWindow() {
        StartOn({kSample}, kRecords);
        ASSERT_NE(form_, nullptr);
        ASSERT_GE(form_->DBGrid1->RowCapacity(), static_cast<int>(kScores.size()))
            << "the fixture's records must all fit into the grid";
    }

    // The rows of `sql` on the store, each its values joined by "|".
    std::vector<std::string> Stored(const std::string& sql) { return Db().Rows(kSample, sql); }

    forms::TComboBox& Combo() { return *form_->ComboBox1; }
    const forms::TDBGrid& Grid() { return *form_->DBGrid1; }

    // The query closed, the grid without titles and rows.
    void ExpectBlank(const std::string& when) {
        EXPECT_FALSE(form_->ADOQuery1->Active()) << when;
        EXPECT_EQ(Grid().ColumnCount(), 0) << when;
        EXPECT_EQ(Grid().VisibleRowCount(), 0) << when;
    }

    struct Question {
        std::string statement;
        const std::string* question;  // null: no question
    };
    // Pastes each statement, every question answered Cancel: the question asked, or none.
    void AskEachAndCancel(const std::vector<Question>& statements) {
        for (const Question& c : statements) {
            Boxes().Clear();
            Boxes().AnswerEvery("Confirm", "Cancel");
            programtest::PasteInto(Combo(), c.statement);
            if (c.question) {
                EXPECT_EQ(Boxes().Shown(),
                          std::vector<forms::BoxRequest>{ConfirmBox(c.statement, *c.question)})
                    << c.statement;
            } else {
                EXPECT_TRUE(Boxes().Shown().empty() || Boxes().Shown()[0].title != "Confirm")
                    << c.statement;
            }
        }
    }

    void ExpectScores(const Rows& rows, const std::string& when) {
        EXPECT_EQ(programtest::Titles(Grid()), kScoreTitles) << when;
        EXPECT_EQ(programtest::ShownRows(Grid()), rows) << when;
        EXPECT_EQ(Grid().CurrentRow(), 0) << when;
    }
};

TEST_P(QuerylistTest, StartsWithTheWholeTableAndTheStoredTextNotRun) {
    programtest::SentSources sent;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_EQ(form_->Caption(), "querylist");
    EXPECT_EQ(Combo().Text(), "ComboBox1");
    EXPECT_EQ(Combo().Items().Lines(), kItems);
    EXPECT_EQ(sent.Statements(), std::vector<std::string>{"Select *  From  成绩单\r\n"});
    ExpectScores(kScores, "at start");
    EXPECT_EQ(form_->ActiveControl(), form_->DBGrid1);
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Each pick runs the picked item's text with a line break after it, and nothing else.
TEST_P(QuerylistTest, APickRunsThePickedStatement) {
    struct Pick {
        const char* how;
        int item;  // the item picked
    };
    // Arrow keys from the start: with no item picked yet, Down picks the first.
    const Pick byKeys[] = {{"Down", 0}, {"Down", 1}, {"Down", 2}, {"Up", 1}, {"Up", 0}};
    const int byMouse[] = {2, 0, 1};

    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    programtest::SentSources sent;
    for (int item : byMouse) {
        const std::string when = "clicking item " + std::to_string(item);
        sent.Clear();
        programtest::ClickItem(Combo(), item);
        EXPECT_EQ(Combo().Text(), kItems[item]) << when;
        EXPECT_EQ(sent.Statements(), std::vector<std::string>{AsSent(kItems[item])}) << when;
        EXPECT_EQ(form_->ADOQuery1->SQL().Text(), AsSent(kItems[item])) << when;
        ExpectScores(kItemResults[item], when);
    }
    form_->ComboBox1->SetText("ComboBox1");  // as at start: no item picked
    for (const Pick& pick : byKeys) {
        const std::string when = std::string("pressing ") + pick.how;
        sent.Clear();
        programtest::PressInField(Combo(),
                                  pick.how == std::string("Up") ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(Combo().Text(), kItems[pick.item]) << when;
        EXPECT_EQ(sent.Statements(), std::vector<std::string>{AsSent(kItems[pick.item])}) << when;
        ExpectScores(kItemResults[pick.item], when);
    }
    EXPECT_TRUE(Boxes().Shown().empty());
}

// Typing runs the text as it stands after every key: each partial statement brings the
// provider's own message and a blank grid, the complete one shows that table's own columns.
TEST_P(QuerylistTest, TypingRunsEveryIntermediateText) {
    const std::string statement = "select * from 通讯录";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    programtest::DeleteAll(Combo());
    Boxes().Clear();

    const QString keys = QString::fromStdString(statement);
    std::string typed;
    size_t refused = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const std::string key = keys.mid(i, 1).toStdString();
        typed += key;
        programtest::SentSources sent;
        programtest::TypeInto(Combo(), key);
        ASSERT_EQ(Combo().Text(), typed);
        EXPECT_EQ(sent.Statements(), std::vector<std::string>{AsSent(typed)}) << typed;
        if (typed == statement) {
            break;
        }
        if (OnServer() && (typed == "select" || typed == "select ")) {
            // The server takes a bare SELECT as a query of one row and no columns.
            EXPECT_EQ(Boxes().Shown().size(), refused) << typed;
            EXPECT_TRUE(form_->ADOQuery1->Active()) << typed;
            EXPECT_EQ(Grid().ColumnCount(), 0) << typed;
            continue;
        }
        ++refused;
        ASSERT_EQ(Boxes().Shown().size(), refused) << typed;
        std::string message = programtest::ProviderMessage(kConnection, AsSent(typed),
                                                           provider::SourceKind::Statement);
        ASSERT_FALSE(message.empty()) << "the provider takes \"" << typed << "\"";
        EXPECT_EQ(Boxes().Shown().back(), ErrorBox(message)) << typed;
        ExpectBlank(typed);
    }
    EXPECT_EQ(Boxes().Shown().size(), refused);
    EXPECT_EQ(programtest::Titles(Grid()), (std::vector<std::string>{"姓名", "电话", "地址"}));
    EXPECT_EQ(programtest::ShownRows(Grid()), (Rows{{"张三", "010-62751234", "北京市海淀区"},
                                                    {"李四", "021-64381122", "上海市徐汇区"}}));
}

// A text the provider rejects: one box with its message, a blank grid, the text kept as the
// statement; a pick afterwards runs again.
TEST_P(QuerylistTest, ARejectedTextShowsTheProvidersMessageAndAPickWorksAgain) {
    struct Case {
        const char* what;
        const char* text;
        bool byDeleting;  // the whole text deleted rather than pasted
    };
    const Case cases[] = {
        {"a misspelt table", "select * from 成绩", false},
        {"a misspelt keyword", "selct * from 成绩单", false},
        {"a misspelt field", "select * from 成绩单 order by 语", false},
        {"the empty text", "", true},
    };
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    for (const Case& c : cases) {
        Boxes().Clear();
        if (c.byDeleting) {
            programtest::DeleteAll(Combo());
        } else {
            programtest::PasteInto(Combo(), c.text);
        }
        ASSERT_EQ(Combo().Text(), c.text) << c.what;
        std::string message = programtest::ProviderMessage(kConnection, AsSent(c.text),
                                                           provider::SourceKind::Statement);
        ASSERT_FALSE(message.empty()) << c.what;
        EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(message)}) << c.what;
        EXPECT_EQ(form_->ADOQuery1->SQL().Text(), AsSent(c.text)) << c.what;
        ExpectBlank(c.what);

        programtest::ClickItem(Combo(), 1);
        EXPECT_EQ(Boxes().Shown().size(), 1u) << c.what;
        ExpectScores(kItemResults[1], std::string("picking after ") + c.what);
    }
}

// A table the file lacks is named with the file, in the words every program uses for it.
TEST_P(QuerylistTest, AMissingTableIsNamedWithItsFile) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Boxes().Clear();
    programtest::PasteInto(Combo(), "select * from 成绩");
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(
                                   "Cannot find the table or query '成绩' in 'STUDENTS1.mdb'")});
}

// An action statement is carried out, its change reaches the store, and then the query reports
// that nothing came back.
TEST_P(QuerylistTest, AnActionStatementChangesTheStoreAndReportsNoResultSet) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::string update = "update 成绩单 set 语文 = 99 where 姓名 = '张三'";
    programtest::PasteInto(Combo(), update);
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_EQ(Boxes().Shown()[0], ConfirmBox(update));
    EXPECT_EQ(Boxes().Shown()[1], ErrorBox("ADOQuery1: CommandText does not return a result set"));
    EXPECT_EQ(Boxes().Shown()[1].text, "ADOQuery1: CommandText does not return a result set.");
    ExpectBlank("after the update");
    EXPECT_EQ(Stored("select 姓名, 语文 from 成绩单 where 语文 = 99"),
              std::vector<std::string>{"张三|99"});
    EXPECT_EQ(Stored("select count(*) from 成绩单"), std::vector<std::string>{"5"});

    programtest::ClickItem(Combo(), 0);
    ExpectScores({kScores[4], kScores[2], kScores[1], kScores[3], {"张三", "99", "90", "70"}},
                 "sorted after the update");
    EXPECT_EQ(Boxes().Shown().size(), 2u);
}

// Typed key by key, a delete would be carried out as soon as "delete from 成绩单" stands, before
// its where clause: every complete action statement asks first, and Cancel leaves the store alone.
TEST_P(QuerylistTest, ATypedActionStatementRunsOnlyWhenConfirmed) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::string typed = "delete from 成绩单 where 姓名 = '张三'";
    programtest::DeleteAll(Combo());
    Boxes().Clear();
    Boxes().AnswerEvery("Confirm", "Cancel");
    programtest::TypeInto(Combo(), typed);
    size_t confirms = 0;
    for (const auto& box : Boxes().Shown()) {
        if (box.title == "Confirm") {
            ++confirms;
            EXPECT_EQ(box.buttons, (std::vector<std::string>{"OK", "Cancel"}));
        }
    }
    EXPECT_GT(confirms, 0u);
    EXPECT_EQ(Stored("select count(*) from 成绩单"), std::vector<std::string>{"5"});
    ExpectBlank("after cancelling");
}

// Editing a delete key by key, every box answered with Enter as it comes (and once more as it
// opens, typed ahead): the real question defaults to Cancel, so no statement the user did not
// confirm runs, also the one a Backspace leaves ("... where 语文 ", true for every record).
TEST_P(QuerylistTest, EnterAtTheRealQuestionDoesNotRunTheStatement) {
    constexpr int kSettled = forms::TApplication::kQuestionSettleMs + 100;
    const std::string statement = "delete from 成绩单 where 语文 < 0";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    programtest::SentSources sent;
    std::vector<std::string> asked;
    auto step = [&](const std::function<void()>& action, const std::string& text) {
        testsupport::RealBoxKeys keys({{0, Qt::Key_Return}, {kSettled, Qt::Key_Return}});
        action();
        ASSERT_EQ(Combo().Text(), text);
        ASSERT_EQ(keys.Boxes().size(), 1u) << text;
        EXPECT_FALSE(keys.ClosedForTheTest()) << text;
        if (keys.Boxes()[0].title == "Confirm") {
            asked.push_back(text);
            EXPECT_EQ(keys.Boxes()[0].text, TForm1::kConfirmChange + text);
            EXPECT_EQ(keys.Boxes()[0].focused, "Cancel") << text;
            EXPECT_EQ(keys.OpenAtKey(), (std::vector<bool>{true, true})) << text;
        }
    };
    step([&] { programtest::PasteInto(Combo(), statement); }, statement);
    std::string text = statement;
    for (int i = 0; i < 3; ++i) {
        text.pop_back();
        step([&] { programtest::PressInField(Combo(), Qt::Key_Backspace); }, text);
    }
    if (OnServer()) {
        // A number is no condition on the server: it refuses "... where 语文 " as it refuses the
        // other two texts, so only the pasted statement asks, and the three reached the provider.
        EXPECT_EQ(asked, std::vector<std::string>{statement});
        EXPECT_EQ(sent.Statements(),
                  (std::vector<std::string>{AsSent("delete from 成绩单 where 语文 < "),
                                            AsSent("delete from 成绩单 where 语文 <"),
                                            AsSent("delete from 成绩单 where 语文 ")}));
    } else {
        EXPECT_EQ(asked, (std::vector<std::string>{statement, "delete from 成绩单 where 语文 "}));
        // Only the two texts SQLite refuses reached the provider.
        EXPECT_EQ(sent.Statements(),
                  (std::vector<std::string>{AsSent("delete from 成绩单 where 语文 < "),
                                            AsSent("delete from 成绩单 where 语文 <")}));
    }
    EXPECT_EQ(Stored("select count(*) from 成绩单"), std::vector<std::string>{"5"});
    ExpectBlank("after the questions");
}

// The question says what a statement would do, as the store compiles it: change the database;
// a query asks nothing. Cancel leaves the store as it was.
TEST_P(QuerylistTest, TheQuestionSaysWhetherAStatementChangesTheDatabase) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    AskEachAndCancel({
        {"select * from 成绩单", nullptr},
        {"update 成绩单 set 语文 = 1", &TForm1::kConfirmChange},
        {"delete from 成绩单", &TForm1::kConfirmChange},
        {"vacuum", &TForm1::kConfirmChange},
        {"create table 新表 (a integer)", &TForm1::kConfirmChange},
    });
    EXPECT_EQ(Stored("select count(*), sum(语文) from 成绩单"), std::vector<std::string>{"5|354"});
    EXPECT_EQ(Stored(OnServer() ? "select count(*) from information_schema.tables where "
                                  "table_name = '新表'"
                                : "select count(*) from sqlite_master where name = '新表'"),
              std::vector<std::string>{"0"});
}

class QuerylistOnTheFile : public QuerylistTest {};

// File only: SQLite's statements that write a file beside the database, and the file written.
// The question says what a statement would do, as SQLite compiles it: write a file beside the
// database; an ATTACH of a database in memory asks nothing. Cancel leaves every file as it was.
TEST_P(QuerylistOnTheFile, TheQuestionSaysWhetherAStatementWritesAFile) {
    const std::string outside = (std::filesystem::current_path() / "copy.mdb").string();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    AskEachAndCancel({
        {"create table 新表 (a)", &TForm1::kConfirmChange},
        {"vacuum into '" + outside + "'", &TForm1::kConfirmFile},
        {"VACUUM /* a copy */ main INTO 'copy.mdb'", &TForm1::kConfirmFile},
        {"attach 'other.mdb' as other", &TForm1::kConfirmFile},
        {"attach ':memory:' as scratch", nullptr},
    });
    EXPECT_FALSE(std::filesystem::exists("copy.mdb"));
    EXPECT_FALSE(std::filesystem::exists("other.mdb"));
    EXPECT_EQ(Stored("select count(*), sum(语文) from 成绩单"), std::vector<std::string>{"5|354"});
    EXPECT_EQ(Stored("select count(*) from sqlite_master where name = '新表'"),
              std::vector<std::string>{"0"});

    // Confirmed, the copy is written, a whole database SQLite reads.
    Boxes().Clear();
    programtest::PasteInto(Combo(), "vacuum into 'copy.mdb'");
    ASSERT_EQ(Boxes().Shown().size(), 2u);
    EXPECT_EQ(Boxes().Shown()[0], ConfirmBox("vacuum into 'copy.mdb'", TForm1::kConfirmFile));
    EXPECT_EQ(programtest::QueryRows("copy.mdb", "select count(*) from 成绩单"), (Rows{{"5"}}));
}

DBSUITE_ON_THE_FILE_ONLY(QuerylistOnTheFile);

// A paste longer than any edit field's usual limit is taken whole: the statement that runs is
// the one the user gave.
TEST_P(QuerylistTest, ALongPasteRunsWhole) {
    const std::string longName(40000, 'x');
    const std::string statement = "select * from 成绩单 where 姓名 <> '" + longName + "'";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    programtest::SentSources sent;
    programtest::PasteInto(Combo(), statement);
    EXPECT_EQ(Combo().Text(), statement);
    EXPECT_EQ(sent.Statements(), std::vector<std::string>{AsSent(statement)});
    EXPECT_TRUE(Boxes().Shown().empty());
    ExpectScores(kScores, "after the long paste");
}

TEST_P(QuerylistTest, WithoutTheDatabaseTheWindowOpensBlankAndEachChangeReportsIt) {
    const std::string missing =
        programtest::ProviderMessage(kConnection, "成绩单", provider::SourceKind::Table);
    ASSERT_FALSE(missing.empty());
    ASSERT_NO_FATAL_FAILURE(StartOn({}));
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{ErrorBox(missing)});
    ExpectBlank("at start");

    programtest::ClickItem(Combo(), 0);
    EXPECT_EQ(Boxes().Shown(),
              (std::vector<forms::BoxRequest>{ErrorBox(missing), ErrorBox(missing)}));
    ExpectBlank("after a pick");
}

DBSUITE_ON_BOTH_STORES(QuerylistTest);

}  // namespace
