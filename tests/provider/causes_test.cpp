// File only: each cause is the file's own (moved, its journal, its log, ATTACH, VACUUM INTO, a view
// left over a dropped table).
// Each way a database file fails has one message, and it names the file that failed: a file
// moved or deleted while open, an unfinished change that a read-only folder keeps from being
// undone, a write-ahead log in a read-only folder, a file that ATTACH or VACUUM INTO names, and
// a table that is not there, however it is asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "fixture.h"
#include "provider/provider.h"

namespace {

namespace fs = std::filesystem;
using provider::SourceKind;
using providertest::ConnectionFor;
using providertest::Exec;
using providertest::QueryOne;
using providertest::TempFolder;
using providertest::UnprivilegedScope;

const std::string kFile = "STUDENTS1.mdb";

void MakeScores(const std::string& file) {
    Exec(file,
         "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);"
         "INSERT INTO 成绩单 VALUES ('张三', 80), ('李四', 61);");
}

std::string Failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const base::EProviderError& e) {
        return e.Message();
    }
    return "(no error)";
}

std::string OpenFailure(const std::string& file) {
    return Failure([&] { provider::OpenSession(ConnectionFor(file)); });
}

std::string RunFailure(provider::Session& session, const std::string& sql,
                       const std::vector<provider::Param>& params = {}) {
    return Failure([&] { session.Open(sql, SourceKind::Statement, params); });
}

