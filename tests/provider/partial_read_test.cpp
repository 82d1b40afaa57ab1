// File only: the reading in part of a file's rows through SQLite (its read transactions, its
// write-ahead log, its counts and plans).
// A table opened by name reads its first rows at once and the rest while it is used: every row
// arrives, once, as the file was when the table opened, whatever happens to the file or the
// session in between.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/exceptions.h"
#include "fixture.h"
#include "provider/provider.h"

namespace {

using provider::Rowset;
using provider::SourceKind;
using providertest::ConnectionFor;
using providertest::Exec;
using providertest::OtherProgram;
using providertest::Query;
using providertest::QueryOne;
using providertest::TempFolder;

// A 成绩单 of `count` records: 姓名 "学生<i>", 语文 i % 101, 数学 null every seventh record.
std::string Scores(int count) {
    return "CREATE TABLE 成绩单 (姓名 TEXT(20), 语文 SMALLINT, 数学 SMALLINT);"
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) +
           ") INSERT INTO 成绩单 SELECT '学生' || i, i % 101, CASE WHEN i % 7 = 0 THEN NULL "
           "ELSE i % 13 END FROM n WHERE i > 0;";
}

// Every row of the rowset, in order, as the file's own query gives them now.
void ExpectRowsOfFile(const Rowset& rowset, const std::string& file) {
    const auto expected = Query(file, "SELECT rowid, 姓名, 语文, 数学 FROM 成绩单 ORDER BY rowid");
    ASSERT_TRUE(rowset.Complete());
    ASSERT_EQ(rowset.rows.Size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(std::to_string(rowset.rows.Rowid(r)), expected[r][0]) << "row " << r;
        for (size_t c = 0; c < 3; ++c) {
            const base::Variant v = rowset.rows.Get(r, c);
            ASSERT_EQ(v.IsNull() ? "<null>" : v.AsString(), expected[r][c + 1])
                << "row " << r << " column " << c;
        }
    }
}

class PartialReadTest : public ::testing::Test {
protected:
    void Make(int count) {
        Exec("s.mdb", Scores(count));
        session_ = provider::OpenSession(ConnectionFor("s.mdb"));
    }
    std::unique_ptr<Rowset> OpenScores() {
        return std::move(session_->Open("成绩单", SourceKind::Table, {}).rowset);
    }

    TempFolder folder_;
    std::unique_ptr<provider::Session> session_;
};

TEST_F(PartialReadTest, EveryRowArrivesOnceWhateverTheTablesSize) {
    // Around the size read at once (1,024) and far beyond it.
    for (int count : {0, 1, 1023, 1024, 1025, 9000}) {
        SCOPED_TRACE(count);
        std::remove("s.mdb");
        Make(count);
        auto rowset = OpenScores();
        EXPECT_EQ(rowset->Total(), static_cast<size_t>(count));
        EXPECT_LE(rowset->rows.Size(), 1024u);
        rowset->ReadAll();
        ExpectRowsOfFile(*rowset, "s.mdb");
        EXPECT_EQ(rowset->Total(), static_cast<size_t>(count));
    }
}

TEST_F(PartialReadTest, ReadingToARowReadsNoFurtherThanItNeeds) {
    Make(20000);
    auto rowset = OpenScores();
    ASSERT_FALSE(rowset->Complete());
    rowset->ReadTo(5000);
    EXPECT_GT(rowset->rows.Size(), 5000u);
    EXPECT_LT(rowset->rows.Size(), 20000u);
    EXPECT_EQ(rowset->rows.Get(5000, 0).AsString(), "学生5001");
    rowset->ReadTo(19999);
    ExpectRowsOfFile(*rowset, "s.mdb");
}

TEST_F(PartialReadTest, RowsAreTheFilesAsItWasWhenTheTableOpened) {
    // With a write-ahead log another program may write while the rows are read: what it writes
    // is not seen, and the count stays true.
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(5000);
    auto rowset = OpenScores();
    const auto before = Query("s.mdb", "SELECT 姓名 FROM 成绩单 ORDER BY rowid");
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("DELETE FROM 成绩单 WHERE rowid > 2000;"
                        "INSERT INTO 成绩单 VALUES ('新', 1, 1);"
                        "UPDATE 成绩单 SET 姓名 = '改' WHERE rowid = 1500;"),
              SQLITE_OK);
    rowset->ReadAll();
    ASSERT_EQ(rowset->rows.Size(), 5000u);
    for (size_t r = 0; r < before.size(); ++r) {
        ASSERT_EQ(rowset->rows.Get(r, 0).AsString(), before[r][0]) << r;
    }
}

