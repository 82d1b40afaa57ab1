// What the schema says about one table or view (see table_info.h).
#include "provider/table_info.h"

#include <algorithm>
#include <cctype>

#include "provider/sqlite_handle.h"

namespace provider {

namespace {

// Looks a table or view up in the main schema and gathers its columns and row identity into one
// TableInfo. FindTable first queries the table list, then uses the spelling found there to read
// the columns, and picks a row id name last, because that choice searches the finished column list
// through Find. KeyColumns later derives the key order from the positions stored with the columns.
bool SameName(const std::string& a, const std::string& b) {
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

std::string ColumnText(sqlite3_stmt* stmt, int i) {
    // The text is fetched before its byte count, so the count belongs to the UTF-8 form; a NULL
    // becomes an empty string.
    const unsigned char* t = sqlite3_column_text(stmt, i);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
             : std::string();
}

}  // namespace

const TableColumnInfo* TableInfo::Find(const std::string& column) const {
    for (const TableColumnInfo& c : columns) {
        if (SameName(c.name, column)) {
            // Points into `columns`, so it is valid only while that vector is unchanged.
            return &c;
        }
    }
    return nullptr;
}

std::vector<std::string> TableInfo::KeyColumns() const {
    std::vector<const TableColumnInfo*> key;
    for (const TableColumnInfo& c : columns) {
        if (c.primaryKey > 0) {
            key.push_back(&c);
        }
    }
    // Columns arrive in table order: for columns a, b with PRIMARY KEY (b, a), the positions are
    // 2, 1 and the result is b, a.
    std::sort(key.begin(), key.end(),
              [](const auto* a, const auto* b) { return a->primaryKey < b->primaryKey; });
    std::vector<std::string> names;
    for (const auto* c : key) {
        names.push_back(c->name);
    }
    return names;
}

std::optional<TableInfo> FindTable(sqlite3* db, const std::string& name,
                                   const std::string& fileName) {
    Statement list = PrepareOwn(db,
                                "SELECT name, type, wr FROM pragma_table_list "
                                "WHERE schema = 'main' AND type IN ('table', 'view', 'virtual') "
                                "AND name = ?1 COLLATE NOCASE",
                                fileName);
    sqlite3_bind_text(list.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    int rc = sqlite3_step(list.get());
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        ThrowSqliteError(db, rc, fileName);
    }
    TableInfo info;
    info.name = ColumnText(list.get(), 0);
    info.isView = ColumnText(list.get(), 1) == "view";
    info.withoutRowid = sqlite3_column_int(list.get(), 2) != 0;
    list.reset();

    Statement cols = PrepareOwn(db,
                                "SELECT name, \"notnull\", pk, hidden "
                                "FROM pragma_table_xinfo(?1, 'main')",
                                fileName);
    // Bound without a copy, so info.name must stay unchanged until the stepping ends.
    sqlite3_bind_text(cols.get(), 1, info.name.data(), static_cast<int>(info.name.size()),
                      SQLITE_STATIC);
    while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW) {
        TableColumnInfo c;
        c.name = ColumnText(cols.get(), 0);
        c.notNull = sqlite3_column_int(cols.get(), 1) != 0;
        c.primaryKey = sqlite3_column_int(cols.get(), 2);
        int hidden = sqlite3_column_int(cols.get(), 3);
        // 2 marks a virtual generated column and 3 a stored one; 1, a virtual table's hidden
        // column, is listed as not generated.
        c.generated = hidden == 2 || hidden == 3;
        info.columns.push_back(std::move(c));
    }
    // Any other end means the column list may be incomplete.
    if (rc != SQLITE_DONE) {
        ThrowSqliteError(db, rc, fileName);
    }
    if (!info.isView && !info.withoutRowid) {
        // A column named "RowID" hides that alias, so "_rowid_" is tried next.
        for (const char* alias : {"rowid", "_rowid_", "oid"}) {
            if (!info.Find(alias)) {
                info.rowidName = alias;
                break;
            }
        }
    }
    return info;
}

}  // namespace provider
