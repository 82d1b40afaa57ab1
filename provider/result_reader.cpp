// A result's columns and rows, read from a prepared statement (see result_reader.h).
#include "provider/result_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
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
//
// While results of the connection are still being read (feeds), the cache is already held small:
// a scan then leaves it as it is, and the first feed's holder sets it back when that feed ends.
bool FeedsOpenOn(sqlite3* db);

class ScanCache {
public:
    ScanCache(sqlite3* db, bool scan) : db_(db) {
        if (!scan || FeedsOpenOn(db)) {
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

// How the cells of a result's rows are read into its store.
class CellReader {
public:
    CellReader(int first, std::vector<bool> learnt, std::vector<std::string> tables,
               std::vector<std::string> names)
        : first_(first),
          learnt_(std::move(learnt)),
          tables_(std::move(tables)),
          names_(std::move(names)) {}

    bool LearnsAny() const {
        return std::find(learnt_.begin(), learnt_.end(), true) != learnt_.end();
    }

    // Appends the statement's current row.
    void Append(sqlite3_stmt* stmt, RowStore& rows) const {
        std::int64_t rowid = first_ ? sqlite3_column_int64(stmt, 0) : kNoRowid;
        size_t r = rows.AppendRow(rowid);
        for (size_t col = 0; col < learnt_.size(); ++col) {
            const int i = static_cast<int>(col) + first_;
            if (learnt_[col]) {
                LearnCell(stmt, i, rows, r, col);
            } else {
                ReadCell(stmt, i, rows, r, col, names_[col], tables_[col]);
            }
        }
    }

private:
    int first_;
    std::vector<bool> learnt_;
    std::vector<std::string> tables_;  // per column, the table named when a value does not fit
    std::vector<std::string> names_;
};

// The results still being read, oldest first, and what the application asked to be told.
// Never destroyed, so that a result released late in the process's end still finds them.
class SqliteFeed;
std::vector<SqliteFeed*>& Feeds() {
    static auto* feeds = new std::vector<SqliteFeed*>;
    return *feeds;
}
std::function<void()>& Hook() {
    static auto* hook = new std::function<void()>;
    return *hook;
}

// The rest of a table's rows: its statement, still open on the row after the last one read, and
// with it the connection's read of the file as it was when the table was opened.
class SqliteFeed final : public RowFeed {
public:
    SqliteFeed(sqlite3* db, Statement stmt, std::unique_ptr<ScanCache> cache, CellReader cells,
               RowStore& rows, size_t total, std::string fileName, std::string source)
        : db_(db),
          stmt_(std::move(stmt)),
          cache_(std::move(cache)),
          cells_(std::move(cells)),
          rows_(rows),
          total_(total),
          fileName_(std::move(fileName)),
          source_(std::move(source)) {
        Feeds().push_back(this);
        if (Hook()) {
            Hook()();
        }
    }
    ~SqliteFeed() override { End(); }
    SqliteFeed(const SqliteFeed&) = delete;
    SqliteFeed& operator=(const SqliteFeed&) = delete;

    size_t Total() const override { return total_; }
    bool Done() const override { return !stmt_; }
    sqlite3* Db() const { return db_; }

    void Read(size_t count) override {
        if (!stmt_) {
            return;
        }
        try {
            // Once the count is reached, one more step ends the statement and lets go of the file.
            for (size_t i = 0; i < count || rows_.Size() >= total_; ++i) {
                const int rc = sqlite3_step(stmt_.get());
                if (rc == SQLITE_DONE) {
                    End();
                    return;
                }
                if (rc != SQLITE_ROW) {
                    ThrowSqliteError(db_, rc, fileName_, source_);
                }
                cells_.Append(stmt_.get(), rows_);
            }
        } catch (...) {
            End();
            throw;
        }
    }

private:
    void End() {
        if (!stmt_) {
            return;
        }
        stmt_.reset();
        auto& feeds = Feeds();
        feeds.erase(std::remove(feeds.begin(), feeds.end(), this), feeds.end());
        cache_.reset();
        rows_.ShrinkToFit();
    }

    sqlite3* db_;
    Statement stmt_;
    std::unique_ptr<ScanCache> cache_;
    CellReader cells_;
    RowStore& rows_;
    size_t total_;
    std::string fileName_;
    std::string source_;
};

bool FeedsOpenOn(sqlite3* db) {
    const auto& feeds = Feeds();
    return std::any_of(feeds.begin(), feeds.end(), [db](SqliteFeed* f) { return f->Db() == db; });
}

// Rows read a step: small enough that a step between two events is not felt.
constexpr size_t kReadStep = 4096;

std::int64_t CountRows(sqlite3* db, const std::string& sql, const std::string& fileName,
                       const std::string& source) {
    Statement count = PrepareOwn(db, sql, fileName, source);
    const int rc = sqlite3_step(count.get());
    if (rc != SQLITE_ROW) {
        ThrowSqliteError(db, rc, fileName, source);
    }
    return sqlite3_column_int64(count.get(), 0);
}

}  // namespace

void Rowset::ReadTo(size_t row) {
    while (!Complete() && rows.Size() <= row) {
        feed->Read(std::max(kReadStep, row + 1 - rows.Size()));
    }
}

void Rowset::ReadAll() {
    while (!Complete()) {
        feed->Read(SIZE_MAX);
    }
}

bool ReadPendingRows(size_t count) {
    auto& feeds = Feeds();
    if (!feeds.empty()) {
        feeds.front()->Read(count);
    }
    return !feeds.empty();
}

void SetPendingRowsHook(std::function<void()> hook) {
    Hook() = std::move(hook);
}

void FinishPendingReads() {
    while (!Feeds().empty()) {
        Feeds().front()->Read(SIZE_MAX);
    }
}

void FinishPendingReads(sqlite3* db) noexcept {
    for (;;) {
        auto& feeds = Feeds();
        auto it =
            std::find_if(feeds.begin(), feeds.end(), [db](SqliteFeed* f) { return f->Db() == db; });
        if (it == feeds.end()) {
            return;
        }
        try {
            (*it)->Read(SIZE_MAX);
        } catch (const std::exception&) {
            // The feed has ended with the rows read before the failure.
        }
    }
}

std::unique_ptr<Rowset> ReadRowset(sqlite3* db, Statement owned, const std::string& fileName,
                                   const ReadOptions& options) {
    sqlite3_stmt* stmt = owned.get();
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
    std::vector<std::string> names;
    for (size_t col = 0; col < rowset->columns.size(); ++col) {
        const Column& column = rowset->columns[col];
        kinds.push_back(column.type);
        names.push_back(column.name);
        if (originTable[col].empty()) {
            originTable[col] = options.source;
        }
    }
    RowStore& rows = rowset->rows = RowStore(kinds);
    CellReader cells(first, learnt, std::move(originTable), std::move(names));
    const bool inPart = options.firstRows > 0 && !cells.LearnsAny();
    auto cache = std::make_unique<ScanCache>(db, options.rowidFirst);
    const size_t limit = inPart ? options.firstRows : SIZE_MAX;
    int rc = SQLITE_DONE;
    while (rows.Size() < limit && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        cells.Append(stmt, rows);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        ThrowSqliteError(db, rc, fileName, options.source);
    }
    if (rc == SQLITE_ROW) {
        // The statement is open and holds the file's state for the rest: the count made now is
        // of the same rows.
        const std::int64_t total = CountRows(db, options.countSql, fileName, options.source);
        rowset->feed = std::make_unique<SqliteFeed>(
            db, std::move(owned), std::move(cache), std::move(cells), rows,
            std::max(static_cast<size_t>(total), rows.Size()), fileName, options.source);
        return rowset;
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
