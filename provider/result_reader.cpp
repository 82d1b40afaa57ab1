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

// The results still being read, of every session, oldest first, and what the application asked
// to be told. Never destroyed, so that a result released late in the process's end still finds
// them.
std::vector<RowFeed*>& Feeds() {
    static auto* feeds = new std::vector<RowFeed*>;
    return *feeds;
}
std::function<void()>& Hook() {
    static auto* hook = new std::function<void()>;
    return *hook;
}

// The rest of a table's rows: its statement, still open on the row after the last one read, and
// with it the connection's read of the file as it was when the table was opened.
//
// The rows are counted when their number is first asked for, by a count prepared at the open:
// the statement is open then, so the count is of the same state of the file. A result read to its
// end before anyone asks (a listing that walks its rows once the window waits) is never counted.
// One whose column kinds were learnt at the open was counted there, by the same scan.
//
// Its last rows may be read ahead of the others, by a second statement on the same connection:
// while the first is open the connection keeps one read of the file, so both see the same rows.
// They are held apart (the store is filled in order) until the rows read in order reach them.
// The rows are counted the same way, when their number is first asked for or a row of the rest is
// first asked for (Rowset::ReadTo; unless the open counted them already), never by the reading
// while the window waits: a result restricted by the file's own scan (Session::MatchingRows) shows
// before its count is made, and one that nothing asks about is read to its end uncounted.
class SqliteFeed final : public RowFeed {
public:
    // `count` is the prepared count, null when `total` is already known.
    SqliteFeed(sqlite3* db, Statement stmt, Statement count, std::optional<size_t> total,
               std::unique_ptr<ScanCache> cache, CellReader cells, RowStore& rows,
               std::string fileName, const ReadOptions& options)
        : db_(db),
          stmt_(std::move(stmt)),
          cache_(std::move(cache)),
          cells_(std::move(cells)),
          rows_(rows),
          count_(std::move(count)),
          total_(total ? std::optional<size_t>(std::max(*total, rows.Size())) : std::nullopt),
          fileName_(std::move(fileName)),
          source_(options.source),
          lastRowsSql_(options.lastRowsSql) {
        AddPendingFeed(this);
    }
    ~SqliteFeed() override { End(); }
    SqliteFeed(const SqliteFeed&) = delete;
    SqliteFeed& operator=(const SqliteFeed&) = delete;

    size_t Total() const override {
        if (!total_ && stmt_ && count_) {
            const int rc = sqlite3_step(count_.get());
            if (rc != SQLITE_ROW) {
                ThrowSqliteError(db_, rc, fileName_, source_);
            }
            total_ =
                std::max(static_cast<size_t>(sqlite3_column_int64(count_.get(), 0)), rows_.Size());
            count_.reset();
        }
        return total_ ? *total_ : rows_.Size();
    }
    bool Done() const override { return !stmt_; }
    sqlite3* Db() const { return db_; }

