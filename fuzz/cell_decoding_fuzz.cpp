// One cell of a hostile file: any value SQLite can hold, in a column of any kind. Reading it never
// fails; the value read always finds its own row again; and a value of the kind, once written,
// reads back as it was.
//
// Input: byte 0 picks the column's kind, byte 1 how the value is given to SQLite (null, integer,
// real, text, blob); the rest is the value (eight bytes for a number, else the bytes themselves).
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/exceptions.h"
#include "provider/cell_codec.h"

namespace {

using provider::ColumnType;

struct Kind {
    ColumnType type;
    const char* declared;
};

constexpr Kind kKinds[] = {
    {ColumnType::Text, "TEXT(20)"},     {ColumnType::Memo, "LONGTEXT"},
    {ColumnType::SmallInt, "SMALLINT"}, {ColumnType::Integer, "INTEGER"},
    {ColumnType::Double, "DOUBLE"},     {ColumnType::Currency, "CURRENCY"},
    {ColumnType::DateTime, "DATETIME"}, {ColumnType::Boolean, "BOOLEAN"},
};

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::abort();
    }
    return stmt;
}

void BindInput(sqlite3_stmt* stmt, std::uint8_t how, const std::uint8_t* data, size_t size) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, size < 8 ? size : 8);
    switch (how % 5) {
        case 0:
            sqlite3_bind_null(stmt, 1);
            break;
        case 1:
            sqlite3_bind_int64(stmt, 1, static_cast<std::int64_t>(bits));
            break;
        case 2: {
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            sqlite3_bind_double(stmt, 1, d);
            break;
        }
        case 3:
            sqlite3_bind_text(stmt, 1, reinterpret_cast<const char*>(data), static_cast<int>(size),
                              SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_blob(stmt, 1, data, static_cast<int>(size), SQLITE_TRANSIENT);
    }
}

// The table's one cell read as the provider reads it.
base::Variant ReadBack(sqlite3* db, ColumnType type) {
    sqlite3_stmt* select = Prepare(db, "SELECT c FROM t");
    if (sqlite3_step(select) != SQLITE_ROW) {
        std::abort();
    }
    provider::RowStore store({type});
    store.AppendRow();
    provider::ReadCell(select, 0, store, 0, 0, "c", "t");
    sqlite3_finalize(select);
    return store.Get(0, 0);
}

// How many rows the identity comparison of `value` finds.
int Found(sqlite3* db, const provider::Column& column, const base::Variant& value) {
    sqlite3_stmt* count =
        Prepare(db, "SELECT count(*) FROM t WHERE " + provider::IdentityTerm(column, value, "c"));
    provider::BindStored(count, 1, provider::IdentityValue(column, value));
    if (sqlite3_step(count) != SQLITE_ROW) {
        std::abort();
    }
    const int n = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const Kind& kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    provider::Column column;
    column.name = "c";
    column.type = kind.type;
    column.baseTable = "t";
    column.baseColumn = "c";

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, (std::string("CREATE TABLE t (c ") + kind.declared + ")").c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = Prepare(db, "INSERT INTO t VALUES (?)");
    BindInput(insert, data[1], data + 2, size - 2);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        std::abort();
    }
    sqlite3_finalize(insert);

    const base::Variant value = ReadBack(db, kind.type);
    if (Found(db, column, value) != 1) {
        std::abort();  // a row read could not be written back or deleted
    }
    try {
        provider::StoredValue stored = provider::ToStored(column, value);
        sqlite3_stmt* update = Prepare(db, "UPDATE t SET c = ?");
        provider::BindStored(update, 1, stored);
        if (sqlite3_step(update) != SQLITE_DONE) {
            std::abort();
        }
        sqlite3_finalize(update);
        if (!(ReadBack(db, kind.type) == value)) {
            std::abort();  // written, it reads back as another value
        }
    } catch (const base::EProviderError&) {
        // A value the kind does not hold (a foreign one) is refused, and nothing is written.
    }
    sqlite3_close(db);
    return 0;
}
