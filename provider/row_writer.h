// Internal to the provider: the SQL that writes one row of a rowset back to its base table.
//
// A row is found again by identity, never by guess, and no statement changes more than one row:
//   row id known (a table opened by name):
//     UPDATE "t" SET "a" = ? WHERE rowid = ? AND <each writable column IS its original value>
//   row id unknown (a statement's rows, a view, a WITHOUT ROWID table):
//     UPDATE "t" SET "a" = ? WHERE rowid = (SELECT rowid FROM "t" WHERE <the same> LIMIT 1)
//     (a WITHOUT ROWID table uses its primary key columns in place of rowid)
// DELETE has the same WHERE. The comparisons are IdentityTerm's (cell_codec.h): text byte for
// byte, whatever the column's collation, so that a change of letter case counts as a change.
// INSERT names the changed columns only; the others take the table's defaults. Identifiers are
// quoted; values are always bound, never written into the SQL text.
#pragma once

#include <string>
#include <vector>

#include "provider/cell_codec.h"
#include "provider/provider.h"
#include "provider/table_info.h"

namespace provider {

struct WriteStatement {
    std::string sql;                  // empty: there is nothing to write
    std::vector<StoredValue> values;  // bound to ?1, ?2, ... in order
};

// Each throws base::EProviderError when the rowset is read-only, when `row` does not match the
// rowset's columns, or when it changes a column that is not writable.
WriteStatement BuildUpdate(const Rowset& rowset, const TableInfo& table, const RowImage& row);
WriteStatement BuildDelete(const Rowset& rowset, const TableInfo& table, const RowImage& row);
WriteStatement BuildInsert(const Rowset& rowset, const TableInfo& table, const RowImage& row);

}  // namespace provider
