// SQLite's failures as the provider reports them (table in sqlite_errors.h).
#include "provider/sqlite_errors.h"

#include <cerrno>

#include "base/exceptions.h"
#include "provider/database_file.h"

namespace provider {

std::string ProviderErrorText(int resultCode, const std::string& sqliteMessage,
                              const std::string& fileName, const std::string& table) {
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
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    int code = db ? sqlite3_extended_errcode(db) : resultCode;
    if ((code & 0xff) == SQLITE_OK) {
        code = resultCode;
    }
    // A write that ran out of room (no space, a quota, a file-size limit) reaches SQLite as an
    // I/O error; the user is told what it is.
    if ((code & 0xff) == SQLITE_IOERR && db) {
        const int system = sqlite3_system_errno(db);
        if (system == ENOSPC || system == EDQUOT || system == EFBIG)
            code = SQLITE_FULL;
    }
    throw base::EProviderError(ProviderErrorText(code, message, fileName, table));
}

}  // namespace provider
