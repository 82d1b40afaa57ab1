// The files of the reliability tests (see files.h).
#include "tests/reliability/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace reliability {

namespace fs = std::filesystem;

namespace {

// Builds the tests' database files through SQLite, or damages them as raw bytes, and reads their
// state back. Each entry of the damage table pairs a maker with the message texts expected for its
// file, and those texts stay templates until a file name is filled in. The makers that damage a
// database first build a large valid one and ask SQLite for its page size, which must happen while
// the file is still readable. The size cap works on the whole process, so it lasts only as long as
// its object.
constexpr const char* kScoresTable =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT, "
    "数学 SMALLINT);";

// A score table of several hundred records, so that it fills many pages.
void MakeLargeScores(const std::string& file) {
    // The remainders keep every mark within 0 to 100: record 15 gets 15, 105 % 101 = 4 and 195 %
    // 101 = 94.
    providertest::Exec(file, std::string(kScoresTable) +
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 600) INSERT INTO 成绩单 SELECT printf('学生%03d', i), "
                                 "i % 101, (i * 7) % 101, (i * 13) % 101 FROM n;");
}

size_t PageSize(const std::string& file) {
    return static_cast<size_t>(std::stoul(providertest::QueryOne(file, "PRAGMA page_size")));
}

// Creating nothing is the point: the file must stay missing.
void MakeNothing(const std::string&) {}

void MakeEmpty(const std::string& file) {
    providertest::WriteBytes(file, "");
}

void MakeText(const std::string& file) {
    providertest::WriteBytes(file, "姓名,语文,英语,数学\n张三,80,90,70\n");
}

void MakeTruncated(const std::string& file) {
    MakeLargeScores(file);
    // The header on the first page still records the full page count, so two remaining pages
    // contradict it.
    fs::resize_file(file, 2 * PageSize(file));
}

// The last page of the file is a leaf of 成绩单, the only table: overwritten, the schema still
// reads, and only reading the records finds the damage.
void MakeDamagedTablePage(const std::string& file) {
    MakeLargeScores(file);
    const size_t page = PageSize(file);
    std::string bytes = providertest::ReadBytes(file);
    std::fill(bytes.end() - static_cast<std::ptrdiff_t>(page), bytes.end(),
              static_cast<char>(0xA5));
    providertest::WriteBytes(file, bytes);
}

}  // namespace

void MakeScores(const std::string& file) {
    providertest::Exec(file, std::string(kScoresTable) +
                                 "INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), "
                                 "('李四', 61, 75, 88), ('王五', 60, 70, 80);");
}

std::vector<std::string> StoredScores(const std::string& file) {
    std::vector<std::string> rows;
    for (const auto& row :
         providertest::Query(file, "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 ORDER BY rowid")) {
        std::string text;
        for (const std::string& cell : row) {
            text += (text.empty() ? "" : "|") + cell;
        }
        rows.push_back(text);
    }
    return rows;
}

// The texts stop at "%f" without a closing quote because the shared ending begins with it. Both
// statics are built on the first call, so the returned reference stays valid.
const std::vector<DamagedFile>& DamagedFiles() {
    static const std::string kNotADatabase = "' is not a database, or it is damaged";
    static const std::vector<DamagedFile> files = {
        {"Missing", MakeNothing, {"Could not find file '", "%f'"}},
        {"Empty", MakeEmpty, {"The file '%f" + kNotADatabase, "(it is empty)"}},
        {"NotADatabase", MakeText, {"The file '%f" + kNotADatabase}},
        {"Truncated", MakeTruncated, {"The file '%f" + kNotADatabase, "shorter than its header"}},
        {"DamagedTablePage", MakeDamagedTablePage, {"The file '%f" + kNotADatabase}},
    };
    return files;
}

// GoogleTest finds this by overload and prints the name instead of the raw bytes of the parameter.
void PrintTo(const DamagedFile& damaged, std::ostream* out) {
    *out << damaged.name;
}

std::vector<std::string> Mentions(const DamagedFile& damaged, const std::string& file) {
    std::vector<std::string> mentions;
    // Taken by value, so the shared template keeps its "%f" for the next file.
    for (std::string m : damaged.mentions) {
        auto at = m.find("%f");
        if (at != std::string::npos) {
            m.replace(at, 2, file);
        }
        mentions.push_back(m);
    }
    return mentions;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string IntegrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string verdict;
    // Without the create flag a missing file is an error, not a new empty database; write access
    // lets SQLite roll back a leftover journal.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        verdict = std::string("cannot open: ") + sqlite3_errmsg(db);
        // A failed open can still return a handle, which must be closed, but only after its
        // message is copied.
        sqlite3_close(db);
        return verdict;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        verdict += (verdict.empty() ? "" : "; ") +
                   std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_OK) {
        verdict = sqlite3_errmsg(db);
    }
    // The statement goes first, since sqlite3_close refuses a connection with unfinalized
    // statements. Finalizing null does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return verdict;
}

void CopySample(const std::string& name) {
    fs::copy_file(fs::path(DBSUITE_SAMPLE_DIR) / name, name, fs::copy_options::overwrite_existing);
}

FileSizeCap::FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // Ignored before the cap is set, because the signal's default action would end the process
    // instead of letting the write fail.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit cap = previous_;
    // Only the soft limit changes; the hard limit stays, so an unprivileged process can raise the
    // soft one again.
    cap.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) {
        ADD_FAILURE() << "cannot cap the size of files";
    }
}

FileSizeCap::~FileSizeCap() {
    // The limit is lifted before the handler returns, so no write meets the cap with the signal
    // active.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
}

}  // namespace reliability
