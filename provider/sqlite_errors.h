// Internal to the provider: SQLite's failures as the provider reports them.
//
//   SQLite result                  message
//   BUSY, LOCKED                   The database 'FILE' is locked by another user or program
//   READONLY_DBMOVED               The database 'FILE' has been moved, renamed or deleted since
//                                  it was opened: it cannot be changed
//   READONLY_ROLLBACK              The database 'FILE' cannot be opened: a change to it was cut
//                                  off, and it can be undone from 'FILE-journal' only where the
//                                  file and its folder may be written
//   READONLY_DIRECTORY             The folder of the database 'FILE' is read-only: the journal
//                                  or write-ahead log the database needs cannot be made there
//   READONLY_RECOVERY, _CANTINIT,  The database 'FILE' cannot be read: its write-ahead log needs
//   _CANTLOCK                      the file 'FILE-shm', which may not be written
//   READONLY (any other)           The database 'FILE' is read-only: it cannot be changed
//   FULL                           The disk is full: the database 'FILE' could not be changed
//   CORRUPT, NOTADB                The file 'FILE' is not a database, or it is damaged (MSG)
//   CONSTRAINT                     The change was refused by table 'TABLE': MSG
//   IOERR                          The file 'FILE' could not be read or written (MSG)
//   CANTOPEN                       Cannot open the file 'FILE' (MSG)
//   ERROR "no such table: X"       Cannot find the table or query 'X' in 'FILE' (ThrowSqliteError;
//                                  X in another attached file names that file)
//   anything else                  MSG, SQLite's own text ("near \"selec\": syntax error", ...)
#pragma once

#include <sqlite3.h>

#include <string>

namespace provider {

// "Cannot find the table or query 'NAME' in 'FILE'": whatever names a table that is not there.
std::string MissingTableMessage(const std::string& name, const std::string& fileName);

std::string ProviderErrorText(int resultCode, const std::string& sqliteMessage,
                              const std::string& fileName, const std::string& table);

// Throws base::EProviderError with the text above for the connection's last failure.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int resultCode, const std::string& fileName,
                                   const std::string& table = {});

}  // namespace provider