TEST_F(PartialReadTest, RowsNearTheEndAreFoundAheadOfTheRestFromTheSameStateOfTheFile) {
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(20000);
    auto rowset = OpenScores();
    const size_t read = rowset->rows.Size();
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("DELETE FROM 成绩单 WHERE rowid > 19990; INSERT INTO 成绩单 VALUES ('新', "
                        "1, 1); UPDATE 成绩单 SET 姓名 = '改' WHERE rowid = 19000;"),
              SQLITE_OK);
    auto nameAt = [&](size_t row) {
        const auto [store, index] = rowset->Find(row);
        EXPECT_NE(store, nullptr) << row;
        return store ? store->Get(index, 0).AsString() : std::string();
    };
    // The last row, one a window further up, and rows further back still: none of them makes the
    // rows between be read, and each is the file's as it was when the table opened.
    EXPECT_EQ(nameAt(19999), "学生20000");
    EXPECT_EQ(nameAt(19980), "学生19981");
    EXPECT_EQ(nameAt(18999), "学生19000");
    EXPECT_EQ(nameAt(14000), "学生14001");
    EXPECT_EQ(rowset->rows.Size(), read);
    EXPECT_EQ(rowset->Total(), 20000u);
    // A row nearer those read than the end is read in order.
    EXPECT_EQ(nameAt(3000), "学生3001");
    EXPECT_GT(rowset->rows.Size(), 3000u);
    EXPECT_LT(rowset->rows.Size(), 14000u);

    const auto stored = Query("s.mdb", "SELECT 姓名 FROM 成绩单 ORDER BY rowid");
    ASSERT_EQ(stored.size(), 19991u);
    rowset->ReadAll();
    ASSERT_EQ(rowset->rows.Size(), 20000u);
    EXPECT_EQ(rowset->rows.Get(18999, 0).AsString(), "学生19000");
    EXPECT_EQ(nameAt(19999), "学生20000");
    EXPECT_EQ(rowset->rows.Rowid(19999), 20000);
}

TEST_F(PartialReadTest, AnotherProgramMayWriteOnceTheRowsAreRead) {
    // With the rollback journal the read holds the file: another program's write waits for it.
    Make(5000);
    auto rowset = OpenScores();
    OtherProgram other("s.mdb");
    EXPECT_EQ(other.Run("UPDATE 成绩单 SET 语文 = 0 WHERE rowid = 1"), SQLITE_BUSY);
    while (provider::ReadPendingRows(1000)) {
    }
    EXPECT_TRUE(rowset->Complete());
    EXPECT_EQ(other.Run("UPDATE 成绩单 SET 语文 = 0 WHERE rowid = 1"), SQLITE_OK);
}

