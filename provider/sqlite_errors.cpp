// SQLite's failures as the provider reports them (table in sqlite_errors.h).
#include "provider/sqlite_errors.h"

#include <cerrno>
#include <string_view>

#include "base/exceptions.h"
#include "provider/database_file.h"

namespace provider {

namespace {

// SQLite's text for a statement that names a table or view the file lacks, the name qualified by
// its schema when the statement gave one.
constexpr std::string_view kNoSuchTable = "no such table: ";

// `message` must begin with kNoSuchTable, which ThrowSqliteError checks first. With a file
// attached as aux, "aux.t" becomes t in that file's path; "main.t" becomes t in `fileName`.
std::string MissingTableText(sqlite3* db, const std::string& message, const std::string& fileName) {
    std::string name = message.substr(kNoSuchTable.size());
    std::string file = fileName;
    const size_t dot = name.find('.');
    if (db && dot != std::string::npos) {
        const std::string schema = name.substr(0, dot);
        const char* path = sqlite3_db_filename(db, schema.c_str());
        // sqlite3_db_filename gives null for a schema the connection does not have and an empty
        // path for one with no file, such as temp. The name then stays whole, so a dot inside a
        // table's own name cuts nothing unless a schema matches. Only main is accepted with an
        // empty path.
        if (path && (*path || sqlite3_stricmp(schema.c_str(), "main") == 0)) {
            name.erase(0, dot + 1);
            if (sqlite3_stricmp(schema.c_str(), "main") != 0) {
                file = path;
            }
        }
    }
    return MissingTableMessage(name, file);
}

}  // namespace

std::string MissingTableMessage(const std::string& name, const std::string& fileName) {
    return "Cannot find the table or query '" + name + "' in '" + fileName + "'";
}

std::string ProviderErrorText(int resultCode, const std::string& sqliteMessage,
                              const std::string& fileName, const std::string& table) {
    // The full code goes first: SQLITE_READONLY_DBMOVED is 1032, whose low byte is 8, plain
    // SQLITE_READONLY, so the second switch alone would give the general read-only text.
    switch (resultCode) {
        case SQLITE_READONLY_DBMOVED:
            return "The database '" + fileName +
                   "' has been moved, renamed or deleted since it was opened: it cannot be changed";
        case SQLITE_READONLY_ROLLBACK:
            return "The database '" + fileName +
                   "' cannot be opened: a change to it was cut off, and it can be undone from '" +
                   fileName + "-journal' only where the file and its folder may be written";
        case SQLITE_READONLY_DIRECTORY:
            return "The folder of the database '" + fileName +
                   "' is read-only: the journal or write-ahead log the database needs cannot be "
                   "made there";
        case SQLITE_READONLY_RECOVERY:
        case SQLITE_READONLY_CANTINIT:
        case SQLITE_READONLY_CANTLOCK:
            return "The database '" + fileName +
                   "' cannot be read: its write-ahead log needs the file '" + fileName +
                   "-shm', which may not be written";
        default:
            break;
    }
    // The low byte is the primary code, so SQLITE_IOERR_READ (266) is handled as SQLITE_IOERR
    // (10).
    switch (resultCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "The database '" + fileName + "' is locked by another user or program";
        case SQLITE_READONLY:
            return "The database '" + fileName + "' is read-only: it cannot be changed";
        case SQLITE_FULL:
            return "The disk is full: the database '" + fileName + "' could not be changed";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return NotADatabaseMessage(fileName, sqliteMessage);
        case SQLITE_CONSTRAINT:
            // `table` is empty where the caller has no single table to name, as when RunStatement
            // fails on a statement's text.
            if (table.empty()) {
                return "The change was refused: " + sqliteMessage;
            }
            return "The change was refused by table '" + table + "': " + sqliteMessage;
        case SQLITE_IOERR:
            return "The file '" + fileName + "' could not be read or written (" + sqliteMessage +
                   ")";
        case SQLITE_CANTOPEN:
            return "Cannot open the file '" + fileName + "' (" + sqliteMessage + ")";
        default:
            return sqliteMessage;
    }
}

void ThrowSqliteError(sqlite3* db, int resultCode, const std::string& fileName,
                      const std::string& table) {
    // Copied before any other call on the connection, since a later one may replace the text. A
    // null `db`, as when an open gives no handle, leaves only the general text for `resultCode`.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    int code = db ? sqlite3_extended_errcode(db) : resultCode;
    // The connection may hold no failure of its own; the caller's code then picks the message.
    if ((code & 0xff) == SQLITE_OK) {
        code = resultCode;
    }
    // A write that ran out of room (no space, a quota, a file-size limit) reaches SQLite as an
    // I/O error; the user is told what it is.
    if ((code & 0xff) == SQLITE_IOERR && db) {
        // Turning the code into SQLITE_FULL makes ProviderErrorText say that the disk is full and
        // leave out SQLite's I/O text.
        const int system = sqlite3_system_errno(db);
        if (system == ENOSPC || system == EDQUOT || system == EFBIG)
            code = SQLITE_FULL;
    }
    // SQLite gives SQLITE_ERROR for syntax errors and missing tables alike, so the start of its
    // text has to tell them apart; rfind from 0 looks at the start alone.
    if ((code & 0xff) == SQLITE_ERROR && message.rfind(kNoSuchTable, 0) == 0) {
        throw base::EProviderError(MissingTableText(db, message, fileName));
    }
    throw base::EProviderError(ProviderErrorText(code, message, fileName, table));
}

}  // namespace provider
