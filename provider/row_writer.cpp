// The SQL that writes one row back (see row_writer.h).
#include "provider/row_writer.h"

#include "base/exceptions.h"
#include "provider/sql_text.h"

namespace provider {

namespace {

[[noreturn]] void ReadOnlyResult() {
    throw base::EProviderError(
        "Cannot change this result: it is read-only (its fields are computed or come from more "
        "than one table)");
}

// An empty base table marks a rowset that cannot be written. The builders call this before
// CheckShape, whose message names that table.
void CheckWritable(const Rowset& rowset) {
    if (rowset.baseTable.empty()) {
        ReadOnlyResult();
    }
}

// The builders index these vectors by column number without a bounds check, so each asks here for
// the parts it reads: an update needs all three, a delete only the original values, an insert only
// the current values and the changed flags.
void CheckShape(const Rowset& rowset, const RowImage& row, bool needsOriginal, bool needsCurrent) {
    size_t n = rowset.columns.size();
    if ((needsOriginal && row.original.size() != n) ||
        (needsCurrent && (row.current.size() != n || row.changed.size() != n))) {
        throw base::EProviderError("The row to write does not match the fields of table '" +
                                   rowset.baseTable + "'");
    }
}

void CheckChangeable(const Column& column) {
    if (!column.Writable()) {
        throw base::EProviderError("The field '" + column.name +
                                   "' cannot be changed: it is computed or read-only");
    }
}

// The WHERE clause that finds `row` again, appending the values it binds.
std::string IdentityClause(const Rowset& rowset, const TableInfo& table, const RowImage& row,
                           std::vector<StoredValue>& values) {
    std::string terms;
    // Held apart from `values` until the form of the clause is known, because a row id has to be
    // bound ahead of them.
    std::vector<StoredValue> termValues;
    for (size_t c = 0; c < rowset.columns.size(); ++c) {
        const Column& column = rowset.columns[c];
        if (!column.Writable()) {
            continue;
        }
        if (!terms.empty()) {
            terms += " AND ";
        }
        terms += IdentityTerm(column, row.original[c], QuoteIdentifier(column.baseColumn));
        // One value goes in for each term, in the same order, so the placeholders and the values
        // stay paired.
        termValues.push_back(IdentityValue(column, row.original[c]));
    }
    if (terms.empty()) {
        ReadOnlyResult();
    }
    std::string quotedTable = QuoteIdentifier(table.name);
    // The original values are compared even when the row id is known, so a row whose writable
    // columns were changed meanwhile no longer matches and is left alone.
    if (rowset.hasRowid && row.rowid != kNoRowid && !table.rowidName.empty()) {
        StoredValue id;
        id.kind = StoredValue::Kind::Int;
        id.i = row.rowid;
        values.push_back(id);
        values.insert(values.end(), termValues.begin(), termValues.end());
        return table.rowidName + " = ? AND " + terms;
    }
    std::string key;
    if (!table.rowidName.empty()) {
        key = table.rowidName;
    } else {
        // With key columns a and b this gives "a", "b", which serves both as the row value
        // compared and as the subquery's result columns.
        for (const std::string& k : table.KeyColumns()) {
            key += (key.empty() ? "" : ", ") + QuoteIdentifier(k);
        }
    }
    if (key.empty()) {
        throw base::EProviderError("The rows of table '" + table.name +
                                   "' cannot be told apart: it has no row id and no key");
    }
    values.insert(values.end(), termValues.begin(), termValues.end());
    // Rows alike in every writable column all match the terms; LIMIT 1 settles on one of them.
    // When none matches, the subquery gives null, the comparison is not true and no row changes.
    return "(" + key + ") = (SELECT " + key + " FROM " + quotedTable + " WHERE " + terms +
           " LIMIT 1)";
}

}  // namespace

// The SET values are pushed before the WHERE values, as their placeholders come first in the SQL.
// Changing "a" from 1 to 2 in row id 7, with no other writable column, binds 2, 7, 1.
WriteStatement BuildUpdate(const Rowset& rowset, const TableInfo& table, const RowImage& row) {
    CheckWritable(rowset);
    CheckShape(rowset, row, true, true);
    WriteStatement ws;
    std::string set;
    for (size_t c = 0; c < rowset.columns.size(); ++c) {
        if (!row.changed[c]) {
            continue;
        }
        const Column& column = rowset.columns[c];
        CheckChangeable(column);
        set += (set.empty() ? "" : ", ") + QuoteIdentifier(column.baseColumn) + " = ?";
        ws.values.push_back(ToStored(column, row.current[c]));
    }
    // Returned before the row's identity is worked out, so an unchanged row gives an empty
    // statement even where IdentityClause would throw.
    if (set.empty()) {
        return WriteStatement{};
    }
    std::string where = IdentityClause(rowset, table, row, ws.values);
    ws.sql = "UPDATE " + QuoteIdentifier(table.name) + " SET " + set + " WHERE " + where;
    return ws;
}

WriteStatement BuildDelete(const Rowset& rowset, const TableInfo& table, const RowImage& row) {
    CheckWritable(rowset);
    CheckShape(rowset, row, true, false);
    WriteStatement ws;
    std::string where = IdentityClause(rowset, table, row, ws.values);
    ws.sql = "DELETE FROM " + QuoteIdentifier(table.name) + " WHERE " + where;
    return ws;
}

WriteStatement BuildInsert(const Rowset& rowset, const TableInfo& table, const RowImage& row) {
    CheckWritable(rowset);
    CheckShape(rowset, row, false, true);
    WriteStatement ws;
    std::string names;
    std::string marks;
    for (size_t c = 0; c < rowset.columns.size(); ++c) {
        if (!row.changed[c]) {
            continue;
        }
        const Column& column = rowset.columns[c];
        CheckChangeable(column);
        names += (names.empty() ? "" : ", ") + QuoteIdentifier(column.baseColumn);
        marks += marks.empty() ? "?" : ", ?";
        ws.values.push_back(ToStored(column, row.current[c]));
    }
    // With no changed column, unlike an update, a row is still written, made wholly of defaults;
    // an empty column list would not be valid SQL.
    ws.sql = "INSERT INTO " + QuoteIdentifier(table.name) +
             (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
    return ws;
}

}  // namespace provider
