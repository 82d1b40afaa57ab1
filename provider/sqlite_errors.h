// Internal to the provider: SQLite's failures as the provider reports them.
//
//   SQLite result (primary code)   message
//   BUSY, LOCKED                   The database 'FILE' is locked by another user or program
//   READONLY                       The database 'FILE' is read-only: it cannot be changed
//   FULL                           The disk is full: the database 'FILE' could not be changed
//   CORRUPT, NOTADB                The file 'FILE' is not a database, or it is damaged (MSG)
//   CONSTRAINT                     The change was refused by table 'TABLE': MSG
//   IOERR                          The file 'FILE' could not be read or written (MSG)
//   CANTOPEN                       Cannot open the file 'FILE' (MSG)
//   anything else                  MSG, SQLite's own text ("no such table: X",
//                                  "near \"selec\": syntax error", ...)
#pragma once

#include <sqlite3.h>

#include <string>

namespace provider {

std::string ProviderErrorText(int resultCode, const std::string& sqliteMessage,
                              const std::string& fileName, const std::string& table);

// Throws base::EProviderError with the text above for the connection's last failure.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int resultCode, const std::string& fileName,
                                   const std::string& table = {});

}  // namespace provider
