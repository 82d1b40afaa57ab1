// File only: a file is locked whole, with SQLite's wait; a row held on either store is
// ProviderOnBoth.ARowHeldByAnotherProgramIsReportedLockedThenWrittenOnceReleased.
// A database locked by another program: the provider waits a moment, then reports the lock and
// changes nothing; once the lock is gone the same write succeeds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "base/exceptions.h"
#include "fixture.h"
#include "provider/provider.h"

namespace {

using base::Variant;
using provider::SourceKind;
using providertest::ConnectionFor;
using providertest::Exec;
using providertest::OtherProgram;
using providertest::QueryOne;
using providertest::TempFolder;

// Holds a lock on a small score file through a second connection and checks how writes and opens
// behave meanwhile. Setup makes the file, opens a session, reads the table and builds one row
// image that raises 语文 from 80 to 90. The tests send that image through UpdateRow and then read
// the file back by a separate query, so what counts is what reached the file. The folder is
// declared first, so it outlives the session and rowset.
class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Exec("s.mdb",
             "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);"
             "INSERT INTO 成绩单 VALUES ('张三', 80);");
        session_ = provider::OpenSession(ConnectionFor("s.mdb"));
        rowset_ = std::move(session_->Open("成绩单", SourceKind::Table, {}).rowset);
        row_.rowid = rowset_->rows.Rowid(0);
        row_.original = {rowset_->rows.Get(0, 0), rowset_->rows.Get(0, 1)};
        row_.current = {row_.original[0], Variant(std::int16_t{90})};
        row_.changed = {false, true};
    }

    TempFolder folder_;
    std::unique_ptr<provider::Session> session_;
    std::unique_ptr<provider::Rowset> rowset_;
    provider::RowImage row_;
};

TEST_F(LockTest, AWriteToALockedFileFailsClearlyAndSucceedsOnceTheLockIsGone) {
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("BEGIN IMMEDIATE"), SQLITE_OK);
    try {
        session_->UpdateRow(*rowset_, row_);
        FAIL() << "wrote through another program's lock";
    } catch (const base::EProviderError& e) {
        EXPECT_NE(e.Message().find("locked by another user or program"), std::string::npos)
            << e.Message();
        EXPECT_NE(e.Message().find("s.mdb"), std::string::npos) << e.Message();
    }
    ASSERT_EQ(other.Run("ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(QueryOne("s.mdb", "SELECT 语文 FROM 成绩单"), "80");
    // The same rowset and row image serve again: the rollback left 80 in the file, so the original
    // values still match.
    session_->UpdateRow(*rowset_, row_);
    EXPECT_EQ(QueryOne("s.mdb", "SELECT 语文 FROM 成绩单"), "90");
}

TEST_F(LockTest, AWriteWaitsForALockThatIsReleasedSoon) {
    // The update must not start before the lock is held; without this signal it could finish first
    // and the test would pass without any waiting.
    std::promise<void> locked;
    std::thread holder([&] {
        OtherProgram other("s.mdb");
        ASSERT_EQ(other.Run("BEGIN IMMEDIATE"), SQLITE_OK);
        locked.set_value();
        // Long enough for the update to meet the lock, and shorter than the wait the provider is
        // expected to allow.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(other.Run("COMMIT"), SQLITE_OK);
    });
    locked.get_future().wait();
    EXPECT_NO_THROW(session_->UpdateRow(*rowset_, row_));
    holder.join();
    EXPECT_EQ(QueryOne("s.mdb", "SELECT 语文 FROM 成绩单"), "90");
}

// BEGIN IMMEDIATE would still let others read; BEGIN EXCLUSIVE keeps readers out as well, so even
// opening meets the lock.
TEST_F(LockTest, OpeningAFileThatAnotherProgramIsWritingReportsTheLock) {
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("BEGIN EXCLUSIVE"), SQLITE_OK);
    try {
        provider::OpenSession(ConnectionFor("s.mdb"));
        FAIL() << "opened";
    } catch (const base::EProviderError& e) {
        EXPECT_NE(e.Message().find("locked by another user or program"), std::string::npos)
            << e.Message();
    }
    ASSERT_EQ(other.Run("COMMIT"), SQLITE_OK);
    EXPECT_NO_THROW(provider::OpenSession(ConnectionFor("s.mdb")));
}

}  // namespace
