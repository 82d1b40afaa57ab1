// Internal to the provider: what the schema says about one table or view.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace provider {

struct TableColumnInfo {
    std::string name;
    bool notNull = false;
    int primaryKey = 0;      // 1-based position in the primary key, 0 when not part of it
    bool generated = false;  // a generated column: computed by the table, never written
};

struct TableInfo {
    std::string name;  // as the schema spells it
    bool isView = false;
    bool withoutRowid = false;
    std::vector<TableColumnInfo> columns;
    // The name that selects the row id: "rowid", "_rowid_" or "oid", the first that no column
    // of the table takes. Empty for a view, a WITHOUT ROWID table, or when all three are taken.
    std::string rowidName;

    // The column named `name` (ASCII letters matched regardless of case), or null.
    const TableColumnInfo* Find(const std::string& column) const;
    // The primary key's columns in key order (a WITHOUT ROWID table's row identity).
    std::vector<std::string> KeyColumns() const;
};

// The table or view of the main database named `name` (ASCII letters matched regardless of
// case, as SQLite matches names), or nullopt. Throws base::EProviderError naming `fileName`
// when the schema cannot be read.
std::optional<TableInfo> FindTable(sqlite3* db, const std::string& name,
                                   const std::string& fileName);

}  // namespace provider
