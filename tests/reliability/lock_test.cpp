// A database that another process holds locked, reached through a data set: a save waits a
// moment for the lock, then fails with the provider's message while the record stays in editing
// with what was typed; once the other process lets go, the same save succeeds. A lock let go
// during the wait costs the save nothing, and a refresh refused by the lock keeps every record.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "fixture.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/files.h"

namespace {

using db::TDataSetState;
using reliability::ChildProcess;
using reliability::kScoresFile;

const std::string kLocked = "The database 'STUDENTS1.mdb' is locked by another user or program";

class LockTest : public testing::Test {
protected:
    void SetUp() override {
        reliability::MakeScores(kScoresFile);
        table_.SetName("ADOTable1");
        table_.SetConnectionString(providertest::ConnectionFor(kScoresFile));
        table_.SetTableName("成绩单");
        table_.Open();
    }

    // Another process takes the lock of `kind` ("immediate", "exclusive") and keeps it.
    std::unique_ptr<ChildProcess> Lock(const std::string& kind) {
        auto holder =
            std::make_unique<ChildProcess>(reliability::EditorCommand("hold", {kScoresFile, kind}));
        EXPECT_EQ(holder->ReadLine(std::chrono::seconds(10)), "ok\tlocked");
        return holder;
    }
    static void Release(ChildProcess& holder) {
        holder.Send("release");
        EXPECT_EQ(holder.ReadLine(std::chrono::seconds(10)), "ok\treleased");
    }

    providertest::TempFolder folder_;
    db::TADOTable table_;
};

class LockedFile : public LockTest, public testing::WithParamInterface<const char*> {};

TEST_P(LockedFile, ASaveWaitsThenFailsKeepingTheEditAndSucceedsOnceTheLockIsGone) {
    auto holder = Lock(GetParam());
    table_.Edit();
    table_.FieldByName("语文")->SetAsInteger(99);
    const auto start = std::chrono::steady_clock::now();
    try {
        table_.Post();
        FAIL() << "saved through another process's lock";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(), kLocked);
    }
    // It waited for the lock rather than failing at once (the provider's busy timeout).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(table_.State(), TDataSetState::dsEdit);
    EXPECT_EQ(table_.FieldByName("语文")->AsInteger(), 99);

    Release(*holder);
    EXPECT_EQ(reliability::StoredScores(kScoresFile).front(), "张三|80|90|70");
    table_.Post();
    EXPECT_EQ(table_.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(reliability::StoredScores(kScoresFile).front(), "张三|99|90|70");
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedFile, testing::Values("immediate", "exclusive"),
                         [](const auto& info) {
                             return std::string(info.param) == "immediate" ? "ReservedForWriting"
                                                                           : "Exclusive";
                         });

TEST_F(LockTest, ASaveWhoseLockIsLetGoDuringTheWaitSucceeds) {
    auto holder = Lock("immediate");
    table_.Edit();
    table_.FieldByName("语文")->SetAsInteger(98);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Release(*holder);
    });
    EXPECT_NO_THROW(table_.Post());
    letGo.join();
    EXPECT_EQ(table_.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(reliability::StoredScores(kScoresFile).front(), "张三|98|90|70");
}

TEST_F(LockTest, ARefreshShutOutByAnExclusiveLockKeepsEveryRecord) {
    table_.Next();
    auto holder = Lock("exclusive");
    try {
        table_.Refresh();
        FAIL() << "read through an exclusive lock";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(), kLocked);
    }
    EXPECT_TRUE(table_.Active());
    EXPECT_EQ(table_.RecordCount(), 3);
    EXPECT_EQ(table_.FieldByName("姓名")->AsString(), "李四");
    Release(*holder);
    table_.Refresh();
    EXPECT_EQ(table_.RecordCount(), 3);
}

}  // namespace