// The folder as it is while the test runs as an ordinary user.
class ReadOnlyFolder {
public:
    ReadOnlyFolder() { chmod(".", 0555); }
    ~ReadOnlyFolder() { chmod(".", 0777); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
};

TEST(Causes, AFileMovedOrDeletedWhileOpenCannotBeChangedAndSaysWhy) {
    const std::string moved =
        "The database 'STUDENTS1.mdb' has been moved, renamed or deleted "
        "since it was opened: it cannot be changed";
    for (const bool deleted : {false, true}) {
        TempFolder folder;
        MakeScores(kFile);
        auto session = provider::OpenSession(ConnectionFor(kFile));
        if (deleted) {
            fs::remove(kFile);
        } else {
            fs::rename(kFile, "elsewhere.mdb");
        }
        EXPECT_EQ(RunFailure(*session, "UPDATE 成绩单 SET 语文 = 90"), moved) << deleted;
        // What was there is still read.
        auto read = session->Open("SELECT 姓名 FROM 成绩单", SourceKind::Statement, {});
        EXPECT_EQ(read.rowset->Total(), 2u);
    }
}

// A change cut off in the middle leaves its journal beside the file; only a program that may
// write the file and its folder can undo it.
TEST(Causes, AnUnfinishedChangeInAReadOnlyFolderIsNamedAsSuch) {
    TempFolder folder;
    {
        MakeScores("writer.mdb");
        providertest::OtherProgram writer("writer.mdb");
        ASSERT_EQ(writer.Run("PRAGMA cache_size = 1; BEGIN;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 300) INSERT INTO 成绩单 SELECT printf('%0900d', i), i "
                             "FROM n;"),
                  0);
        ASSERT_TRUE(fs::exists("writer.mdb-journal"));
        fs::copy_file("writer.mdb", kFile);
        fs::copy_file("writer.mdb-journal", kFile + "-journal");
    }
    ReadOnlyFolder readOnly;
    UnprivilegedScope ordinary;
    EXPECT_EQ(OpenFailure(kFile),
              "The database 'STUDENTS1.mdb' cannot be opened: a change to it was cut off, and it "
              "can be undone from 'STUDENTS1.mdb-journal' only where the file and its folder may "
              "be written");
}

// A file that keeps a write-ahead log is read through an index beside it ("-shm"), which a
// read-only folder cannot take.
TEST(Causes, AWriteAheadLogInAReadOnlyFolderIsNamedAsTheReason) {
    const std::string message =
        "The folder of the database 'STUDENTS1.mdb' is read-only: the "
        "journal or write-ahead log the database needs cannot be made "
        "there";
    struct Case {
        const char* name;
        std::vector<std::string> beside;  // what is copied beside the file
        bool opens;
    } cases[] = {
        {"WithoutLog", {}, false},
        {"WithLogWithoutIndex", {"-wal"}, false},
        {"WithLogAndIndex", {"-wal", "-shm"}, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        {
            providertest::OtherProgram writer("writer.mdb");
            ASSERT_EQ(writer.Run("PRAGMA journal_mode = WAL; CREATE TABLE 成绩单 (姓名 TEXT);"
                                 "INSERT INTO 成绩单 VALUES ('张三');"),
                      0);
            fs::copy_file("writer.mdb", kFile);
            for (const std::string& suffix : c.beside) {
                fs::copy_file("writer.mdb" + suffix, kFile + suffix);
            }
        }
        ReadOnlyFolder readOnly;
        UnprivilegedScope ordinary;
        if (c.opens) {
            auto session = provider::OpenSession(ConnectionFor(kFile));
            EXPECT_TRUE(session->ReadOnly()) << c.name;
            EXPECT_EQ(session->Open("成绩单", SourceKind::Table, {}).rowset->Total(), 1u) << c.name;
        } else {
            EXPECT_EQ(OpenFailure(kFile), message) << c.name;
        }
    }
}

TEST(Causes, AFileThatAStatementAttachesIsTheOneNamed) {
    TempFolder folder;
    MakeScores(kFile);
    providertest::WriteBytes("notes.mdb", "姓名,语文\n张三,80\n");
    MakeScores("other.mdb");
    auto session = provider::OpenSession(ConnectionFor(kFile));
    const std::string missing =
        "Could not find file '" + (fs::current_path() / "nowhere.mdb").string() + "'";
    const std::string notADatabase = "The file 'notes.mdb' is not a database, or it is damaged";
    EXPECT_EQ(RunFailure(*session, "ATTACH 'nowhere.mdb' AS other"), missing);
    EXPECT_EQ(RunFailure(*session, "attach database 'nowhere.mdb' as other"), missing);
    EXPECT_EQ(RunFailure(*session, "ATTACH ? AS other", {{base::Variant("nowhere.mdb")}}), missing);
    EXPECT_EQ(RunFailure(*session, "/* the notes */ ATTACH 'notes.mdb' AS other"), notADatabase);
    EXPECT_FALSE(fs::exists("nowhere.mdb"));
    EXPECT_EQ(RunFailure(*session, "ATTACH ':memory:' AS main"), "database main is already in use");

    session->Open("ATTACH 'other.mdb' AS other", SourceKind::Statement, {});
    EXPECT_EQ(RunFailure(*session, "SELECT * FROM other.无此表"),
              "Cannot find the table or query '无此表' in '" +
                  (fs::current_path() / "other.mdb").string() + "'");
    EXPECT_EQ(
        session->Open("SELECT * FROM other.成绩单", SourceKind::Statement, {}).rowset->Total(), 2u);
}

TEST(Causes, AFileThatVacuumIntoCannotMakeIsTheOneNamed) {
    TempFolder folder;
    MakeScores(kFile);
    MakeScores("taken.mdb");
    fs::create_directory("dir.mdb");
    auto session = provider::OpenSession(ConnectionFor(kFile));
    const std::string cannot = "Cannot make the database file '";
    EXPECT_EQ(RunFailure(*session, "VACUUM INTO 'no/folder/copy.mdb'"),
              cannot + "no/folder/copy.mdb': the folder '" +
                  (fs::current_path() / "no/folder").string() + "' does not exist");
    EXPECT_EQ(RunFailure(*session, "VACUUM main INTO 'taken.mdb'"),
              cannot + "taken.mdb': a file of that name is there already");
    EXPECT_EQ(RunFailure(*session, "VACUUM INTO ?", {{base::Variant("dir.mdb")}}),
              cannot + "dir.mdb': a folder of that name is there");

    fs::create_directory("locked");
    chmod("locked", 0555);
    {
        UnprivilegedScope ordinary;
        EXPECT_EQ(RunFailure(*session, "VACUUM INTO 'locked/copy.mdb'"),
                  cannot + "locked/copy.mdb': its folder is read-only");
    }
    session->Open("VACUUM INTO 'copy.mdb'", SourceKind::Statement, {});
    EXPECT_EQ(QueryOne("copy.mdb", "SELECT count(*) FROM 成绩单"), "2");
}

// Asked for by name, in a statement, through a stored query over it, or with its schema: one text.
TEST(Causes, AMissingTableHasOneMessageHoweverItIsAskedFor) {
    TempFolder folder;
    Exec(kFile,
         "CREATE TABLE 通讯录 (姓名 TEXT(10));"
         "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);"
         "CREATE VIEW 语文大于60 AS SELECT * FROM 成绩单 WHERE 语文 > 60;"
         "DROP TABLE 成绩单;");
    auto session = provider::OpenSession(ConnectionFor(kFile));
    const std::string message = "Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'";
    for (SourceKind kind : {SourceKind::Table, SourceKind::Auto}) {
        EXPECT_EQ(Failure([&] { session->Open("成绩单", kind, {}); }), message);
    }
    EXPECT_EQ(RunFailure(*session, "SELECT * FROM 成绩单"), message);
    EXPECT_EQ(RunFailure(*session, "select * from main.成绩单 where 语文 > 60"), message);
    EXPECT_EQ(RunFailure(*session, "UPDATE 成绩单 SET 语文 = 0"), message);
    EXPECT_EQ(Failure([&] { session->Open("语文大于60", SourceKind::Table, {}); }), message);
}

}  // namespace
