// File only: what can be wrong with a file (its bytes, its rights, its folder).
// Opening a session: every way a connection string or a file can be wrong, the read-only
// file, and the replaceable factory.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "base/exceptions.h"
#include "fixture.h"
#include "provider/provider.h"
#include "tests/testcore/session.h"

namespace {

using providertest::ConnectionFor;
using providertest::Exec;
using providertest::QueryOne;
using providertest::ReadBytes;
using providertest::TempFolder;
using providertest::WriteBytes;

// Opens sessions on files that are damaged, missing, protected or named by a wrong connection
// string, and checks both the message and that the file is left alone. Each test works in its own
// temporary folder, builds its file with the helpers here, then calls OpenSession with a relative
// name. Two tests run from tables of cases, one for opens that must fail and one for files that
// open read-only. File contents are taken before the open and compared afterwards, so the order of
// making, reading, restricting and opening matters. The last test swaps the session factory and
// checks that the real one returns.
void MakeScores(const std::string& file) {
    Exec(file,
         "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT);"
         "INSERT INTO 成绩单 VALUES ('张三', 80), ('李四', 61);");
}

// A database of several pages, so that cutting it short leaves a valid first page.
void MakeLarge(const std::string& file) {
    // 200 rows of 500 characters make at least 100,000 bytes, far more than the 8192 the
    // truncation case keeps.
    Exec(file,
         "CREATE TABLE t (x TEXT);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO t SELECT printf('%0500d', i) FROM n;");
}

struct BadOpenCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique and hold only letters and digits.
    const char* name;
    std::function<void()> prepare;      // makes what the case needs in the current folder
    std::string connection;             // the connection string to open
    // For a wrong connection string this is a good file that the string may or may not name; it
    // must stay untouched all the same.
    const char* file;                   // the file that must be left as it was (or not created)
    std::vector<std::string> mentions;  // texts the message must hold
};

void PrintTo(const BadOpenCase& c, std::ostream* os) {
    *os << c.name;
}

class BadOpen : public ::testing::TestWithParam<BadOpenCase> {};

TEST_P(BadOpen, IsReportedAndLeavesTheFileAsItWas) {
    TempFolder folder;
    const BadOpenCase& c = GetParam();
    c.prepare();
    // Taken after prepare and before the open, because SQLite can create a missing file when it
    // opens one.
    bool existed = std::filesystem::exists(c.file);
    std::string before = existed ? ReadBytes(c.file) : std::string();
    try {
        provider::OpenSession(c.connection);
        FAIL() << "opened";
    } catch (const base::EProviderError& e) {
        for (const std::string& m : c.mentions) {
            EXPECT_NE(e.Message().find(m), std::string::npos) << e.Message() << " lacks " << m;
        }
    }
    ASSERT_EQ(std::filesystem::exists(c.file), existed) << "the file was created";
    // The folder case exists but has no bytes to compare; for it the check that it still exists is
    // enough.
    if (existed && std::filesystem::is_regular_file(c.file)) {
        EXPECT_EQ(ReadBytes(c.file), before);
    }
}

// Shared by the cases where something is found but cannot be read as a database; further words
// such as "empty", "shorter" or "folder" tell the causes apart.
const std::string kNotADatabase = "is not a database, or it is damaged";

