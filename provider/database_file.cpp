// Checks a database file before SQLite opens it (see database_file.h).
//
// The header fields read, from SQLite's file format (all integers big-endian):
//   offset  size  field
//        0    16  "SQLite format 3\0"
//       16     2  page size in bytes; 1 stands for 65536
//       24     4  file change counter
//       18     1  file format write version: 2 for a write-ahead log, 1 for a rollback journal
//       28     4  size of the database in pages
//       92     4  the change counter at which the page count was last written
// The page count is trusted only when it is non-zero and offsets 24 and 92 agree; otherwise
// (files written by old versions) the file must hold at least one whole page.
#include "provider/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "base/exceptions.h"

namespace provider {

namespace {

constexpr size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

std::string ParentFolder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool MayAccess(const std::string& path, int mode) {
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// A rollback journal or write-ahead log that holds something, beside the file.
bool HasJournal(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal"}) {
        struct stat st {};
        if (stat((path + suffix).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string NotADatabaseMessage(const std::string& displayName, const std::string& reason) {
    std::string text = "The file '" + displayName + "' is not a database, or it is damaged";
    if (!reason.empty()) {
        text += " (" + reason + ")";
    }
    return text;
}

FileAccess CheckDatabaseFile(const std::string& path, const std::string& displayName) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw base::EProviderError("Could not find file '" + path + "'");
        }
        throw base::EProviderError("Cannot open the file '" + displayName +
                                   "': " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw base::EProviderError(NotADatabaseMessage(displayName, "it is a folder"));
    }
    if (!S_ISREG(st.st_mode)) {
        throw base::EProviderError(NotADatabaseMessage(displayName, "it is not a regular file"));
    }
    if (!MayAccess(path, R_OK)) {
        throw base::EProviderError("Cannot open the file '" + displayName +
                                   "': you are not allowed to read it");
    }
    if (st.st_size == 0) {
        throw base::EProviderError(NotADatabaseMessage(displayName, "it is empty"));
    }

    unsigned char header[kHeaderSize] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(header), kHeaderSize);
    size_t got = static_cast<size_t>(in.gcount());
    if (!in && !in.eof()) {
        throw base::EProviderError("Cannot read the file '" + displayName + "'");
    }
    if (std::memcmp(header, kMagic, std::min(got, sizeof kMagic)) != 0 || got < sizeof kMagic) {
        throw base::EProviderError(NotADatabaseMessage(displayName, ""));
    }
    if (got < kHeaderSize) {
        throw base::EProviderError(
            NotADatabaseMessage(displayName, "it is shorter than its header says"));
    }
    std::uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        throw base::EProviderError(NotADatabaseMessage(displayName, "its page size is invalid"));
    }
    std::uint32_t pageCount = BigEndian(header + 28, 4);
    bool countValid = pageCount != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
    std::uint64_t needed = countValid ? std::uint64_t{pageCount} * pageSize : pageSize;
    // A write that was cut off (its program killed, the machine stopped) may leave the header
    // ahead of the file's length, with the journal that undoes it beside the file: SQLite puts
    // the file back as it was when it opens it, and reports a file that stays damaged itself.
    if (static_cast<std::uint64_t>(st.st_size) < needed && !HasJournal(path)) {
        throw base::EProviderError(
            NotADatabaseMessage(displayName, "it is shorter than its header says"));
    }

    FileAccess access;
    access.folderReadOnly = !MayAccess(ParentFolder(path), W_OK | X_OK);
    access.readOnly = !MayAccess(path, W_OK) || access.folderReadOnly;
    access.writeAheadLog = header[18] == 2;
    return access;
}

void CheckNewDatabaseFile(const std::string& path, const std::string& displayName) {
    const std::string cannot = "Cannot make the database file '" + displayName + "': ";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            throw base::EProviderError(cannot + "a folder of that name is there");
        }
        if (st.st_size > 0) {
            throw base::EProviderError(cannot + "a file of that name is there already");
        }
        if (!MayAccess(path, W_OK)) {
            throw base::EProviderError(cannot + "you are not allowed to write it");
        }
        return;
    }
    const std::string folder = ParentFolder(path);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw base::EProviderError(cannot + "the folder '" + folder + "' does not exist");
    }
    if (!MayAccess(folder, W_OK | X_OK)) {
        throw base::EProviderError(cannot + "its folder is read-only");
    }
}

}  // namespace provider
