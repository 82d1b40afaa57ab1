// A result's columns and rows, read from a prepared statement (see result_reader.h).
#include "provider/result_reader.h"

#include <map>
#include <optional>
#include <set>
#include <string>

#include "provider/cell_codec.h"
#include "provider/declared_type.h"
#include "provider/sqlite_errors.h"
#include "provider/table_info.h"

namespace provider {

namespace {

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

// One cell of a column whose kind is learnt from its values: the column starts as Integer and
// widens, never narrows, to Double (a floating point value, or a whole one beyond 32 bits) and
// then to Text (any text).
void LearnCell(sqlite3_stmt* stmt, int i, RowStore& store, size_t row, size_t col) {
    int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL) {
        return;
    }
    ColumnType kind = store.Type(col);
    auto text = [&]() {
        const unsigned char* t =
            storage == SQLITE_BLOB ? static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i))
                                   : sqlite3_column_text(stmt, i);
        size_t n = t ? static_cast<size_t>(sqlite3_column_bytes(stmt, i)) : 0;
        return std::string_view(reinterpret_cast<const char*>(t), n);
    };
    if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
        if (kind != ColumnType::Text) {
            store.ConvertColumn(col, ColumnType::Text);
        }
        store.SetText(row, col, text());
        return;
    }
    if (kind == ColumnType::Text) {
        store.SetText(row, col, text());
        return;
    }
    if (storage == SQLITE_INTEGER && kind == ColumnType::Integer) {
        std::int64_t v = sqlite3_column_int64(stmt, i);
        if (v >= INT32_MIN && v <= INT32_MAX) {
            store.SetInt(row, col, v);
            return;
        }
    }
    if (kind != ColumnType::Double) {
        store.ConvertColumn(col, ColumnType::Double);
    }
    store.SetReal(row, col, sqlite3_column_double(stmt, i));
}

// While a table is read front to back into memory, SQLite's page cache would only keep pages that
// are never read again, up to its full size: the cache is held small for the read and set back to
// what it was after it, also when the read fails. A statement's read keeps the cache, which its
// sorting may use.
class ScanCache {
public:
    ScanCache(sqlite3* db, bool scan) : db_(db) {
        if (!scan) {
            return;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA main.cache_size", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            saved_ = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
        if (saved_) {
            sqlite3_exec(db, "PRAGMA main.cache_size = -256", nullptr, nullptr, nullptr);
        }
    }
    ~ScanCache() {
        if (saved_) {
            const std::string restore = "PRAGMA main.cache_size = " + std::to_string(*saved_);
            sqlite3_exec(db_, restore.c_str(), nullptr, nullptr, nullptr);
        }
    }
    ScanCache(const ScanCache&) = delete;
    ScanCache& operator=(const ScanCache&) = delete;

private:
    sqlite3* db_;
    std::optional<std::int64_t> saved_;
};

}  // namespace

std::unique_ptr<Rowset> ReadRowset(sqlite3* db, sqlite3_stmt* stmt, const std::string& fileName,
                                   const ReadOptions& options) {
    const int first = options.rowidFirst ? 1 : 0;
    const int count = sqlite3_column_count(stmt) - first;
    auto rowset = std::make_unique<Rowset>();
    std::vector<bool> learnt(static_cast<size_t>(count), false);
    std::vector<std::string> originTable(static_cast<size_t>(count));
    std::map<std::string, std::optional<TableInfo>> tables;

    for (int c = 0; c < count; ++c) {
        int i = c + first;
        Column column;
        column.name = Text(sqlite3_column_name(stmt, i));
        if (auto declared = MapDeclaredType(Text(sqlite3_column_decltype(stmt, i)))) {
            column.type = declared->type;
            column.size = declared->size;
        } else {
            column.type = ColumnType::Integer;
            learnt[static_cast<size_t>(c)] = true;
        }
        std::string table = Text(sqlite3_column_table_name(stmt, i));
        std::string origin = Text(sqlite3_column_origin_name(stmt, i));
        std::string database = Text(sqlite3_column_database_name(stmt, i));
        originTable[static_cast<size_t>(c)] = table;
        if (!table.empty() && !origin.empty() && database == "main") {
            auto found = tables.find(table);
            if (found == tables.end()) {
                found = tables.emplace(table, FindTable(db, table, fileName)).first;
            }
            const TableColumnInfo* info = found->second ? found->second->Find(origin) : nullptr;
            if (info) {
                column.nullable = !info->notNull;
                if (!info->generated) {
                    column.baseTable = found->second->name;
                    column.baseColumn = info->name;
                }
            }
        }
        rowset->columns.push_back(std::move(column));
    }

    std::set<std::string> baseTables;
    std::set<std::pair<std::string, std::string>> baseColumns;
    for (Column& column : rowset->columns) {
        if (!column.Writable()) {
            continue;
        }
        if (!baseColumns.insert({column.baseTable, column.baseColumn}).second) {
            column.baseTable.clear();
            column.baseColumn.clear();
            continue;
        }
        baseTables.insert(column.baseTable);
    }
    if (baseTables.size() == 1) {
        rowset->baseTable = *baseTables.begin();
    } else {
        for (Column& column : rowset->columns) {
            column.baseTable.clear();
            column.baseColumn.clear();
        }
    }
    rowset->hasRowid = options.rowidFirst;

    std::vector<ColumnType> kinds;
    for (const Column& column : rowset->columns) {
        kinds.push_back(column.type);
    }
    RowStore& rows = rowset->rows = RowStore(kinds);
    const ScanCache cache(db, options.rowidFirst);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::int64_t rowid = options.rowidFirst ? sqlite3_column_int64(stmt, 0) : kNoRowid;
        size_t r = rows.AppendRow(rowid);
        for (int c = 0; c < count; ++c) {
            size_t col = static_cast<size_t>(c);
            if (learnt[col]) {
                LearnCell(stmt, c + first, rows, r, col);
            } else {
                const std::string& table =
                    originTable[col].empty() ? options.source : originTable[col];
                ReadCell(stmt, c + first, rows, r, col, rowset->columns[col].name, table);
            }
        }
    }
    if (rc != SQLITE_DONE) {
        ThrowSqliteError(db, rc, fileName, options.source);
    }
    rows.ShrinkToFit();
    for (size_t col = 0; col < rowset->columns.size(); ++col) {
        if (learnt[col]) {
            Column& column = rowset->columns[col];
            column.type = rows.Type(col);
            column.size = column.type == ColumnType::Text ? 255 : 0;
        }
    }
    return rowset;
}

}  // namespace provider