INSTANTIATE_TEST_SUITE_P(
    OpenSession, BadOpen,
    ::testing::Values(BadOpenCase{"MissingFileIsNotCreated",
                                  [] {},
                                  ConnectionFor("STUDENTS1.mdb"),
                                  "STUDENTS1.mdb",
                                  {"Could not find file", "STUDENTS1.mdb"}},
                      BadOpenCase{"MissingFolder",
                                  [] {},
                                  ConnectionFor("no/STUDENTS1.mdb"),
                                  "no/STUDENTS1.mdb",
                                  {"Could not find file", "no/STUDENTS1.mdb"}},
                      BadOpenCase{"EmptyFile",
                                  [] { WriteBytes("empty.mdb", ""); },
                                  ConnectionFor("empty.mdb"),
                                  "empty.mdb",
                                  {"empty.mdb", kNotADatabase, "empty"}},
                      BadOpenCase{"TextFile",
                                  [] { WriteBytes("notes.mdb", "姓名,语文\n张三,80\n"); },
                                  ConnectionFor("notes.mdb"),
                                  "notes.mdb",
                                  {"notes.mdb", kNotADatabase}},
                      BadOpenCase{"TruncatedDatabase",
                                  [] {
                                      MakeLarge("cut.mdb");
                                      // Keeps two whole pages of 4096 bytes. The first page is
                                      // intact and its header still gives the old page count, so
                                      // the damage shows only when that count is compared with the
                                      // file's length.
                                      std::filesystem::resize_file("cut.mdb", 8192);
                                  },
                                  ConnectionFor("cut.mdb"),
                                  "cut.mdb",
                                  {"cut.mdb", kNotADatabase, "shorter"}},
                      BadOpenCase{"DamagedSchemaPage",
                                  [] {
                                      MakeScores("bad.mdb");
                                      std::string bytes = ReadBytes("bad.mdb");
                                      // The first 100 bytes are SQLite's file header and stay
                                      // valid, so the file still looks like a database. The schema
                                      // page's own structure starts at byte 100, and overwriting
                                      // it makes the schema unreadable.
                                      for (size_t i = 100; i < 400; ++i) {
                                          bytes[i] = static_cast<char>(0xA5);
                                      }
                                      WriteBytes("bad.mdb", bytes);
                                  },
                                  ConnectionFor("bad.mdb"),
                                  "bad.mdb",
                                  {"bad.mdb", kNotADatabase}},
                      BadOpenCase{"FolderAsDataSource",
                                  [] { std::filesystem::create_directory("dir.mdb"); },
                                  ConnectionFor("dir.mdb"),
                                  "dir.mdb",
                                  {"dir.mdb", kNotADatabase, "folder"}},
                      BadOpenCase{"UnknownProvider",
                                  [] { MakeScores("s.mdb"); },
                                  "Provider=SQLOLEDB;Data Source=s.mdb",
                                  "s.mdb",
                                  {"SQLOLEDB", "Microsoft.Jet.OLEDB.4.0"}},
                      BadOpenCase{"NoProvider",
                                  [] { MakeScores("s.mdb"); },
                                  "Data Source=s.mdb",
                                  "s.mdb",
                                  {"Provider", "Microsoft.Jet.OLEDB.4.0"}},
                      BadOpenCase{"NoDataSource",
                                  [] { MakeScores("s.mdb"); },
                                  "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False",
                                  "s.mdb",
                                  {"Data Source"}},
                      BadOpenCase{"MalformedString",
                                  [] { MakeScores("s.mdb"); },
                                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"s.mdb",
                                  "s.mdb",
                                  {"Invalid connection string"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the state in three steps: a child process leaves a journal behind, the header is changed
// to claim too many pages, and then the provider opens the file. The journal has to be rolled back
// before the file's length is judged, or a recoverable file would be reported as cut short.
TEST(OpenSession, AFileLeftByAWriteCutOffOpensAsItWasBeforeTheWrite) {
    TempFolder folder;
    MakeLarge("cut.mdb");
    // A program that spills a growing change into the file and dies before it commits: its
    // journal stays beside the file.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open("cut.mdb", &db);
        // With a cache of one page SQLite cannot keep the 400 new rows in memory, so it writes
        // changed pages into the file before any commit. The journal must then already hold the
        // old pages.
        sqlite3_exec(db,
                     "PRAGMA cache_size = 1; BEGIN;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                     " INSERT INTO t SELECT printf('%0500d', i) FROM n;",
                     nullptr, nullptr, nullptr);
        // Leaves without closing the connection, which would roll the change back and remove the
        // journal. It also keeps the child from running the rest of the test and deleting the
        // parent's folder.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An empty or missing journal would mean there is nothing to recover, and the rest of the test
    // would prove nothing.
    ASSERT_GT(std::filesystem::file_size("cut.mdb-journal"), 0u);
    // The header ahead of the file, as when the program dies half-way through writing it back.
    std::string bytes = ReadBytes("cut.mdb");
    // 50 pages more than the file has: a file of 40 pages would claim 90.
    const std::uint32_t pages = static_cast<std::uint32_t>(bytes.size() / 4096) + 50;
    for (int i = 0; i < 4; ++i) {
        // Bytes 28 to 31 hold the page count, highest byte first. A count of 90 is written as 0,
        // 0, 0, 90, with shifts of 24, 16, 8 and 0.
        bytes[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
        // SQLite trusts the page count only when bytes 92 to 95 equal the change counter in bytes
        // 24 to 27, so the counter is copied there to make the false count believable.
        bytes[92 + i] = bytes[24 + i];
    }
    WriteBytes("cut.mdb", bytes);

    auto session = provider::OpenSession(ConnectionFor("cut.mdb"));
    auto rowset = std::move(session->Open("t", provider::SourceKind::Table, {}).rowset);
    // The 400 rows of the unfinished change are gone and the first 200 are back.
    EXPECT_EQ(rowset->Total(), 200u);
    EXPECT_EQ(QueryOne("cut.mdb", "PRAGMA integrity_check"), "ok");
}

TEST(OpenSession, AFileTheUserMayNotReadIsReported) {
    TempFolder folder;
    MakeScores("secret.mdb");
    chmod("secret.mdb", 0);
    // Mode bits do not hold back root, so the open has to run without those rights. The file is
    // made and its mode set beforehand, while the test still has them.
    providertest::UnprivilegedScope user;
    try {
        provider::OpenSession(ConnectionFor("secret.mdb"));
        FAIL() << "opened";
    } catch (const base::EProviderError& e) {
        EXPECT_NE(e.Message().find("secret.mdb"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("not allowed to read"), std::string::npos) << e.Message();
    }
}

TEST(OpenSession, ProviderNameAndKeysIgnoreLetterCase) {
    TempFolder folder;
    MakeScores("s.mdb");
    // Besides letter case, this string has spaces around a key and a value, and a Mode key. The
    // spaces must not become part of the file name, and the Mode given here must not make the
    // session read-only.
    auto session = provider::OpenSession(
        "provider=MICROSOFT.JET.OLEDB.4.0; data source = s.mdb ;Mode=Share Deny None");
    EXPECT_EQ(session->FileName(), "s.mdb");
    EXPECT_FALSE(session->ReadOnly());
}

TEST(OpenSession, TheFileIsFoundInTheCurrentFolderAtOpenAndKeptAfterAChangeOfFolder) {
    TempFolder folder;
    std::filesystem::create_directory("sub");
    MakeScores("sub/s.mdb");
    ASSERT_EQ(chdir("sub"), 0);
    auto session = provider::OpenSession(ConnectionFor("s.mdb"));
    // From here "s.mdb" names nothing in the current folder, so a session that looked the relative
    // name up again would fail to read the table.
    ASSERT_EQ(chdir(".."), 0);
    auto result = session->Open("成绩单", provider::SourceKind::Table, {});
    ASSERT_TRUE(result.rowset);
    EXPECT_EQ(result.rowset->rows.Size(), 2u);
}

// --- read-only files -----------------------------------------------------------------------

struct ReadOnlyCase {
    const char* name;
    mode_t fileMode;
    mode_t folderMode;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyFile : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyFile, OpensForReadingAndRefusesEveryWrite) {
    TempFolder folder;
    MakeScores("s.mdb");
    std::string before = ReadBytes("s.mdb");
    chmod("s.mdb", GetParam().fileMode);
    // Comes after the file is made and read, since a folder of mode 0555 would no longer allow
    // creating it.
    chmod(".", GetParam().folderMode);
    {
        // The inner block ends the session and the restricted rights before the folder's mode is
        // put back below.
        providertest::UnprivilegedScope user;
        auto session = provider::OpenSession(ConnectionFor("s.mdb"));
        EXPECT_TRUE(session->ReadOnly());
        auto result = session->Open("成绩单", provider::SourceKind::Table, {});
        ASSERT_TRUE(result.rowset);
        const provider::Rowset& rs = *result.rowset;
        ASSERT_EQ(rs.rows.Size(), 2u);

        provider::RowImage update;
        // The image is a valid one, taken from rows just read, so a refusal can come only from the
        // file being read-only. The delete below uses it too.
        update.rowid = rs.rows.Rowid(0);
        update.original = {rs.rows.Get(0, 0), rs.rows.Get(0, 1)};
        update.current = {rs.rows.Get(0, 0), base::Variant(std::int16_t{99})};
        update.changed = {false, true};
        provider::RowImage insert;
        insert.current = {base::Variant("王五"), base::Variant(std::int16_t{60})};
        insert.changed = {true, true};

        std::vector<std::pair<const char*, std::function<void()>>> writes = {
            {"update", [&] { session->UpdateRow(rs, update); }},
            {"insert", [&] { session->InsertRow(rs, insert); }},
            {"delete", [&] { session->DeleteRow(rs, update); }},
            {"action statement",
             [&] { session->Open("DELETE FROM 成绩单", provider::SourceKind::Statement, {}); }},
        };
        for (auto& [what, write] : writes) {
            try {
                write();
                // Records the failure and goes on, so one write that gets through does not hide
                // the result of the others.
                ADD_FAILURE() << what << " succeeded";
            } catch (const base::EProviderError& e) {
                EXPECT_NE(e.Message().find("s.mdb' is read-only"), std::string::npos)
                    << what << ": " << e.Message();
            }
        }
    }
    // Files in a folder without write permission cannot be removed, so the mode is restored before
    // the temporary folder is cleaned up.
    chmod(".", 0755);
    EXPECT_EQ(ReadBytes("s.mdb"), before);
    EXPECT_EQ(QueryOne("s.mdb", "SELECT group_concat(姓名 || 语文) FROM 成绩单"), "张三80,李四61");
}

// In the first case the file itself may not be written. In the second the file's mode allows
// writing, but SQLite cannot create its journal in a 0555 folder, so the session must count as
// read-only there too.
INSTANTIATE_TEST_SUITE_P(OpenSession, ReadOnlyFile,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile", 0444, 0777},
                                           ReadOnlyCase{"ReadOnlyFolder", 0666, 0555}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the factory ---------------------------------------------------------------------------

TEST(OpenSession, AReplacedFactoryIsUsedUntilItIsReset) {
    TempFolder folder;
    std::string seen;
    {
        testcore::ScopedSessionFactory factory([&](const std::string& text) {
            seen = text;
            return std::make_unique<testcore::FailingSession>("injected failure", "fake.mdb");
        });
        // "anything" is not a valid connection string, so this works only if the text goes to the
        // factory before it is parsed.
        auto fake = provider::OpenSession("anything");
        EXPECT_EQ(seen, "anything");
        EXPECT_EQ(fake->FileName(), "fake.mdb");
    }
    // No such file was made in the folder, so the built-in factory must fail here; the replaced
    // one would have returned its session again.
    EXPECT_THROW(provider::OpenSession(ConnectionFor("fake.mdb")), base::EProviderError);
}

}  // namespace
