// makedb: builds every database that is missing, never replaces one that is there, and leaves
// nothing half-made behind when a text fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using providertest::Exec;
using providertest::QueryOne;
using providertest::ReadBytes;
using providertest::TempFolder;
using providertest::WriteBytes;

// The tests start the makedb program as a child process and judge it by its exit status, its
// output and the files it leaves. Each test first makes a TempFolder and then uses relative names
// such as "out" and "sql". RunMakedb packs one run into an Outcome, and FilesIn turns the result
// folder into a sorted list that can be compared whole, so an extra file fails a test as surely as
// a missing one. The expected statuses are 0 for success, 1 for a text or folder that fails, and 2
// for a wrong command line.
struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// The status stays -1 when the program cannot be started or does not exit normally, so such a run
// can't match an expected 0, 1 or 2.
Outcome RunMakedb(const std::string& arguments) {
    Outcome outcome;
    // popen with "r" captures stdout alone, so the shell has to send stderr into it. The shell
    // also splits the arguments at spaces: "sql out" arrives as two.
    std::string command = std::string(DBSUITE_MAKEDB) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return outcome;
    }
    std::array<char, 512> buf;
    size_t n;
    // The pipe is read to its end before pclose; otherwise makedb could be cut off while still
    // writing.
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        outcome.output.append(buf.data(), n);
    }
    // pclose waits for the child and gives a wait status, from which the exit code has to be
    // unpacked.
    int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Makedb, BuildsEverySampleIntoAnEmptyFolder) {
    TempFolder folder;
    Outcome run = RunMakedb(std::string(DBSUITE_SAMPLE_SQL_DIR) + " out");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FilesIn("out"), (std::vector<std::string>{"DEPT.mdb", "LEAVE.mdb", "MOVE.mdb",
                                                        "SALES.mdb", "STUDENTS1.mdb"}));
    EXPECT_EQ(QueryOne("out/STUDENTS1.mdb", "SELECT count(*) FROM 语文大于60"), "17");
    // The journal mode "delete" needs no lasting companion file, whereas WAL is recorded in the
    // database and brings extra files beside it.
    EXPECT_EQ(QueryOne("out/STUDENTS1.mdb", "PRAGMA journal_mode"), "delete");
}

TEST(Makedb, NeverReplacesADatabaseThatIsThere) {
    TempFolder folder;
    ASSERT_EQ(RunMakedb(std::string(DBSUITE_SAMPLE_SQL_DIR) + " out").status, 0);
    Exec("out/STUDENTS1.mdb", "UPDATE 成绩单 SET 语文 = 1");
    // A file that SQLite cannot read still counts as there. Together with the edited STUDENTS1 and
    // the removed DEPT, the second run meets three different states.
    WriteBytes("out/MOVE.mdb", "not a database, but the user's");
    fs::remove("out/DEPT.mdb");
    // Taken after the edit and before the second run, so that the later comparison covers every
    // byte.
    std::string edited = ReadBytes("out/STUDENTS1.mdb");

    Outcome again = RunMakedb(std::string(DBSUITE_SAMPLE_SQL_DIR) + " out");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(ReadBytes("out/STUDENTS1.mdb"), edited);
    EXPECT_EQ(ReadBytes("out/MOVE.mdb"), "not a database, but the user's");
    EXPECT_EQ(QueryOne("out/DEPT.mdb", "SELECT count(*) FROM 主管名单"), "8") << "rebuilt";
}

struct FailureCase {
    const char* name;
    const char* sql;  // the text of broken.sql
    // A part of the output that must appear, not the whole of it.
    const char* mentions;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class MakedbFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MakedbFailure, NamesTheFileAndLineAndLeavesNoFileBehind) {
    TempFolder folder;
    fs::create_directory("sql");
    // A valid text beside the broken one shows that one failure doesn't keep the other database
    // from being built, though the status is still 1.
    WriteBytes("sql/good.sql", "CREATE TABLE t (a TEXT);\nINSERT INTO t VALUES ('x');\n");
    WriteBytes("sql/broken.sql", GetParam().sql);
    Outcome run = RunMakedb("sql out");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("broken.mdb was not built"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(GetParam().mentions), std::string::npos) << run.output;
    EXPECT_EQ(FilesIn("out"), std::vector<std::string>{"good.mdb"}) << "no half-made file";
}

INSTANTIATE_TEST_SUITE_P(
    Makedb, MakedbFailure,
    ::testing::Values(
        FailureCase{"SyntaxError", "CREATE TABLE t (a TEXT);\n\nINSERT INTO t VALUE ('x');\n",
                    "broken.sql, line 3: near \"VALUE\": syntax error"},
        FailureCase{"MissingTable", "INSERT INTO nowhere VALUES (1);", "no such table: nowhere"},
        FailureCase{"Constraint",
                    "CREATE TABLE t (a TEXT UNIQUE);\nINSERT INTO t VALUES ('x'), ('x');",
                    "line 2: UNIQUE constraint failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Makedb, AWrongCommandLineOrFolderIsReported) {
    TempFolder folder;
    Outcome usage = RunMakedb("");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.output.find("usage: makedb"), std::string::npos) << usage.output;
    Outcome missing = RunMakedb("nowhere out");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("no such folder: nowhere"), std::string::npos) << missing.output;
    fs::create_directory("empty");
    Outcome none = RunMakedb("empty out");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("no .sql files"), std::string::npos) << none.output;
    // None of the three failed runs may create the output folder, not even the one whose source
    // folder exists but is empty.
    EXPECT_FALSE(fs::exists("out"));
}

}  // namespace