TEST_F(PartialReadTest, AWriteInTheProcessFirstReadsTheRestAsItWas) {
    Make(5000);
    auto rowset = OpenScores();
    auto second = OpenScores();
    // Through another session of the same file: no wait for the lock, and the rows still being
    // read are the ones from before the write.
    auto other = provider::OpenSession(ConnectionFor("s.mdb"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(other->Open("UPDATE 成绩单 SET 语文 = 0", SourceKind::Statement, {}).rowsAffected,
              5000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    ASSERT_TRUE(rowset->Complete());
    ASSERT_TRUE(second->Complete());
    ASSERT_EQ(rowset->rows.Size(), 5000u);
    EXPECT_EQ(rowset->rows.Get(4999, 1).AsInteger(), 5000 % 101);

    // Through the session itself: a row written back, the table read in full first.
    auto third = OpenScores();
    ASSERT_FALSE(third->Complete());
    provider::RowImage row;
    row.rowid = third->rows.Rowid(0);
    row.original = {third->rows.Get(0, 0), third->rows.Get(0, 1), third->rows.Get(0, 2)};
    row.current = {base::Variant(std::string("改")), row.original[1], row.original[2]};
    row.changed = {true, false, false};
    session_->UpdateRow(*third, row);
    ASSERT_TRUE(third->Complete());
    EXPECT_EQ(third->rows.Size(), 5000u);
    EXPECT_EQ(QueryOne("s.mdb", "SELECT 姓名 FROM 成绩单 WHERE rowid = 1"), "改");
}

TEST_F(PartialReadTest, ClosingTheSessionKeepsEveryRow) {
    Make(5000);
    auto rowset = OpenScores();
    ASSERT_FALSE(rowset->Complete());
    session_.reset();
    ExpectRowsOfFile(*rowset, "s.mdb");
}

TEST_F(PartialReadTest, AFileThatFailsMidwayEndsTheReadWithItsError) {
    // Long names, so that the rows not read yet lie in pages that the cache does not hold.
    Exec("s.mdb",
         "CREATE TABLE 成绩单 (姓名 TEXT(255), 语文 SMALLINT, 数学 SMALLINT);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
         " INSERT INTO 成绩单 SELECT printf('%0200d', i), 1, 1 FROM n;");
    session_ = provider::OpenSession(ConnectionFor("s.mdb"));
    auto rowset = OpenScores();
    const size_t read = rowset->rows.Size();
    ASSERT_EQ(truncate("s.mdb", 64 * 1024), 0);
    try {
        rowset->ReadAll();
        FAIL() << "reading a truncated file succeeded";
    } catch (const base::EProviderError& e) {
        EXPECT_NE(std::string(e.what()).find("s.mdb"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(rowset->Complete());
    EXPECT_EQ(rowset->Total(), rowset->rows.Size());
    EXPECT_GE(rowset->rows.Size(), read);
    EXPECT_LT(rowset->rows.Size(), 20000u);
}

TEST_F(PartialReadTest, TheApplicationIsToldAndReadsOnBetweenEvents) {
    int told = 0;
    provider::SetPendingRowsHook([&told] { ++told; });
    Make(5000);
    auto rowset = OpenScores();
    auto small = std::move(
        session_->Open("SELECT * FROM 成绩单 WHERE rowid < 10", SourceKind::Statement, {}).rowset);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(small->Complete());
    const size_t first = rowset->rows.Size();
    EXPECT_TRUE(provider::ReadPendingRows(100));
    EXPECT_EQ(rowset->rows.Size(), first + 100);
    int turns = 0;
    while (provider::ReadPendingRows(1000)) {
        ++turns;
    }
    EXPECT_LE(turns, 5);
    ExpectRowsOfFile(*rowset, "s.mdb");
    provider::SetPendingRowsHook({});
}

TEST_F(PartialReadTest, AQueryReadsItsFirstRowsAndTheRestFromTheSameStateOfTheFile) {
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(9000);
    // Parameters, a condition, a closing ";" and a comment after it: the count sees what the query
    // sees.
    const std::string sql =
        "SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 >= ? ORDER BY rowid; -- forty and over";
    const std::string same = "SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 >= 40 ORDER BY rowid";
    const auto expected = Query("s.mdb", same);
    ASSERT_GT(expected.size(), 2000u);
    auto rowset = std::move(
        session_
            ->Open(sql, SourceKind::Statement, {{std::int32_t{40}, provider::ColumnType::Integer}})
            .rowset);
    EXPECT_FALSE(rowset->Complete());
    EXPECT_EQ(rowset->Total(), expected.size());
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("DELETE FROM 成绩单 WHERE 语文 = 99; UPDATE 成绩单 SET 姓名 = '改'"),
              SQLITE_OK);
    rowset->ReadAll();
    ASSERT_EQ(rowset->rows.Size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(rowset->rows.Get(r, 0).AsString() + "|" + rowset->rows.Get(r, 1).AsString(),
                  expected[r][0] + "|" + expected[r][1])
            << r;
    }
    EXPECT_NE(Query("s.mdb", same), expected);
}

// The count is made when first asked for, after other programs may have written (a write-ahead
// log lets them): it is of the rows the query reads, whenever it is asked, as long as some are
// still to be read; a result read to its end first needs none.
TEST_F(PartialReadTest, ACountAskedLateIsOfTheStateOfTheFileTheRowsComeFrom) {
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(9000);
    const std::string sql = "SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 >= 40";
    const size_t expected = Query("s.mdb", sql).size();
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst);
        auto rowset = std::move(session_->Open(sql, SourceKind::Statement, {}).rowset);
        ASSERT_FALSE(rowset->Complete());
        OtherProgram other("s.mdb");
        ASSERT_EQ(other.Run("DELETE FROM 成绩单 WHERE 语文 >= 90;"
                            "INSERT INTO 成绩单 SELECT '新', 50, 1 FROM 成绩单 LIMIT 500;"),
                  SQLITE_OK);
        if (readFirst) {
            while (provider::ReadPendingRows(1000)) {
            }
            EXPECT_TRUE(rowset->Complete());
        }
        EXPECT_EQ(rowset->Total(), expected);
        rowset->ReadAll();
        EXPECT_EQ(rowset->rows.Size(), expected);
        EXPECT_EQ(rowset->Total(), expected);
        Exec("s.mdb", "DELETE FROM 成绩单; " + Scores(9000).substr(Scores(9000).find("WITH")));
        ASSERT_EQ(Query("s.mdb", sql).size(), expected);
    }
}

// The counts of rows that the connections opened while it lives run: every statement that
// SQLite starts on them whose text begins "SELECT count(*)", as the provider's counts do.
class CountsRun {
public:
    CountsRun() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Watch)); }
    ~CountsRun() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Watch)); }
    CountsRun(const CountsRun&) = delete;
    CountsRun& operator=(const CountsRun&) = delete;
    static int Made() { return made_; }
    static void Reset() { made_ = 0; }

private:
    static int Watch(sqlite3* db, char**, const void*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Seen, nullptr);
        return SQLITE_OK;
    }
    static int Seen(unsigned, void*, void* stmt, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql != nullptr && std::string(sql).rfind("SELECT count(*)", 0) == 0) {
            ++made_;
        }
        return 0;
    }
    static inline int made_ = 0;
};

