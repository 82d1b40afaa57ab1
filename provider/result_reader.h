// Internal to the provider: a result's columns and rows, read from a prepared statement.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "provider/provider.h"
#include "provider/sqlite_handle.h"

namespace provider {

struct ReadOptions {
    // Column 0 of the statement is the row id of `source`'s rows, not a column of the result.
    bool rowidFirst = false;
    // The table or query opened by name (named in errors), empty for a statement.
    std::string source;
    // When not 0, read only this many rows at once and leave the rest to the rowset's feed,
    // counted by `countSql` (a statement whose one value is the number of rows `stmt` gives),
    // with `countParams` bound. A column's kind learnt from its values needs them all: a result
    // with such a column is read in part only through `learntColumnsSql`. A statement that sorted
    // its rows to give the first (a count would sort again), or whose count SQLite cannot prepare
    // (no query of rows), has the rest read at once.
    size_t firstRows = 0;
    std::string countSql;
    std::vector<Param> countParams;
    // For a result with columns whose kind is learnt from their values: a statement that gives
    // those columns (their places among the result's columns, from 0) for every row of the
    // result, in any order, with `countParams` bound; empty when there is none. Stepped through
    // once while `stmt` holds the file's state, it counts the rows and tells what kinds of value
    // the columns hold, so that such a result too is read in part when the kinds it settles on
    // are the ones a read of every row gives (else the rest is read at once).
    std::function<std::string(const std::vector<size_t>& columns)> learntColumnsSql;
    // When not empty, the rest's last rows may be read ahead of the others by this statement,
    // which gives the rows of `stmt` from the last back, as many as its one parameter says.
    std::string lastRowsSql;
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
// With options.firstRows the statement may stay open in the rowset's feed, which then owns it.
std::unique_ptr<Rowset> ReadRowset(sqlite3* db, Statement stmt, const std::string& fileName,
                                   const ReadOptions& options);

// A feed of any session that has rows still to read, and one that has read them all (or ended):
// the results that ReadPendingRows and FinishPendingReads read on. Adding one calls the hook that
// SetPendingRowsHook set.
void AddPendingFeed(RowFeed* feed);
void RemovePendingFeed(RowFeed* feed);

// Reads to their end the results still being read on `db`, before the connection closes. A read
// that fails ends its result with the rows read before; nothing is thrown.
void FinishPendingReads(sqlite3* db) noexcept;

}  // namespace provider
