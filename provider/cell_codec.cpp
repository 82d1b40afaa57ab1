// Column values between SQLite and the provider's kinds (table in cell_codec.h).
#include "provider/cell_codec.h"

#include <cmath>

#include "base/exceptions.h"
#include "base/value_kinds.h"
#include "provider/provider.h"

namespace provider {

namespace {

// Translates values both ways between SQLite cells and typed columns, and builds the comparisons
// that match a record by its original values. ReadCell tries the column's kind through ReadTyped
// and keeps a cell that does not fit as text. ToStored checks a value against its column and
// throws EProviderError on a misfit; BindStored passes the resulting StoredValue to a statement.
// IdentityTerm and IdentityValue must change as a pair: one writes the SQL expression over the
// column, the other the value for its placeholder, in the same scale and form. BindParam has no
// column and goes by the variant's own type.
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kJulianMsZero = 208657598400000;  // 1899-12-30 00:00, Julian day 2415018.5
// The whole amounts that fit the currency range once scaled by 10000.
constexpr std::int64_t kMaxCurrencyUnits = INT64_MAX / 10000;

// --- reading: one cell, by its column's kind ---

// A cell's bytes: a blob's as they are, any other cell's as SQLite's text of it. `storage` is the
// class SQLite gave the cell, asked before anything read it.
std::string_view CellBytes(sqlite3_stmt* stmt, int i, int storage) {
    // The pointer is fetched before the length, because sqlite3_column_bytes then counts the
    // representation just made: for the number 3.5, the three bytes of its text.
    const void* p =
        storage == SQLITE_BLOB ? sqlite3_column_blob(stmt, i) : sqlite3_column_text(stmt, i);
    const auto n = static_cast<size_t>(sqlite3_column_bytes(stmt, i));
    // SQLite gives a null pointer for an empty blob, which becomes an empty view. The view borrows
    // SQLite's buffer, so it must be used or copied before the statement steps or is reset.
    return p ? std::string_view(static_cast<const char*>(p), n) : std::string_view();
}

bool IsNumber(int storage) {
    return storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
}

// Gives nullopt when the cell holds no whole number within the range. Text and blobs are refused
// even when they spell a number, so a text "12" in an Integer column ends up kept as text by
// ReadCell.
std::optional<std::int64_t> WholeCell(sqlite3_stmt* stmt, int i, int storage,
                                      base::WholeRange range) {
    std::optional<std::int64_t> v;
    switch (storage) {
        case SQLITE_INTEGER:
            v = sqlite3_column_int64(stmt, i);
            break;
        case SQLITE_FLOAT:
            v = base::WholeOfDouble(sqlite3_column_double(stmt, i));
            break;
        default:
            return std::nullopt;
    }
    return v && range.Holds(*v) ? v : std::nullopt;
}

std::optional<std::int64_t> CurrencyCell(sqlite3_stmt* stmt, int i, int storage) {
    switch (storage) {
        case SQLITE_INTEGER: {
            const std::int64_t units = sqlite3_column_int64(stmt, i);
            // Tested before multiplying, since a signed overflow is undefined: 922337203685477
            // units still fit, one more would not.
            if (units < -kMaxCurrencyUnits || units > kMaxCurrencyUnits) {
                return std::nullopt;
            }
            return units * 10000;
        }
        case SQLITE_FLOAT:
            if (auto c = base::CurrencyOfDouble(sqlite3_column_double(stmt, i))) {
                return c->scaled;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// A Julian day (SQLite's number for a date) as a serial date, taken to the millisecond as
// SQLite's date functions take it, so that julianday() of the value read and of the file's agree.
std::optional<double> SerialFromJulian(double jd) {
    // Written as a negated range so that a NaN, which fails both comparisons, is turned away too
    // before the cast to an integer below.
    if (!(jd >= 0 && jd < 5373484.5)) {
        return std::nullopt;  // SQLite's own range of Julian days
    }
    const auto ms = static_cast<std::int64_t>(jd * 86400000.0 + 0.5) - kJulianMsZero;
    // Rounds the day down, not toward zero, so that the time of day left over is never negative.
    // Julian day 2415018.25 gives ms = -21600000, hence day -1 and a rest of 64800000 ms: 18:00 on
    // 1899-12-29.
    const std::int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    return base::PartsToDateTime(
        {std::chrono::year_month_day{base::kDayZero + std::chrono::days{day}},
         std::chrono::milliseconds{ms - day * kMsPerDay}});
}

std::optional<double> DateTimeCell(sqlite3_stmt* stmt, int i, int storage) {
    if (storage == SQLITE_TEXT) {
        return base::TextToDateTime(CellBytes(stmt, i, storage));
    }
    if (IsNumber(storage)) {
        return SerialFromJulian(sqlite3_column_double(stmt, i));
    }
    return std::nullopt;
}

// Stores the cell in the column's kind; false when the kind cannot hold it.
bool ReadTyped(sqlite3_stmt* stmt, int i, int storage, RowStore& store, size_t row, size_t col) {
    // At most one of the two is filled by the switch; if both stay empty the cell does not fit and
    // nothing has been stored. Text and Memo return at once, as any cell has bytes to give.
    std::optional<std::int64_t> whole;
    std::optional<double> real;
    switch (store.Type(col)) {
        case ColumnType::Text:
        case ColumnType::Memo:
            store.SetText(row, col, CellBytes(stmt, i, storage));
            return true;
        case ColumnType::SmallInt:
            whole = WholeCell(stmt, i, storage, base::kSmallintRange);
            break;
        case ColumnType::Integer:
            whole = WholeCell(stmt, i, storage, base::kIntegerRange);
            break;
        case ColumnType::Boolean:
            if (IsNumber(storage)) {
                // Read as a double so that a fraction such as 0.5 counts as true instead of being
                // cut to 0.
                whole = sqlite3_column_double(stmt, i) != 0 ? 1 : 0;
            }
            break;
        case ColumnType::Currency:
            whole = CurrencyCell(stmt, i, storage);
            break;
        case ColumnType::Double:
            // An infinity in the file fails here and so is kept as text by ReadCell.
            if (IsNumber(storage) && std::isfinite(sqlite3_column_double(stmt, i))) {
                real = sqlite3_column_double(stmt, i);
            }
            break;
        case ColumnType::DateTime:
            real = DateTimeCell(stmt, i, storage);
            break;
    }
    if (whole) {
        store.SetInt(row, col, *whole);
    } else if (real) {
        store.SetReal(row, col, *real);
    }
    return whole || real;
}

// --- writing ---

[[noreturn]] void BadValue(const Column& column, const std::string& why) {
    throw base::EProviderError("Invalid value for field '" + column.name + "': " + why);
}

// Booleans, dates, currency amounts and texts give nullopt, so WholeOf refuses them for a
// whole-number column even when their value is whole.
std::optional<std::int64_t> AsWhole(const base::Variant& v) {
    switch (v.Type()) {
        case base::VarType::Smallint:
            return v.Smallint();
        case base::VarType::Integer:
            return v.Integer();
        case base::VarType::Double:
            return base::WholeOfDouble(v.Double());
        default:
            return std::nullopt;
    }
}

// Int, Real and Text each set the kind together with the one member that BindStored reads for that
// kind.
StoredValue Int(std::int64_t i) {
    StoredValue s;
    s.kind = StoredValue::Kind::Int;
    s.i = i;
    return s;
}
StoredValue Real(double r) {
    StoredValue s;
    s.kind = StoredValue::Kind::Real;
    s.r = r;
    return s;
}
StoredValue Text(std::string t) {
    StoredValue s;
    s.kind = StoredValue::Kind::Text;
    s.t = std::move(t);
    return s;
}

// The amount in units as the reader takes it back: nullopt when a fractional amount is too large
// for a REAL to hold its four decimals exactly (a REAL that comes out whole would even be kept as
// an INTEGER by the column's numeric affinity).
std::optional<StoredValue> CurrencyStored(base::Currency c) {
    // A whole amount goes out as an INTEGER and so never passes through a double: 120000 scaled is
    // stored as 12.
    if (c.scaled % 10000 == 0) {
        return Int(c.scaled / 10000);
    }
    const double units = base::CurrencyToDouble(c);
    // The first test catches a fraction lost altogether in the double, the second one that comes
    // back changed. For 922337203685477.5807 the nearest double ends in .625, so the amount is
    // refused; 12.5 returns unchanged and is stored.
    if (std::trunc(units) == units || base::CurrencyOfDouble(units) != c) {
        return std::nullopt;
    }
    return Real(units);
}

// Whole numbers are scaled in integer arithmetic; a Double reaches CurrencyOfDouble only when
// AsWhole finds no whole number in it. A whole number beyond the limit leaves the amount empty and
// so gets the range message, not the one about the type.
StoredValue CurrencyOf(const Column& column, const base::Variant& value) {
    std::optional<base::Currency> amount;
    if (value.Type() == base::VarType::Currency) {
        amount = value.CurrencyValue();
    } else if (auto whole = AsWhole(value)) {
        if (*whole >= -kMaxCurrencyUnits && *whole <= kMaxCurrencyUnits) {
            amount = base::Currency{*whole * 10000};
        }
    } else if (value.Type() == base::VarType::Double) {
        amount = base::CurrencyOfDouble(value.Double());
    } else {
        BadValue(column, "an amount of money is expected");
    }
    if (!amount) {
        BadValue(column, "the amount is out of the range " +
                             base::CurrencyToText(base::kCurrencyMin) + " to " +
                             base::CurrencyToText(base::kCurrencyMax));
    }
    auto stored = CurrencyStored(*amount);
    if (!stored) {
        BadValue(column, base::CurrencyToText(*amount) +
                             " has more digits than can be stored exactly; an amount of "
                             "this size is stored in whole units");
    }
    return *stored;
}

// Gives nullopt instead of throwing, because the callers word the error differently: DateOf names
// the column, BindParam the parameter's index.
std::optional<StoredValue> DateStored(double days) {
    auto text = base::DateTimeToText(days, base::DateTimeStyle::Stored);
    return text ? std::optional<StoredValue>(Text(std::move(*text))) : std::nullopt;
}

// The kind is checked before the range, so that a fraction or a text is reported as not whole and
// only a real whole number as out of range.
StoredValue WholeOf(const Column& column, const base::Variant& value, base::WholeRange range) {
    auto whole = AsWhole(value);
    if (!whole) {
        BadValue(column, "a whole number is expected");
    }
    if (!range.Holds(*whole)) {
        BadValue(column, std::to_string(*whole) + " is out of the range " +
                             std::to_string(range.min) + " to " + std::to_string(range.max));
    }
    return Int(*whole);
}

StoredValue DoubleOf(const Column& column, const base::Variant& value) {
    double v = 0;
    switch (value.Type()) {
        case base::VarType::Smallint:
        case base::VarType::Integer:
        case base::VarType::Double:
        case base::VarType::Currency:
            v = value.AsDouble();
            break;
        default:
            BadValue(column, "a number is expected");
    }
    // SQLite binds a NaN as NULL, so without this test the field would be emptied with no error.
    if (!std::isfinite(v)) {
        BadValue(column, "a finite number is expected");
    }
    return Real(v);
}

// A Double is taken as a serial date, in days; a Smallint or Integer is refused.
StoredValue DateOf(const Column& column, const base::Variant& value) {
    double days = 0;
    if (value.Type() == base::VarType::Date) {
        days = value.Date().days;
    } else if (value.Type() == base::VarType::Double) {
        days = value.Double();
    } else {
        BadValue(column, "a date is expected");
    }
    auto stored = DateStored(days);
    if (!stored) {
        BadValue(column, "the date is out of the range 0001-01-01 to 9999-12-31");
    }
    return *stored;
}

// Any whole number but 0 is stored as 1, so 5 becomes 1. A Double is refused here, although
// ReadTyped accepts a REAL cell as a boolean.
StoredValue BooleanOf(const Column& column, const base::Variant& value) {
    switch (value.Type()) {
        case base::VarType::Boolean:
            return Int(value.Boolean() ? 1 : 0);
        case base::VarType::Smallint:
        case base::VarType::Integer:
            return Int(value.AsInteger() != 0 ? 1 : 0);
        default:
            BadValue(column, "true or false is expected");
    }
}

// A value of a column of another kind that holds what its kind cannot (cell_codec.h).
bool IsForeign(const Column& column, const base::Variant& value) {
    // Such a text comes from ReadCell's fallback. ToStored rejects it for these kinds, so the
    // identity functions must ask here first.
    return value.Type() == base::VarType::String && column.type != ColumnType::Text &&
           column.type != ColumnType::Memo;
}

}  // namespace

// Returns SQLite's result code for the caller to check. The index counts from 1, as SQLite numbers
// its placeholders.
int BindStored(sqlite3_stmt* stmt, int index, const StoredValue& v) {
    switch (v.kind) {
        case StoredValue::Kind::Null:
            return sqlite3_bind_null(stmt, index);
        case StoredValue::Kind::Int:
            return sqlite3_bind_int64(stmt, index, v.i);
        case StoredValue::Kind::Real:
            return sqlite3_bind_double(stmt, index, v.r);
        case StoredValue::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the StoredValue may be gone
            // before the statement runs.
            return sqlite3_bind_text(stmt, index, v.t.data(), static_cast<int>(v.t.size()),
                                     SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

// Null and Empty are accepted for every kind of column, before any check of type. Otherwise the
// value must suit the column: nothing is converted from text, so "12" for an Integer column
// throws.
StoredValue ToStored(const Column& column, const base::Variant& value) {
    if (value.IsNull() || value.IsEmpty()) {
        return StoredValue{};
    }
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (value.Type() != base::VarType::String) {
                BadValue(column, "a text is expected");
            }
            return Text(value.String());
        case ColumnType::SmallInt:
            return WholeOf(column, value, base::kSmallintRange);
        case ColumnType::Integer:
            return WholeOf(column, value, base::kIntegerRange);
        case ColumnType::Double:
            return DoubleOf(column, value);
        case ColumnType::Currency:
            return CurrencyOf(column, value);
        case ColumnType::DateTime:
            return DateOf(column, value);
        case ColumnType::Boolean:
            return BooleanOf(column, value);
    }
    BadValue(column, "unknown column kind");
}

// The value for the placeholder in IdentityTerm's expression for the same column and original;
// both ask IsForeign, so they agree on when to compare as text.
StoredValue IdentityValue(const Column& column, const base::Variant& original) {
    if (original.IsNull() || original.IsEmpty()) {
        return StoredValue{};
    }
    if (IsForeign(column, original)) {
        return Text(original.String());
    }
    switch (column.type) {
        case ColumnType::Currency:
            if (original.Type() == base::VarType::Currency) {
                // Scaled, unlike the units ToStored writes, because the term multiplies the column
                // by 10000: 12.5 is bound as 125000. This also lets through amounts that
                // CurrencyStored would refuse.
                return Int(original.CurrencyValue().scaled);
            }
            break;
        case ColumnType::Boolean:
            if (original.Type() == base::VarType::Boolean) {
                return Int(original.Boolean() ? 1 : 0);
            }
            break;
        default:
            break;
    }
    return ToStored(column, original);
}

// Each form holds exactly one placeholder and compares with IS, so that a null original matches a
// null cell, where = would match nothing. The column's name is inserted as given and must already
// be quoted.
std::string IdentityTerm(const Column& column, const base::Variant& original,
                         const std::string& quotedColumn) {
    if (IsForeign(column, original)) {
        return "CAST(" + quotedColumn + " AS TEXT) IS ? COLLATE BINARY";
    }
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            // The explicit collation overrides the column's own: under NOCASE, "abc" would also
            // match a record holding "ABC".
            return "CAST(" + quotedColumn + " AS TEXT) IS ? COLLATE BINARY";
        case ColumnType::Currency:
            // A whole amount is scaled exactly: through a REAL its last digits would be lost.
            return "(CASE typeof(" + quotedColumn + ") WHEN 'integer' THEN " + quotedColumn +
                   " * 10000 ELSE CAST(round(" + quotedColumn + " * 10000) AS INTEGER) END) IS ?";
        case ColumnType::DateTime:
            // Compares moments, not spellings: a cell holding the number 2415018.5 matches the
            // stored text of 1899-12-30 00:00.
            return "julianday(" + quotedColumn + ") IS julianday(?)";
        case ColumnType::Boolean:
            // Reduces the cell to 0 or 1 as ReadTyped does, so a cell holding 5, read as true,
            // still matches the bound 1.
            return "(" + quotedColumn + " <> 0) IS ?";
        default:
            return quotedColumn + " IS ?";
    }
}

void BindParam(sqlite3_stmt* stmt, int index, const Param& param) {
    const base::Variant& v = param.value;
    // Null and Empty keep this default value. The optional is there for the currency and date
    // conversions, which may fail; both cases deal with that before the value is bound.
    std::optional<StoredValue> s = StoredValue{};
    switch (v.Type()) {
        case base::VarType::Empty:
        case base::VarType::Null:
            break;
        case base::VarType::Smallint:
            s = Int(v.Smallint());
            break;
        case base::VarType::Integer:
            s = Int(v.Integer());
            break;
        case base::VarType::Double:
            s = Real(v.Double());
            break;
        case base::VarType::Currency:
            // An amount a REAL cannot hold exactly is compared as its nearest REAL.
            s = CurrencyStored(v.CurrencyValue());
            if (!s) {
                s = Real(base::CurrencyToDouble(v.CurrencyValue()));
            }
            break;
        case base::VarType::Date:
            s = DateStored(v.Date().days);
            if (!s) {
                throw base::EProviderError("Parameter " + std::to_string(index) +
                                           " holds a date that is out of range");
            }
            break;
        case base::VarType::Boolean:
            s = Int(v.Boolean() ? 1 : 0);
            break;
        case base::VarType::String:
            s = Text(v.String());
            break;
        case base::VarType::Dispatch:
        case base::VarType::Array:
            throw base::EProviderError("Parameter " + std::to_string(index) +
                                       " holds a value that cannot be passed to a statement");
    }
    if (BindStored(stmt, index, *s) != SQLITE_OK) {
        throw base::EProviderError("Parameter " + std::to_string(index) + " could not be passed: " +
                                   sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
}

void ReadCell(sqlite3_stmt* stmt, int i, RowStore& store, size_t row, size_t col,
              const std::string& /*field*/, const std::string& /*table*/) {
    // Asked first, because SQLite leaves the reported type undefined once a cell has been
    // converted.
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL) {
        return;  // a new row's cells are null already
    }
    if (!ReadTyped(stmt, i, storage, store, row, col)) {
        // Keeps what the column's kind cannot hold as a String: 3.5 in an Integer column becomes
        // "3.5". IsForeign recognises it later by that type, and the record is then matched by its
        // text.
        store.Set(row, col, base::Variant(std::string(CellBytes(stmt, i, storage))));
    }
}

}  // namespace provider
