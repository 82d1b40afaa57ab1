// A full disk, met by a save through a data set: the save fails with a clear message naming the
// file, the record stays in editing with what was typed, the file keeps every record it had and
// passes SQLite's integrity check, no journal is left behind, and a save that needs no more room
// still goes through.
//
// The disk is made full in two ways that reach the provider's own path:
//  - for the editor process, a cap on the size of every file it writes (RLIMIT_FSIZE, SIGXFSZ
//    ignored), so that the operating system itself refuses the write (EFBIG), either of the
//    journal or of the growing database;
//  - a cap on the pages of the database (PRAGMA max_page_count) set on the connection the data
//    set saves through, so that SQLite reports the database full.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/editor_script.h"
#include "tests/reliability/files.h"

namespace {

using reliability::kScoresFile;
using reliability::Ok;
using reliability::Refused;
using reliability::Step;

const std::string kCannotWrite = "The file 'STUDENTS1.mdb' could not be read or written";
const std::string kFull = "The disk is full: the database 'STUDENTS1.mdb' could not be changed";
const std::string kLongNote(40000, 'x');

struct FullDisk {
    const char* name;
    // The cap on the editor's files, as a share of the database's size; none when unset.
    std::optional<double> capOfFileSize;
    // The database's pages capped at what it has, on the connection the data set saves through.
    bool pageCap;
    // The journal of one save can be written: a save that needs no more room goes through.
    bool journalFits;
};

void PrintTo(const FullDisk& c, std::ostream* out) {
    *out << c.name;
}

// Not even the journal can be written: every save and delete fails, the file untouched.
std::vector<Step> NothingSaved(const std::string& message) {
    return {Ok(0, "table\t成绩单", "3"),    Ok(0, "goto\t1", "1"),         Ok(0, "set\t语文\t99"),
            Refused(0, "post", message),    Ok(0, "state", "dsEdit"),      Ok(0, "get\t语文", "99"),
            Refused(0, "goto\t2", message), Ok(0, "get\t姓名", "张三"),    Ok(0, "cancel"),
            Ok(0, "get\t语文", "80"),       Refused(0, "delete", message), Ok(0, "count", "3")};
}

// A record grown by a long note, and a new one, are refused; a change that fits is saved.
std::vector<Step> GrowthRefused(const std::string& message) {
    return {Ok(0, "table\t成绩单", "3"),
            Ok(0, "goto\t2", "2"),
            Ok(0, "set\t备注\t" + kLongNote),
            Refused(0, "post", message),
            Ok(0, "state", "dsEdit"),
            Ok(0, "get\t备注", kLongNote),
            Ok(0, "cancel"),
            Ok(0, "append"),
            Ok(0, "set\t姓名\t赵六"),
            Ok(0, "set\t备注\t" + kLongNote),
            Refused(0, "post", message),
            Ok(0, "state", "dsInsert"),
            Ok(0, "get\t姓名", "赵六"),
            Ok(0, "cancel"),
            Ok(0, "count", "3"),
            Ok(0, "goto\t1", "1"),
            Ok(0, "set\t语文\t99"),
            Ok(0, "post"),
            Ok(0, "state", "dsBrowse")};
}

class FullDiskSave : public testing::TestWithParam<FullDisk> {};

TEST_P(FullDiskSave, FailsClearlyAndKeepsTheRecordInEditing) {
    const FullDisk& c = GetParam();
    providertest::TempFolder folder;
    reliability::MakeScores(kScoresFile);
    // A note column to grow a record by, and other data, so that the file is larger than the
    // journal of one save.
    providertest::Exec(
        kScoresFile,
        "ALTER TABLE 成绩单 ADD COLUMN 备注 LONGTEXT;"
        "CREATE TABLE 附件 (内容 BLOB); INSERT INTO 附件 VALUES (zeroblob(100000));");
    auto expected = reliability::StoredScores(kScoresFile);
    const auto entries = reliability::FolderEntries();
    reliability::ChildOptions options;
    if (c.capOfFileSize) {
        options.fileSizeLimit = static_cast<rlim_t>(
            *c.capOfFileSize * static_cast<double>(std::filesystem::file_size(kScoresFile)));
    }
    // A page cap, and a file-size limit met by the journal, are a full disk to the user. A limit
    // met while the database file itself grows reaches SQLite as a plain write error once the
    // failed statement has been rolled back, and is reported as such.
    const std::string message = (c.pageCap || !c.journalFits) ? kFull : kCannotWrite;
    std::vector<Step> steps = c.journalFits ? GrowthRefused(message) : NothingSaved(message);
    if (c.pageCap) {
        // SQLite keeps the cap at no less than the pages the file has, and says what it is.
        steps.insert(steps.begin(), Ok(0, "run\tPRAGMA max_page_count = 1",
                                       providertest::QueryOne(kScoresFile, "PRAGMA page_count")));
    }
    if (c.journalFits) {
        expected.front() = "张三|99|90|70";
    }
    {
        reliability::ChildProcess editor(reliability::EditorCommand("serve", {kScoresFile}),
                                         options);
        reliability::RunScript({&editor}, steps);
    }
    EXPECT_EQ(reliability::FolderEntries(), entries) << "no journal is left";
    EXPECT_EQ(reliability::IntegrityCheck(kScoresFile), "ok");
    EXPECT_EQ(reliability::StoredScores(kScoresFile), expected);
    EXPECT_EQ(
        providertest::QueryOne(kScoresFile, "SELECT count(*) FROM 成绩单 WHERE 备注 IS NOT NULL"),
        "0");
}

INSTANTIATE_TEST_SUITE_P(Caps, FullDiskSave,
                         testing::Values(FullDisk{"NoRoomForTheJournal", 0.01, false, false},
                                         FullDisk{"NoRoomToGrow", 1.0, false, true},
                                         FullDisk{"PageCountCap", std::nullopt, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
