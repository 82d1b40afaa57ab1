// Internal to the provider: what a database file is before SQLite opens it.
//
// SQLite, given a file that is empty, foreign or cut short, either treats it as a new empty
// database or fails only at the first read, with a message that names nothing. The provider
// looks at the file first so that the user learns which file is wrong and why, and so that a
// missing file is reported instead of created.
#pragma once

#include <string>

namespace provider {

struct FileAccess {
    bool readOnly = false;        // the user may read the file but not change it (or its folder)
    bool folderReadOnly = false;  // no journal, write-ahead log or its index can be made beside it
    bool writeAheadLog = false;   // the file keeps its changes in a write-ahead log ("-wal")
};

// Checks the file at `path` (absolute). Throws base::EProviderError naming `displayName` when
// the file is missing, is no regular file, may not be read, is empty, is no SQLite database,
// or is shorter than its header says (a truncated copy).
FileAccess CheckDatabaseFile(const std::string& path, const std::string& displayName);

// Checks that a new database file may be made at `path` (absolute), as VACUUM INTO does. Throws
// base::EProviderError naming `displayName` when a folder or a file that holds something is
// there, the file may not be written, or its folder is missing or may not be written.
void CheckNewDatabaseFile(const std::string& path, const std::string& displayName);

// "The file 'NAME' is not a database, or it is damaged", with " (REASON)" when one is given.
std::string NotADatabaseMessage(const std::string& displayName, const std::string& reason);

}  // namespace provider
