// Two processes on one server: entryguard's real window in this process, typed into and clicked
// as a user does, and reliability_editor (the data components in a process of their own, as
// another running program) on the same schema; and the server itself stopped between an edit
// and its save. The schema STUDENTS1 is loaded afresh from the sample's SQL before each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "databases/server_load.h"
#include "form.h"
#include "forms/application.h"
#include "tests/entryguard/score_window.h"
#include "tests/reliability/child_process.h"
#include "tests/server/server.h"
#include "tests/support/box_recorder.h"

namespace {

using forms::TNavigateBtn;
using reliability::ChildProcess;
using reliability::Reply;

constexpr const char* kSchema = "STUDENTS1";
constexpr const char* kChanged =
    "The record in '成绩单' has been changed or deleted by another user since it was read";
constexpr const char* kLocked = "The database 'STUDENTS1.mdb' is locked by another user or program";

std::string SampleSql() {
    std::ifstream in(std::string(DBSUITE_SAMPLE_SQL) + "/STUDENTS1.sql");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stored scores of `name` ("语文|英语|数学", a null as "NULL"), read on a connection of the
// test's own; "" when there is no such row.
std::string StoredScores(const std::string& name) {
    servertest::Conn conn = servertest::Connect(servertest::OwnerUri());
    if (!conn) {
        return "(no connection)";
    }
    const char* values[] = {name.c_str()};
    PGresult* r = PQexecParams(conn.get(),
                               "SELECT concat_ws('|', coalesce(语文::text, 'NULL'), "
                               "coalesce(英语::text, 'NULL'), coalesce(数学::text, 'NULL')) "
                               "FROM \"STUDENTS1\".成绩单 WHERE 姓名 = $1",
                               1, nullptr, values, nullptr, nullptr, 0);
    std::string scores;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << PQresultErrorMessage(r);
    } else if (PQntuples(r) > 0) {
        scores = PQgetvalue(r, 0, 0);
    }
    PQclear(r);
    return scores;
}

std::vector<std::string> ErrorTexts(const std::vector<std::string>& messages) {
    std::vector<std::string> texts;
    for (const std::string& m : messages) {
        texts.push_back(testsupport::ErrorBox(m).text);
    }
    return texts;
}

class TwoProcessesOnOneServer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(servertest::SocketFolder().empty());
        servertest::Conn conn = servertest::Connect(servertest::OwnerUri());
        ASSERT_TRUE(conn);
        PQsetNoticeProcessor(
            conn.get(), [](void*, const char*) {}, nullptr);
        ASSERT_TRUE(servertest::Exec(conn.get(), "DROP SCHEMA IF EXISTS \"STUDENTS1\" CASCADE"));
        ASSERT_TRUE(databases::LoadIntoServer(servertest::OwnerUri(), kSchema, SampleSql(),
                                              "STUDENTS1.sql"));
        // The window and the other process both reach the server through it.
        setenv("DBSUITE_SERVER", servertest::OwnerUri().c_str(), 1);
        forms::Application().SetExeName("entryguard");
    }
    void TearDown() override {
        forms::Application().DestroyForms();
        unsetenv("DBSUITE_SERVER");
    }

    // Another program on the same schema: the editor with 成绩单 open and `record` current.
    static std::unique_ptr<ChildProcess> OtherProgram(int record) {
        auto other =
            std::make_unique<ChildProcess>(reliability::EditorCommand("serve", {"STUDENTS1.mdb"}));
        const Reply opened = other->Ask("table\t成绩单");
        EXPECT_TRUE(opened.ok) << opened.text;
        EXPECT_EQ(opened.text, "24");
        EXPECT_EQ(other->Ask("goto\t" + std::to_string(record)).text, std::to_string(record));
        return other;
    }
};

TEST_F(TwoProcessesOnOneServer, TheSecondSaveOfOneRecordIsRefusedAndNothingIsLost) {
    scoretest::ScoreWindow<TForm1> w;
    ASSERT_TRUE(w.Show());
    ASSERT_EQ(w.Shown(), "张三|80|90|70");
    auto other = OtherProgram(1);
    // Both start editing 张三; the other program saves first.
    w.Retype(0, "66");
    ASSERT_TRUE(w.Editing());
    EXPECT_TRUE(other->Ask("set\t数学\t71").ok);
    const Reply saved = other->Ask("post");
    ASSERT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(StoredScores("张三"), "80|90|71");

    // The window's save is refused with the provider's message; what the user typed stays in
    // the box, still being edited, and the other program's save stays as it was.
    w.Press(TNavigateBtn::nbPost);
    EXPECT_EQ(testsupport::Boxes().Texts(), ErrorTexts({kChanged}));
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.Box(0)->Text(), "66");
    EXPECT_EQ(StoredScores("张三"), "80|90|71");

    // Given up, read again, typed again: now both changes are stored.
    w.Press(TNavigateBtn::nbCancel);
    w.Press(TNavigateBtn::nbRefresh);
    EXPECT_EQ(w.Shown(), "张三|80|90|71");
    w.Retype(0, "66");
    w.Press(TNavigateBtn::nbPost);
    EXPECT_EQ(testsupport::Boxes().Texts().size(), 1u)
        << testing::PrintToString(testsupport::Boxes().Texts());
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(StoredScores("张三"), "66|90|71");

    // The other program's next save of the same record, read before the window's, is refused
    // in its turn; once it reads the record again its save goes through.
    EXPECT_TRUE(other->Ask("set\t英语\t91").ok);
    const Reply late = other->Ask("post");
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.text, kChanged);
    EXPECT_EQ(other->Ask("state").text, "dsEdit");
    EXPECT_EQ(other->Ask("get\t英语").text, "91");
    EXPECT_TRUE(other->Ask("cancel").ok);
    EXPECT_TRUE(other->Ask("refresh").ok);
    EXPECT_EQ(other->Ask("get\t语文").text, "66");
    EXPECT_TRUE(other->Ask("set\t英语\t91").ok);
    const Reply again = other->Ask("post");
    EXPECT_TRUE(again.ok) << again.text;
    EXPECT_EQ(StoredScores("张三"), "66|91|71");
}

