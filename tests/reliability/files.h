// The files of the reliability tests: score tables made with SQLite itself, files damaged in each
// way a user's file can be, what a folder holds, SQLite's own integrity verdict, and a cap on the
// size of the files this process may write.
#pragma once

#include <sys/resource.h>

#include <ostream>
#include <string>
#include <vector>

namespace reliability {

inline constexpr const char* kScoresFile = "STUDENTS1.mdb";

// The score table as the programs expect it, with three records:
// 张三 80 90 70, 李四 61 75 88, 王五 60 70 80.
void MakeScores(const std::string& file);
// The records of 成绩单 as SQLite reads them, in table order, each "姓名|语文|英语|数学".
std::vector<std::string> StoredScores(const std::string& file);

// A file that cannot be opened as a database, made under `file` in the current folder.
struct DamagedFile {
    const char* name;
    void (*make)(const std::string& file);
    // Texts the provider's message holds, "%f" standing for the file's name.
    std::vector<std::string> mentions;
};
void PrintTo(const DamagedFile& damaged, std::ostream* out);
// Missing, empty, a text file, a database cut short, a database with a damaged page of 成绩单.
const std::vector<DamagedFile>& DamagedFiles();
// The mentions of `damaged` for `file`.
std::vector<std::string> Mentions(const DamagedFile& damaged, const std::string& file);

// The names in `folder`, sorted.
std::vector<std::string> FolderEntries(const std::string& folder = ".");
// SQLite's verdict on `file` ("ok" when it is sound), after SQLite has rolled back what a killed
// writer left half done, as any program opening the file would.
std::string IntegrityCheck(const std::string& file);
// Copies the built sample database `name` into the current folder.
void CopySample(const std::string& name);

// While alive, no file this process writes may grow beyond `bytes`: a write past it fails with
// EFBIG (SIGXFSZ is ignored), as on a full disk. The previous limit comes back afterwards.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace reliability