    void Read(size_t count) override {
        if (!stmt_) {
            return;
        }
        try {
            // Once the count (when it has been made) is reached, one more step ends the statement
            // and lets go of the file. The reading makes no count of its own: one read to its end
            // before anyone asks is never counted.
            for (size_t i = 0; i < count || (total_ && rows_.Size() >= *total_); ++i) {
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

    const RowStore* LastRows(size_t count) override {
        // The first read ahead is what a window needs at the end; a later one, further back,
        // doubles it, until reading on in order is the cheaper way.
        constexpr size_t kFirst = 1024;
        constexpr size_t kMost = 65536;
        if (!stmt_ || lastRowsSql_.empty() || count > kMost || rows_.Size() >= Total()) {
            return nullptr;
        }
        if (last_ && last_->Size() >= count) {
            return last_.get();
        }
        size_t wanted = last_ ? last_->Size() : kFirst;
        while (wanted < count) {
            wanted *= 2;
        }
        wanted = std::min(wanted, Total() - rows_.Size());
        std::vector<ColumnType> kinds;
        for (size_t col = 0; col < rows_.ColumnCount(); ++col) {
            kinds.push_back(rows_.Type(col));
        }
        auto last = std::make_unique<RowStore>(kinds);
        last->Reserve(wanted);
        Statement stmt = PrepareOwn(db_, lastRowsSql_, fileName_, source_);
        sqlite3_bind_int64(stmt.get(), 1, static_cast<sqlite3_int64>(wanted));
        int rc = SQLITE_DONE;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            cells_.Append(stmt.get(), *last);
        }
        if (rc != SQLITE_DONE) {
            ThrowSqliteError(db_, rc, fileName_, source_);
        }
        last_ = std::move(last);
        return last_->Size() >= count ? last_.get() : nullptr;
    }

private:
    void End() {
        if (!stmt_) {
            return;
        }
        last_.reset();
        count_.reset();
        stmt_.reset();
        RemovePendingFeed(this);
        cache_.reset();
        rows_.ShrinkToFit();
    }

    sqlite3* db_;
    Statement stmt_;
    std::unique_ptr<ScanCache> cache_;
    CellReader cells_;
    RowStore& rows_;
    mutable Statement count_;  // the count, prepared with its parameters, until it is made
    mutable std::optional<size_t> total_;
    std::string fileName_;
    std::string source_;
    std::string lastRowsSql_;
    std::unique_ptr<RowStore> last_;  // the last rows read ahead, from the last back
};

bool FeedsOpenOn(sqlite3* db) {
    const auto& feeds = Feeds();
    return std::any_of(feeds.begin(), feeds.end(), [db](RowFeed* f) {
        const auto* own = dynamic_cast<const SqliteFeed*>(f);
        return own && own->Db() == db;
    });
}

// Rows read a step: small enough that a step between two events is not felt.
constexpr size_t kReadStep = 4096;

// The count of a result's rows, prepared with its parameters, to be made while the result's
// statement holds the file's state; null when it cannot be prepared.
Statement PrepareCount(sqlite3* db, const ReadOptions& options) {
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, options.countSql.c_str(), -1, &raw, nullptr);
    Statement count(raw);
    if (prepared != SQLITE_OK || !count) {
        return nullptr;
    }
    for (size_t i = 0; i < options.countParams.size(); ++i) {
        BindParam(count.get(), static_cast<int>(i + 1), options.countParams[i]);
    }
    return count;
}

// What the values of a column whose kind is learnt from them say of that kind, over every row:
// whether any is a text (or blob), and whether any is a floating point number or a whole one
// beyond 32 bits (LearnCell's widenings).
struct LearntValues {
    bool text = false;
    bool wide = false;
};

struct RowsAndValues {
    size_t total = 0;
    std::vector<LearntValues> values;  // per learnt column, in the order asked
};

// Steps through the statement of the learnt columns (ReadOptions::learntColumnsSql) while the
// result's own statement holds the file's state: the rows counted, and what their values are;
// nullopt when there is no such statement or SQLite cannot prepare it.
std::optional<RowsAndValues> ScanLearntColumns(sqlite3* db, const ReadOptions& options,
                                               const std::vector<size_t>& columns,
                                               const std::string& fileName) {
    if (!options.learntColumnsSql) {
        return std::nullopt;
    }
    const std::string sql = options.learntColumnsSql(columns);
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    Statement scan(raw);
    if (sql.empty() || prepared != SQLITE_OK || !scan ||
        sqlite3_column_count(scan.get()) != static_cast<int>(columns.size())) {
        return std::nullopt;
    }
    for (size_t i = 0; i < options.countParams.size(); ++i) {
        BindParam(scan.get(), static_cast<int>(i + 1), options.countParams[i]);
    }
    RowsAndValues result;
    result.values.resize(columns.size());
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
        ++result.total;
        for (size_t c = 0; c < columns.size(); ++c) {
            const int i = static_cast<int>(c);
            switch (sqlite3_column_type(scan.get(), i)) {
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    result.values[c].text = true;
                    break;
                case SQLITE_FLOAT:
                    result.values[c].wide = true;
                    break;
                case SQLITE_INTEGER: {
                    const std::int64_t v = sqlite3_column_int64(scan.get(), i);
                    if (v < INT32_MIN || v > INT32_MAX) {
                        result.values[c].wide = true;
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    if (rc != SQLITE_DONE) {
        ThrowSqliteError(db, rc, fileName, options.source);
    }
    return result;
}

// The kind a read of every row gives a learnt column, from the kind its first rows gave it and
// what all its values are; nullopt when the rows read on from now would not get the same texts.
// A column that ends as text holds its earlier numbers as texts: whole numbers of 32 bits read the
// same whether they become texts now or when the first text comes, but numbers held as floating
// point would be written by the store's conversion at that text, not by SQLite as they are read.
std::optional<ColumnType> SettledKind(ColumnType first, LearntValues all) {
    if (first == ColumnType::Text) {
        return ColumnType::Text;
    }
    if (all.text) {
        if (first == ColumnType::Double || all.wide) {
            return std::nullopt;
        }
        return ColumnType::Text;
    }
    return all.wide ? ColumnType::Double : first;
}

}  // namespace

void Rowset::ReadTo(size_t row) {
    // With the count known, the read that reaches the last row also ends the statement.
    if (!Complete() && rows.Size() <= row) {
        feed->Total();
    }
    while (!Complete() && rows.Size() <= row) {
        feed->Read(std::max(kReadStep, row + 1 - rows.Size()));
    }
}

std::pair<const RowStore*, size_t> Rowset::Find(size_t row) {
    if (row >= rows.Size() && !Complete()) {
        // A row nearer the end than the rows read so far is read with the last rows ahead.
        const size_t total = feed->Total();
        if (row < total && row - rows.Size() > kReadStep && total - row < row - rows.Size()) {
            if (const RowStore* last = feed->LastRows(total - row)) {
                return {last, total - 1 - row};
            }
        }
        ReadTo(row);
    }
    if (row < rows.Size()) {
        return {&rows, row};
    }
    return {nullptr, 0};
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

void AddPendingFeed(RowFeed* feed) {
    Feeds().push_back(feed);
    if (Hook()) {
        Hook()();
    }
}

void RemovePendingFeed(RowFeed* feed) {
    auto& feeds = Feeds();
    feeds.erase(std::remove(feeds.begin(), feeds.end(), feed), feeds.end());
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
        auto it = std::find_if(feeds.begin(), feeds.end(), [db](RowFeed* f) {
            const auto* own = dynamic_cast<const SqliteFeed*>(f);
            return own && own->Db() == db;
        });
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

namespace {

// A result's columns as the statement declares them, before any row is read.
struct ResultColumns {
    std::vector<Column> columns;
    std::vector<bool> learnt;              // per column: its kind is learnt from its values
    std::vector<std::string> originTable;  // per column: the table named in its errors
};

ResultColumns ReadColumns(sqlite3* db, sqlite3_stmt* stmt, int first, const std::string& fileName,
                          const std::string& source) {
    const int count = sqlite3_column_count(stmt) - first;
    ResultColumns result;
    result.learnt.assign(static_cast<size_t>(count), false);
    std::map<std::string, std::optional<TableInfo>> tables;
    for (int c = 0; c < count; ++c) {
        const int i = c + first;
        Column column;
        column.name = Text(sqlite3_column_name(stmt, i));
        if (auto declared = MapDeclaredType(Text(sqlite3_column_decltype(stmt, i)))) {
            column.type = declared->type;
            column.size = declared->size;
        } else {
            column.type = ColumnType::Integer;
            result.learnt[static_cast<size_t>(c)] = true;
        }
        std::string table = Text(sqlite3_column_table_name(stmt, i));
        std::string origin = Text(sqlite3_column_origin_name(stmt, i));
        std::string database = Text(sqlite3_column_database_name(stmt, i));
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
        result.originTable.push_back(table.empty() ? source : table);
        result.columns.push_back(std::move(column));
    }
    return result;
}

// The one table that the writable columns come from; none (and no writable column) when they come
// from several. A base column named a second time is read-only there.
std::string ChooseBaseTable(std::vector<Column>& columns) {
    std::set<std::string> baseTables;
    std::set<std::pair<std::string, std::string>> baseColumns;
    for (Column& column : columns) {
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
        return *baseTables.begin();
    }
    for (Column& column : columns) {
        column.baseTable.clear();
        column.baseColumn.clear();
    }
    return {};
}

// Steps the statement until `limit` rows are in the store or it ends; true when rows remain.
bool ReadFirstRows(sqlite3* db, sqlite3_stmt* stmt, const CellReader& cells, RowStore& rows,
                   size_t limit, const std::string& fileName, const std::string& source) {
    int rc = SQLITE_DONE;
    while (rows.Size() < limit && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        cells.Append(stmt, rows);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        ThrowSqliteError(db, rc, fileName, source);
    }
    return rc == SQLITE_ROW;
}

// The kinds of the store's learnt columns taken into the result's columns.
void TakeLearntKinds(Rowset& rowset, const std::vector<bool>& learnt) {
    for (size_t col = 0; col < rowset.columns.size(); ++col) {
        if (learnt[col]) {
            Column& column = rowset.columns[col];
            column.type = rowset.rows.Type(col);
            column.size = column.type == ColumnType::Text ? 255 : 0;
        }
    }
}

// A result read to its end: its spare room given back, and the kinds learnt from its values
// taken into its columns.
void SettleColumns(Rowset& rowset, const std::vector<bool>& learnt) {
    rowset.rows.ShrinkToFit();
    TakeLearntKinds(rowset, learnt);
}

// How the rows of a result whose first rows are read are counted: the count prepared, to be made
// when first needed, or, for a result with learnt columns, counted now while their kinds are
// settled as a read of every row would settle them (the store's columns converted).
struct RestCount {
    Statement count;
    std::optional<size_t> total;
};

// The rest's count; nullopt when the rest is to be read at once.
std::optional<RestCount> CountRest(sqlite3* db, const ReadOptions& options,
                                   const std::vector<bool>& learnt, Rowset& rowset,
                                   const std::string& fileName) {
    std::vector<size_t> columns;
    for (size_t col = 0; col < learnt.size(); ++col) {
        if (learnt[col]) {
            columns.push_back(col);
        }
    }
    if (columns.empty()) {
        Statement count = PrepareCount(db, options);
        if (!count) {
            return std::nullopt;
        }
        return RestCount{std::move(count), std::nullopt};
    }
    const std::optional<RowsAndValues> scan = ScanLearntColumns(db, options, columns, fileName);
    if (!scan) {
        return std::nullopt;
    }
    std::vector<ColumnType> kinds;
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::optional<ColumnType> kind =
            SettledKind(rowset.rows.Type(columns[c]), scan->values[c]);
        if (!kind) {
            return std::nullopt;
        }
        kinds.push_back(*kind);
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        if (rowset.rows.Type(columns[c]) != kinds[c]) {
            rowset.rows.ConvertColumn(columns[c], kinds[c]);
        }
    }
    TakeLearntKinds(rowset, learnt);
    return RestCount{nullptr, scan->total};
}

}  // namespace

std::unique_ptr<Rowset> ReadRowset(sqlite3* db, Statement owned, const std::string& fileName,
                                   const ReadOptions& options) {
    sqlite3_stmt* stmt = owned.get();
    const int first = options.rowidFirst ? 1 : 0;
    auto rowset = std::make_unique<Rowset>();
    ResultColumns read = ReadColumns(db, stmt, first, fileName, options.source);
    rowset->columns = std::move(read.columns);
    rowset->baseTable = ChooseBaseTable(rowset->columns);
    rowset->hasRowid = options.rowidFirst;

    std::vector<ColumnType> kinds;
    std::vector<std::string> names;
    for (const Column& column : rowset->columns) {
        kinds.push_back(column.type);
        names.push_back(column.name);
    }
    RowStore& rows = rowset->rows = RowStore(kinds);
    CellReader cells(first, read.learnt, std::move(read.originTable), std::move(names));
    const bool inPart =
        options.firstRows > 0 && (!cells.LearnsAny() || options.learntColumnsSql != nullptr);
    auto cache = std::make_unique<ScanCache>(db, options.rowidFirst);
    const size_t limit = inPart ? options.firstRows : SIZE_MAX;
    // A query that sorted its rows has done its whole work by its first row, and a count would
    // do it again. One that passed over many more rows than it gave (a scan behind a narrow
    // condition, as a parameterised statement re-run at every pick is) would pass over about the
    // whole table again for its count, while its rest costs little more to read than to count.
    // The rest of either is read at once.
    constexpr size_t kPassedOverPerRow = 8;
    const bool more = ReadFirstRows(db, stmt, cells, rows, limit, fileName, options.source);
    const bool sorted = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 0) != 0;
    const auto scanned =
        static_cast<size_t>(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0));
    const bool passedOver = scanned > kPassedOverPerRow * (rows.Size() + 1);
    if (more && !sorted && !passedOver) {
        // The statement is open and holds the file's state for the rest: a count made while it
        // is is of the same rows.
        if (std::optional<RestCount> rest =
                CountRest(db, options, read.learnt, *rowset, fileName)) {
            rowset->feed = std::make_unique<SqliteFeed>(
                db, std::move(owned), std::move(rest->count), rest->total, std::move(cache),
                std::move(cells), rows, fileName, options);
            return rowset;
        }
    }
    if (more) {
        ReadFirstRows(db, stmt, cells, rows, SIZE_MAX, fileName, options.source);
    }
    SettleColumns(*rowset, read.learnt);
    return rowset;
}

}  // namespace provider