TEST_F(TwoProcessesOnOneServer, TwoEditorProcessesDeletingAndEditingOneRecord) {
    // Neither process is this one: both are the data components on their own.
    auto first = OtherProgram(3);
    auto second = OtherProgram(3);
    EXPECT_EQ(first->Ask("get\t姓名").text, "王五");
    EXPECT_EQ(second->Ask("get\t姓名").text, "王五");
    const Reply deleted = first->Ask("delete");
    ASSERT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(StoredScores("王五"), "");
    EXPECT_TRUE(second->Ask("set\t语文\t61").ok);
    const Reply refused = second->Ask("post");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, kChanged);
    EXPECT_EQ(second->Ask("state").text, "dsEdit");
    // The deleted record does not come back, and no other record took the change.
    EXPECT_EQ(StoredScores("王五"), "");
    EXPECT_EQ(StoredScores("李四"), "61|75|88");
    EXPECT_EQ(StoredScores("赵六"), "95|67|72");
    EXPECT_TRUE(second->Ask("cancel").ok);
    EXPECT_TRUE(second->Ask("refresh").ok);
    EXPECT_EQ(second->Ask("count").text, "23");
    EXPECT_EQ(first->Ask("count").text, "23");
}

TEST_F(TwoProcessesOnOneServer, ARecordLockedByAnotherProgramIsWaitedForThenReported) {
    scoretest::ScoreWindow<TForm1> w;
    ASSERT_TRUE(w.Show());
    // The other program holds 张三's row in a transaction it has not ended.
    auto other = OtherProgram(1);
    other->Ask("run\tBEGIN");
    other->Ask("run\tUPDATE 成绩单 SET 数学 = 数学 WHERE 姓名 = '张三'");
    w.Retype(0, "66");
    const auto start = std::chrono::steady_clock::now();
    w.Press(TNavigateBtn::nbPost);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(testsupport::Boxes().Texts(), ErrorTexts({kLocked}));
    // The server's lock wait, not a failure at once (and no endless wait either).
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(60));
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.Box(0)->Text(), "66");
    EXPECT_EQ(StoredScores("张三"), "80|90|70");
    // Once the other program ends its transaction the same save goes through.
    other->Ask("run\tROLLBACK");
    w.Press(TNavigateBtn::nbPost);
    EXPECT_EQ(testsupport::Boxes().Texts().size(), 1u)
        << testing::PrintToString(testsupport::Boxes().Texts());
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(StoredScores("张三"), "66|90|70");
}

TEST_F(TwoProcessesOnOneServer, AServerStoppedBetweenEditAndSaveIsReportedAndLosesNothingSaved) {
    scoretest::ScoreWindow<TForm1> w;
    ASSERT_TRUE(w.Show());
    // A save before the stop, reported done.
    w.Retype(2, "77");
    w.Press(TNavigateBtn::nbPost);
    ASSERT_TRUE(testsupport::Boxes().Texts().empty())
        << testing::PrintToString(testsupport::Boxes().Texts());
    ASSERT_FALSE(w.Editing());
    auto other = OtherProgram(2);
    EXPECT_TRUE(other->Ask("set\t语文\t62").ok);
    ASSERT_TRUE(other->Ask("post").ok);

    // Both programs are editing when the server goes away.
    w.Press(TNavigateBtn::nbNext);
    w.Press(TNavigateBtn::nbNext);
    ASSERT_EQ(w.Shown(), "王五|60|82|93");
    w.Retype(0, "65");
    EXPECT_TRUE(other->Ask("set\t英语\t76").ok);
    ASSERT_TRUE(servertest::StopServerNow());

    // The window reports it and keeps what the user typed; it claims no save.
    w.Press(TNavigateBtn::nbPost);
    const std::vector<std::string> boxes = testsupport::Boxes().Texts();
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("The connection to the server holding 'STUDENTS1.mdb' was lost", 0),
              0u)
        << boxes[0];
    EXPECT_EQ(boxes[0].find("password"), std::string::npos) << boxes[0];
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.Box(0)->Text(), "65");
    const Reply refused = other->Ask("post");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(
        refused.text.rfind("The connection to the server holding 'STUDENTS1.mdb' was lost", 0), 0u)
        << refused.text;
    EXPECT_EQ(other->Ask("state").text, "dsEdit");

    // Back again: what was reported saved is there, what was not is not.
    ASSERT_TRUE(servertest::StartServerAgain());
    EXPECT_EQ(StoredScores("张三"), "80|90|77");
    EXPECT_EQ(StoredScores("李四"), "62|75|88");
    EXPECT_EQ(StoredScores("王五"), "60|82|93");
    // The same saves, tried again, reach the restarted server.
    w.Press(TNavigateBtn::nbPost);
    EXPECT_EQ(testsupport::Boxes().Texts().size(), 1u)
        << testing::PrintToString(testsupport::Boxes().Texts());
    EXPECT_FALSE(w.Editing());
    const Reply retried = other->Ask("post");
    EXPECT_TRUE(retried.ok) << retried.text;
    EXPECT_EQ(StoredScores("王五"), "65|82|93");
    EXPECT_EQ(StoredScores("李四"), "62|76|88");
}

}  // namespace