// A result that nothing asks the number of rows of is read to its end by the reading while the
// window waits, or by a sort's or restriction's read of every row, without a count: the count is
// a second pass over a view's or a condition's rows. Asked for while rows remain, it is made once,
// and agrees with the rows read.
TEST_F(PartialReadTest, TheReadingToTheEndMakesNoCountThatNothingAskedFor) {
    const CountsRun counts;
    Make(9000);
    Exec("s.mdb", "CREATE VIEW 及格 AS SELECT * FROM 成绩单 WHERE 语文 >= 40;");
    const size_t passing = Query("s.mdb", "SELECT * FROM 及格").size();
    struct Case {
        const char* source;
        SourceKind kind;
        size_t rows;
    };
    const Case cases[] = {
        {"成绩单", SourceKind::Table, 9000},
        {"及格", SourceKind::Table, passing},
        {"SELECT * FROM 成绩单 WHERE 语文 >= 40", SourceKind::Statement, passing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        for (const int way : {0, 1, 2}) {
            SCOPED_TRACE(way);
            auto rowset = std::move(session_->Open(c.source, c.kind, {}).rowset);
            ASSERT_FALSE(rowset->Complete());
            CountsRun::Reset();
            if (way == 0) {
                while (provider::ReadPendingRows(1024)) {
                }
            } else if (way == 1) {
                rowset->ReadAll();
            } else {
                EXPECT_EQ(rowset->Total(), c.rows);
                while (provider::ReadPendingRows(1024)) {
                }
            }
            EXPECT_TRUE(rowset->Complete());
            EXPECT_EQ(CountsRun::Made(), way == 2 ? 1 : 0);
            EXPECT_EQ(rowset->rows.Size(), c.rows);
            EXPECT_EQ(rowset->Total(), c.rows);
        }
    }
}

// A query that is a plain scan of one table in row id order has its last rows read ahead of the
// rest, as the table's own are, from the same state of the file; any other keeps to reading in
// order, and each gives the rows the query gives.
TEST_F(PartialReadTest, ThePlainScanOfATableHasItsLastRowsReadAhead) {
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(20000);
    Exec("s.mdb",
         "CREATE VIEW 全部 AS SELECT * FROM 成绩单;"
         "CREATE TABLE 副本 (姓名 TEXT(20) PRIMARY KEY, 语文 SMALLINT, 数学 SMALLINT)"
         " WITHOUT ROWID;"
         "INSERT INTO 副本 SELECT * FROM 成绩单;");
    struct Case {
        const char* sql;
        bool ahead;
    };
    const Case cases[] = {
        {"SELECT * FROM 成绩单", true},
        {"select *  from  \"成绩单\" ;", true},
        {"Select * From [成绩单] -- every record", true},
        {"SELECT * FROM 成绩单 WHERE 语文 >= 0", false},
        {"SELECT 姓名, 语文, 数学 FROM 成绩单", false},
        {"SELECT * FROM main.成绩单", false},
        {"SELECT * FROM 全部", false},
        // In the order of its key, having no row ids.
        {"SELECT * FROM 副本", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto expected = Query("s.mdb", c.sql);
        ASSERT_EQ(expected.size(), 20000u);
        auto rowset = std::move(session_->Open(c.sql, SourceKind::Statement, {}).rowset);
        ASSERT_FALSE(rowset->Complete());
        const size_t read = rowset->rows.Size();
        OtherProgram other("s.mdb");
        ASSERT_EQ(other.Run("UPDATE 成绩单 SET 姓名 = '改' WHERE rowid > 19000;"
                            "UPDATE 副本 SET 语文 = -1 WHERE 姓名 > '学生19';"),
                  SQLITE_OK);
        for (size_t row : {19999u, 19980u, 18500u}) {
            const auto [store, index] = rowset->Find(row);
            ASSERT_NE(store, nullptr) << row;
            EXPECT_EQ(store->Get(index, 0).AsString(), expected[row][0]) << row;
            EXPECT_EQ(store->Get(index, 1).AsString(), expected[row][1]) << row;
        }
        EXPECT_EQ(rowset->rows.Size() == read, c.ahead);
        EXPECT_EQ(rowset->Total(), 20000u);
        rowset->ReadAll();
        EXPECT_EQ(rowset->rows.Get(19999, 0).AsString(), expected[19999][0]);
        Exec("s.mdb",
             "UPDATE 成绩单 SET 姓名 = '学生' || rowid;"
             "DELETE FROM 副本; INSERT INTO 副本 SELECT * FROM 成绩单;");
    }
}

// A scan in no stated order goes from the last row back when the connection asks for that: its
// end is then its first row, and is read in order.
TEST_F(PartialReadTest, AScanInReverseIsNotReadAheadAsIfInOrder) {
    Make(9000);
    ASSERT_EQ(
        session_->Open("PRAGMA reverse_unordered_selects = 1", SourceKind::Statement, {}).rowset,
        nullptr);
    auto rowset =
        std::move(session_->Open("SELECT * FROM 成绩单", SourceKind::Statement, {}).rowset);
    ASSERT_FALSE(rowset->Complete());
    EXPECT_EQ(rowset->rows.Get(0, 0).AsString(), "学生9000");
    const auto [store, index] = rowset->Find(8999);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Get(index, 0).AsString(), "学生1");
}

// A narrow condition over a scan (a tenth of the rows pass) has passed over about the whole
// table by its first rows: a count would scan it again, so the rest is read at once, and every
// row is there.
TEST_F(PartialReadTest, AQueryBehindANarrowConditionIsReadAtOnce) {
    Make(40000);
    const std::string sql = "SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 % 10 = 0";
    const auto expected = Query("s.mdb", sql);
    ASSERT_GT(expected.size(), 2000u);
    auto rowset = std::move(session_->Open(sql, SourceKind::Statement, {}).rowset);
    EXPECT_TRUE(rowset->Complete());
    ASSERT_EQ(rowset->rows.Size(), expected.size());
    EXPECT_EQ(rowset->rows.Get(expected.size() - 1, 0).AsString(), expected.back()[0]);
}

TEST_F(PartialReadTest, QueriesThatCannotOrShouldNotBeCountedAreReadAtOnce) {
    Make(3000);
    // A query that sorts has done its work by its first row: a count would sort again.
    for (const char* sql :
         {"SELECT * FROM 成绩单 WHERE rowid <= 1000", "SELECT * FROM 成绩单 ORDER BY 数学, 姓名",
          "PRAGMA table_info(成绩单)"}) {
        SCOPED_TRACE(sql);
        auto rowset = std::move(session_->Open(sql, SourceKind::Statement, {}).rowset);
        ASSERT_NE(rowset, nullptr);
        EXPECT_TRUE(rowset->Complete());
        EXPECT_EQ(rowset->rows.Size(), Query("s.mdb", sql).size());
    }
    // Its count, a second run, could differ from its rows.
    auto chance =
        std::move(session_
                      ->Open("SELECT * FROM 成绩单 WHERE RANDOM() % 2 = 0 OR datetime('now') "
                             "IS NULL",
                             SourceKind::Statement, {})
                      .rowset);
    EXPECT_TRUE(chance->Complete());
    EXPECT_EQ(chance->Total(), chance->rows.Size());
    // A query that asks for the time; one that reads a view that does, a temporary one or one of
    // the file, opened by name or read by a statement (with such a view in the file, or in the
    // session, every query is read at once).
    auto readAtOnce = [&](const std::string& source, SourceKind kind) {
        SCOPED_TRACE(source);
        auto rowset = std::move(session_->Open(source, kind, {}).rowset);
        ASSERT_NE(rowset, nullptr);
        EXPECT_TRUE(rowset->Complete());
        EXPECT_EQ(rowset->Total(), 3000u);
        EXPECT_EQ(rowset->rows.Size(), 3000u);
    };
    readAtOnce("SELECT * FROM 成绩单 WHERE 姓名 > CURRENT_TIMESTAMP", SourceKind::Statement);
    readAtOnce("SELECT * FROM 成绩单 WHERE date() IS NOT NULL", SourceKind::Statement);
    session_->Open("CREATE TEMP VIEW 今天 AS SELECT * FROM 成绩单 WHERE date('now') IS NOT NULL",
                   SourceKind::Statement, {});
    readAtOnce("SELECT * FROM 今天", SourceKind::Statement);
    session_ = provider::OpenSession(ConnectionFor("s.mdb"));
    Exec("s.mdb", "CREATE VIEW 抽样 AS SELECT * FROM 成绩单 WHERE abs(random()) % 2 <= 1");
    readAtOnce("抽样", SourceKind::Table);
    readAtOnce("SELECT * FROM 抽样", SourceKind::Statement);
}

TEST_F(PartialReadTest, AViewOrATableWithoutRowIdsByNameReadsItsFirstRowsFromOneStateOfTheFile) {
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(9000);
    Exec("s.mdb",
         "CREATE VIEW 及格 AS SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 >= 40;"
         "CREATE TABLE 名次 (姓名 TEXT(20) PRIMARY KEY, 语文 SMALLINT) WITHOUT ROWID;"
         "INSERT INTO 名次 SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 >= 40;");
    for (const char* source : {"及格", "名次"}) {
        SCOPED_TRACE(source);
        const auto expected = Query("s.mdb", std::string("SELECT 姓名, 语文 FROM ") + source);
        ASSERT_GT(expected.size(), 2000u);
        auto rowset = std::move(session_->Open(source, SourceKind::Table, {}).rowset);
        EXPECT_FALSE(rowset->Complete());
        EXPECT_EQ(rowset->Total(), expected.size());
        OtherProgram other("s.mdb");
        // The last rows of each, not read yet, go; every name changes.
        ASSERT_EQ(other.Run("DELETE FROM 成绩单 WHERE rowid IN (SELECT rowid FROM 成绩单 WHERE "
                            "语文 >= 40 ORDER BY rowid DESC LIMIT 100);"
                            "DELETE FROM 名次 WHERE 姓名 IN (SELECT 姓名 FROM 名次 ORDER BY 姓名 "
                            "DESC LIMIT 100);"
                            "UPDATE 成绩单 SET 姓名 = '改' || 姓名"),
                  SQLITE_OK);
        rowset->ReadAll();
        ASSERT_EQ(rowset->rows.Size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(rowset->rows.Get(r, 0).AsString() + "|" + rowset->rows.Get(r, 1).AsString(),
                      expected[r][0] + "|" + expected[r][1])
                << r;
        }
    }
}

// A column with no declared kind takes the kind that all its values give it (Integer while every
// value is a whole number of 32 bits or null, Double once one is not, Text once one is a text).
// Read in part, the result must open with that kind, and every value must read as a read of every
// row gives it: the same kind and the same text, wherever in the rows the values that widen it lie.
struct LearntCase {
    const char* name;
    const char* value;  // the column's value in row i (1 to 3000); 1,024 rows are read first
    provider::ColumnType kind;
    bool inPart;  // false where the rows read on could not get the same texts: read at once
};

class LearntKinds : public ::testing::TestWithParam<LearntCase> {
protected:
    TempFolder folder_;
};

TEST_P(LearntKinds, OpenWithTheKindAndTheValuesOfAReadOfEveryRow) {
    const LearntCase& c = GetParam();
    Exec("s.mdb", std::string("CREATE TABLE t (姓名 TEXT(20), a SMALLINT, b SMALLINT, 备注);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 3000) INSERT INTO t SELECT '学生' || i, i % 101, "
                              "CASE WHEN i % 7 = 0 THEN NULL ELSE i % 13 END, ") +
                      c.value + " FROM n;");
    auto session = provider::OpenSession(ConnectionFor("s.mdb"));
    const std::string columns = "姓名, a + b AS 总分, 备注";
    auto rowset =
        std::move(session->Open("SELECT " + columns + " FROM t", SourceKind::Statement, {}).rowset);
    // The same query read at once, row after row, as every query with such a column was: random()
    // makes it one that may give other rows when run again.
    auto whole = std::move(session
                               ->Open("SELECT " + columns + " FROM t WHERE random() IS NOT NULL",
                                      SourceKind::Statement, {})
                               .rowset);
    ASSERT_TRUE(whole->Complete());
    ASSERT_EQ(whole->rows.Size(), 3000u);
    EXPECT_EQ(whole->columns[2].type, c.kind);
    EXPECT_EQ(rowset->Complete(), !c.inPart);
    EXPECT_EQ(rowset->Total(), 3000u);
    for (size_t col = 0; col < 3; ++col) {
        EXPECT_EQ(rowset->columns[col].type, whole->columns[col].type) << col;
        EXPECT_EQ(rowset->columns[col].size, whole->columns[col].size) << col;
    }
    rowset->ReadAll();
    ASSERT_EQ(rowset->rows.Size(), 3000u);
    for (size_t r = 0; r < 3000; ++r) {
        for (size_t col = 0; col < 3; ++col) {
            const base::Variant got = rowset->rows.Get(r, col);
            const base::Variant want = whole->rows.Get(r, col);
            ASSERT_EQ(got.Type(), want.Type()) << "row " << r << " column " << col;
            ASSERT_EQ(got.IsNull() ? "<null>" : got.AsString(),
                      want.IsNull() ? "<null>" : want.AsString())
                << "row " << r << " column " << col;
        }
        ASSERT_EQ(rowset->rows.Type(2), c.kind);
    }
    // A table opened by name learns its untyped column the same way.
    auto table = std::move(session->Open("t", SourceKind::Table, {}).rowset);
    EXPECT_EQ(table->Complete(), !c.inPart);
    EXPECT_EQ(table->Total(), 3000u);
    EXPECT_EQ(table->columns[3].type, c.kind);
    table->ReadAll();
    for (size_t r = 0; r < 3000; ++r) {
        const base::Variant got = table->rows.Get(r, 3);
        const base::Variant want = whole->rows.Get(r, 2);
        ASSERT_EQ(got.Type(), want.Type()) << r;
        ASSERT_EQ(got.IsNull() ? "<null>" : got.AsString(),
                  want.IsNull() ? "<null>" : want.AsString())
            << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LearntKinds,
    ::testing::Values(
        LearntCase{"WholeNumbers", "i * 3", provider::ColumnType::Integer, true},
        LearntCase{"NullsOnly", "NULL", provider::ColumnType::Integer, true},
        LearntCase{"ARealLate", "CASE WHEN i = 2000 THEN 2.5 ELSE i END",
                   provider::ColumnType::Double, true},
        LearntCase{"ARealEarly", "CASE WHEN i = 5 THEN 1e300 ELSE i END",
                   provider::ColumnType::Double, true},
        LearntCase{"AWholeNumberBeyond32BitsLate",
                   "CASE WHEN i = 2500 THEN 10000000000 ELSE -i END", provider::ColumnType::Double,
                   true},
        LearntCase{"ATextLast", "CASE WHEN i = 3000 THEN 'x' ELSE i END",
                   provider::ColumnType::Text, true},
        LearntCase{"ATextEarlyThenNumbers",
                   "CASE WHEN i = 3 THEN '三' WHEN i % 2 THEN i ELSE 0.5 END",
                   provider::ColumnType::Text, true},
        LearntCase{"ABlobLate",
                   "CASE WHEN i = 2000 THEN x'00ff' WHEN i % 3 = 0 THEN NULL ELSE i END",
                   provider::ColumnType::Text, true},
        LearntCase{"TextsOnly", "'备注' || i", provider::ColumnType::Text, true},
        LearntCase{"ARealEarlyThenATextLate",
                   "CASE WHEN i = 10 THEN 0.1 WHEN i = 2500 THEN 'x' ELSE i END",
                   provider::ColumnType::Text, false},
        LearntCase{"AWholeNumberBeyond32BitsThenAText",
                   "CASE WHEN i = 1500 THEN 10000000000 WHEN i = 2500 THEN 'x' ELSE i END",
                   provider::ColumnType::Text, false},
        LearntCase{"ATextThenARealBothLate",
                   "CASE WHEN i = 1500 THEN 'x' WHEN i = 2500 THEN 1.25 ELSE i END",
                   provider::ColumnType::Text, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartialReadTest, ALearntKindIsTheOneOfTheFileAsItWasWhenTheQueryOpened) {
    // Another program makes the computed column's values floating point and a text after the
    // open: the query still gives the rows it had, with the kind they gave it.
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(5000);
    auto rowset = std::move(
        session_->Open("SELECT 姓名, 语文 + 数学 AS 总分 FROM 成绩单", SourceKind::Statement, {})
            .rowset);
    ASSERT_FALSE(rowset->Complete());
    EXPECT_EQ(rowset->columns[1].type, provider::ColumnType::Integer);
    const auto expected = Query("s.mdb", "SELECT 语文 + 数学 FROM 成绩单");
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("UPDATE 成绩单 SET 数学 = 0.5 WHERE rowid = 4000;"
                        "UPDATE 成绩单 SET 语文 = 'x' WHERE rowid = 4500;"
                        "DELETE FROM 成绩单 WHERE rowid > 4800"),
              SQLITE_OK);
    rowset->ReadAll();
    ASSERT_EQ(rowset->rows.Size(), 5000u);
    EXPECT_EQ(rowset->rows.Type(1), provider::ColumnType::Integer);
    for (size_t r = 0; r < expected.size(); ++r) {
        const base::Variant v = rowset->rows.Get(r, 1);
        ASSERT_EQ(v.IsNull() ? "<null>" : v.AsString(), expected[r][0]) << r;
    }
}

// A query that names the expression the learnt columns are read through is read at once, as its
// name would mean something else there.
TEST_F(PartialReadTest, AQueryNamingTheLearntRowsIsReadAtOnceWithItsOwnRows) {
    Make(3000);
    Exec("s.mdb",
         "CREATE TABLE learnt_rows (c0);"
         "INSERT INTO learnt_rows SELECT 语文 FROM 成绩单;");
    const std::string sql = "SELECT c0 + 1 FROM learnt_rows";
    auto rowset = std::move(session_->Open(sql, SourceKind::Statement, {}).rowset);
    EXPECT_TRUE(rowset->Complete());
    EXPECT_EQ(rowset->rows.Size(), 3000u);
    EXPECT_EQ(rowset->columns[0].type, provider::ColumnType::Integer);
}

TEST_F(PartialReadTest, MatchingRowsAndTheCountAreTheFilesAsItWasWhenTheTableOpened) {
    Exec("s.mdb", "PRAGMA journal_mode=WAL;");
    Make(6000);
    auto rowset = OpenScores();
    const auto before = Query("s.mdb", "SELECT 姓名 FROM 成绩单 ORDER BY rowid");
    OtherProgram other("s.mdb");
    ASSERT_EQ(other.Run("UPDATE 成绩单 SET 姓名 = '学生4500' WHERE rowid = 10;"
                        "DELETE FROM 成绩单 WHERE rowid > 5000;"
                        "INSERT INTO 成绩单 VALUES ('学生4500', 1, 1);"),
              SQLITE_OK);
    const std::unique_ptr<provider::RowStore> matched =
        session_->MatchingRows("成绩单", SourceKind::Table, *rowset, {{0, "学生4500"}});
    ASSERT_NE(matched, nullptr);
    ASSERT_EQ(matched->Size(), 1u);
    EXPECT_EQ(matched->Rowid(0), 4500);
    EXPECT_EQ(matched->Get(0, 1).AsInteger(), 4500 % 101);
    EXPECT_FALSE(rowset->Complete());  // the rest is still to be read
    EXPECT_EQ(rowset->Total(), 6000u);
    rowset->ReadAll();
    ASSERT_EQ(rowset->rows.Size(), before.size());
    for (size_t r = 0; r < before.size(); ++r) {
        ASSERT_EQ(rowset->rows.Get(r, 0).AsString(), before[r][0]) << r;
    }
}

TEST_F(PartialReadTest, MatchingRowsCompareTheTextsAsTheRowsRead) {
    // Row i holds in 代码 (TEXT) and in 备注 (MEMO, which SQLite stores numbers in as numbers) the
    // values of case i % 6.
    Exec("t.mdb",
         "CREATE TABLE t (代码 TEXT(3), 备注 MEMO);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO t SELECT CASE i % 6 WHEN 0 THEN 'C01' WHEN 1 THEN 'c01' WHEN 2 THEN '' "
         "WHEN 3 THEN NULL WHEN 4 THEN x'433031' ELSE 'C01 ' END, CASE i % 6 WHEN 0 THEN 5 "
         "WHEN 1 THEN 2.5 WHEN 2 THEN '5' WHEN 3 THEN 'x' WHEN 4 THEN '' ELSE NULL END FROM n;");
    session_ = provider::OpenSession(ConnectionFor("t.mdb"));
    auto whole = std::move(session_->Open("t", SourceKind::Table, {}).rowset);
    whole->ReadAll();
    auto rowset = std::move(session_->Open("t", SourceKind::Table, {}).rowset);
    ASSERT_FALSE(rowset->Complete());
    // Each with the number of rows it finds: the blob of "C01" is "C01", the number 5 and the text
    // "5" both "5" in MEMO, and nothing reads "5.0".
    struct Case {
        size_t column;
        const char* text;
        size_t rows;
    } cases[] = {{0, "C01", 1000}, {0, "c01", 500}, {0, "", 1000}, {0, "C01 ", 500}, {0, "C0", 0},
                 {1, "5", 1000},   {1, "2.5", 500}, {1, "5.0", 0}, {1, "", 1000},    {1, "x", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " '" + c.text + "'");
        // What the rows read into memory hold, compared byte for byte; "" asks for null too.
        std::vector<std::int64_t> expected;
        for (size_t r = 0; r < whole->rows.Size(); ++r) {
            const base::Variant v = whole->rows.Get(r, c.column);
            if (v.IsNull() ? *c.text == '\0' : v.AsString() == c.text) {
                expected.push_back(whole->rows.Rowid(r));
            }
        }
        const std::unique_ptr<provider::RowStore> matched =
            session_->MatchingRows("t", SourceKind::Table, *rowset, {{c.column, c.text}});
        ASSERT_NE(matched, nullptr);
        std::vector<std::int64_t> found;
        for (size_t r = 0; r < matched->Size(); ++r) {
            found.push_back(matched->Rowid(r));
        }
        EXPECT_EQ(found, expected);
        EXPECT_EQ(found.size(), c.rows);
    }
    // Both columns at once: only the rows of case 0 hold "C01" and "5".
    const std::unique_ptr<provider::RowStore> both =
        session_->MatchingRows("t", SourceKind::Table, *rowset, {{0, "C01"}, {1, "5"}});
    ASSERT_NE(both, nullptr);
    ASSERT_EQ(both->Size(), 500u);
    for (size_t r = 0; r < both->Size(); ++r) {
        ASSERT_EQ(both->Rowid(r) % 6, 0) << r;
        ASSERT_EQ(both->Get(r, 0).AsString(), "C01") << r;
    }
    // A result read whole, or a statement, is left to the caller.
    EXPECT_EQ(session_->MatchingRows("t", SourceKind::Table, *whole, {{0, "C01"}}), nullptr);
    auto statement = std::move(session_->Open("SELECT * FROM t", SourceKind::Statement, {}).rowset);
    EXPECT_EQ(
        session_->MatchingRows("SELECT * FROM t", SourceKind::Statement, *statement, {{0, "C01"}}),
        nullptr);
}

}  // namespace
