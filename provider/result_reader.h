// Internal to the provider: a result's columns and rows, read from a prepared statement.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "provider/provider.h"

namespace provider {

struct ReadOptions {
    // Column 0 of the statement is the row id of `source`'s rows, not a column of the result.
    bool rowidFirst = false;
    // The table or query opened by name (named in errors), empty for a statement.
    std::string source;
};

// Steps `stmt` to its end and returns every row with the columns' metadata:
// - name as the result names it; kind and size from the declared type (declared_type.h), or,
//   for a column with none, from its values: all whole numbers (or all null) Integer, any
//   floating point number Double, any text Text of 255;
// - nullable from the base column's NOT NULL; base table and column from SQLite's column
//   metadata, for columns of a table of the main database that the table does not compute;
// - the rowset's base table is the one table that its writable columns come from; when they
//   come from several, no column is writable and the rowset is read-only. A base column named
//   a second time is read-only there, so that a row never writes one column twice.
// Throws base::EProviderError (naming `fileName`) when SQLite fails or a value does not fit
// its column's kind.
std::unique_ptr<Rowset> ReadRowset(sqlite3* db, sqlite3_stmt* stmt, const std::string& fileName,
                                   const ReadOptions& options);

}  // namespace provider
