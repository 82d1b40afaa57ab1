// Column values between SQLite and the provider's kinds (table in cell_codec.h).
#include "provider/cell_codec.h"

#include <cmath>
#include <cstdio>

#include "base/exceptions.h"
#include "provider/provider.h"

namespace provider {

namespace {

constexpr std::int64_t kDayZero = -25569;     // 1899-12-30 in days since 1970-01-01
constexpr double kJulianDayZero = 2415018.5;  // 1899-12-30 00:00 as a Julian day
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kMaxCurrencyUnits = 922337203685477;  // INT64_MAX / 10000

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A serial date from a whole day index (days since 1899-12-30) and milliseconds into the day.
double Serial(std::int64_t day, std::int64_t ms) {
    double frac = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

double SerialFromJulian(double jd) {
    double linear = jd - kJulianDayZero;
    double day = std::floor(linear);
    std::int64_t ms = std::llround((linear - day) * static_cast<double>(kMsPerDay));
    return Serial(static_cast<std::int64_t>(day), ms);
}

std::string TextOf(sqlite3_stmt* stmt, int i) {
    if (sqlite3_column_type(stmt, i) == SQLITE_BLOB) {
        return "a binary value";
    }
    const unsigned char* t = sqlite3_column_text(stmt, i);
    std::string s = t ? std::string(reinterpret_cast<const char*>(t),
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                      : std::string();
    if (s.size() > 40) {
        s = s.substr(0, 40) + "...";
    }
    return "'" + s + "'";
}

[[noreturn]] void BadCell(sqlite3_stmt* stmt, int i, ColumnType type, const std::string& field,
                          const std::string& table) {
    std::string where = "The field '" + field + "'";
    if (!table.empty()) {
        where += " of '" + table + "'";
    }
    throw base::EProviderError(where + " holds " + TextOf(stmt, i) + ", which is not a valid " +
                               ColumnTypeName(type) + " value");
}

[[noreturn]] void BadValue(const Column& column, const std::string& why) {
    throw base::EProviderError("Invalid value for field '" + column.name + "': " + why);
}

bool AsWhole(const base::Variant& v, std::int64_t& out) {
    switch (v.Type()) {
        case base::VarType::Smallint:
            out = v.Smallint();
            return true;
        case base::VarType::Integer:
            out = v.Integer();
            return true;
        case base::VarType::Double:
            if (std::isfinite(v.Double()) && std::nearbyint(v.Double()) == v.Double() &&
                std::fabs(v.Double()) < 9.2e18) {
                out = static_cast<std::int64_t>(v.Double());
                return true;
            }
            return false;
        default:
            return false;
    }
}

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

StoredValue CurrencyStored(std::int64_t scaled) {
    if (scaled % 10000 == 0) {
        return Int(scaled / 10000);
    }
    return Real(static_cast<double>(scaled) / 10000.0);
}

StoredValue DateStored(double days, const Column* column) {
    if (!std::isfinite(days) || std::fabs(days) > 3000000.0) {
        if (column) {
            BadValue(*column, "the date is out of range");
        }
        throw base::EProviderError("A date parameter is out of range");
    }
    return Text(FormatDateTime(days));
}

}  // namespace

int BindStored(sqlite3_stmt* stmt, int index, const StoredValue& v) {
    switch (v.kind) {
        case StoredValue::Kind::Null:
            return sqlite3_bind_null(stmt, index);
        case StoredValue::Kind::Int:
            return sqlite3_bind_int64(stmt, index, v.i);
        case StoredValue::Kind::Real:
            return sqlite3_bind_double(stmt, index, v.r);
        case StoredValue::Kind::Text:
            return sqlite3_bind_text(stmt, index, v.t.data(), static_cast<int>(v.t.size()),
                                     SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

StoredValue ToStored(const Column& column, const base::Variant& value) {
    using base::VarType;
    VarType vt = value.Type();
    if (vt == VarType::Null || vt == VarType::Empty) {
        return StoredValue{};
    }
    std::int64_t whole = 0;
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (vt != VarType::String) {
                BadValue(column, "a text is expected");
            }
            return Text(value.String());
        case ColumnType::SmallInt:
        case ColumnType::Integer: {
            if (!AsWhole(value, whole)) {
                BadValue(column, "a whole number is expected");
            }
            bool small = column.type == ColumnType::SmallInt;
            std::int64_t lo = small ? INT16_MIN : INT32_MIN;
            std::int64_t hi = small ? INT16_MAX : INT32_MAX;
            if (whole < lo || whole > hi) {
                BadValue(column, std::to_string(whole) + " is out of the range " +
                                     std::to_string(lo) + " to " + std::to_string(hi));
            }
            return Int(whole);
        }
        case ColumnType::Double:
            if (AsWhole(value, whole) && vt != VarType::Double) {
                return Real(static_cast<double>(whole));
            }
            if (vt == VarType::Double) {
                return Real(value.Double());
            }
            if (vt == VarType::Currency) {
                return Real(static_cast<double>(value.CurrencyValue().scaled) / 10000.0);
            }
            BadValue(column, "a number is expected");
        case ColumnType::Currency:
            if (vt == VarType::Currency) {
                return CurrencyStored(value.CurrencyValue().scaled);
            }
            if (vt == VarType::Double && std::isfinite(value.Double()) &&
                std::fabs(value.Double()) < static_cast<double>(kMaxCurrencyUnits)) {
                return CurrencyStored(std::llround(value.Double() * 10000.0));
            }
            if (AsWhole(value, whole)) {
                return Int(whole);
            }
            BadValue(column, "an amount of money is expected");
        case ColumnType::DateTime:
            if (vt == VarType::Date) {
                return DateStored(value.Date().days, &column);
            }
            if (vt == VarType::Double) {
                return DateStored(value.Double(), &column);
            }
            BadValue(column, "a date is expected");
        case ColumnType::Boolean:
            if (vt == VarType::Boolean) {
                return Int(value.Boolean() ? 1 : 0);
            }
            if (vt == VarType::Smallint || vt == VarType::Integer) {
                return Int(value.AsInteger() != 0 ? 1 : 0);
            }
            BadValue(column, "true or false is expected");
    }
    BadValue(column, "unknown column kind");
}

StoredValue IdentityValue(const Column& column, const base::Variant& original) {
    if (original.IsNull() || original.IsEmpty()) {
        return StoredValue{};
    }
    switch (column.type) {
        case ColumnType::Currency:
            if (original.Type() == base::VarType::Currency) {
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

std::string IdentityTerm(const Column& column, const std::string& quotedColumn) {
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return "CAST(" + quotedColumn + " AS TEXT) IS ? COLLATE BINARY";
        case ColumnType::Currency:
            return "CAST(round(" + quotedColumn + " * 10000) AS INTEGER) IS ?";
        case ColumnType::DateTime:
            return "julianday(" + quotedColumn + ") IS julianday(?)";
        case ColumnType::Boolean:
            return "(" + quotedColumn + " <> 0) IS ?";
        default:
            return quotedColumn + " IS ?";
    }
}

void BindParam(sqlite3_stmt* stmt, int index, const Param& param) {
    const base::Variant& v = param.value;
    StoredValue s;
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
            s = CurrencyStored(v.CurrencyValue().scaled);
            break;
        case base::VarType::Date:
            s = DateStored(v.Date().days, nullptr);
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
    if (BindStored(stmt, index, s) != SQLITE_OK) {
        throw base::EProviderError("Parameter " + std::to_string(index) + " could not be passed: " +
                                   sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
}

void ReadCell(sqlite3_stmt* stmt, int i, RowStore& store, size_t row, size_t col,
              const std::string& field, const std::string& table) {
    int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL) {
        return;  // a new row's cells are null already
    }
    ColumnType type = store.Type(col);
    switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo: {
            const unsigned char* t =
                storage == SQLITE_BLOB
                    ? static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i))
                    : sqlite3_column_text(stmt, i);
            size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt, i));
            store.SetText(row, col, std::string_view(reinterpret_cast<const char*>(t), t ? n : 0));
            return;
        }
        case ColumnType::SmallInt:
        case ColumnType::Integer: {
            std::int64_t lo = type == ColumnType::SmallInt ? INT16_MIN : INT32_MIN;
            std::int64_t hi = type == ColumnType::SmallInt ? INT16_MAX : INT32_MAX;
            std::int64_t v = 0;
            if (storage == SQLITE_INTEGER) {
                v = sqlite3_column_int64(stmt, i);
            } else if (storage == SQLITE_FLOAT) {
                double r = sqlite3_column_double(stmt, i);
                if (!(std::nearbyint(r) == r && std::fabs(r) < 9.2e18)) {
                    BadCell(stmt, i, type, field, table);
                }
                v = static_cast<std::int64_t>(r);
            } else {
                BadCell(stmt, i, type, field, table);
            }
            if (v < lo || v > hi) {
                BadCell(stmt, i, type, field, table);
            }
            store.SetInt(row, col, v);
            return;
        }
        case ColumnType::Boolean:
            if (storage == SQLITE_INTEGER) {
                store.SetInt(row, col, sqlite3_column_int64(stmt, i) != 0 ? 1 : 0);
            } else if (storage == SQLITE_FLOAT) {
                store.SetInt(row, col, sqlite3_column_double(stmt, i) != 0 ? 1 : 0);
            } else {
                BadCell(stmt, i, type, field, table);
            }
            return;
        case ColumnType::Currency:
            if (storage == SQLITE_INTEGER) {
                std::int64_t v = sqlite3_column_int64(stmt, i);
                if (v > kMaxCurrencyUnits || v < -kMaxCurrencyUnits) {
                    BadCell(stmt, i, type, field, table);
                }
                store.SetInt(row, col, v * 10000);
            } else if (storage == SQLITE_FLOAT) {
                double r = sqlite3_column_double(stmt, i);
                if (!(std::fabs(r) < static_cast<double>(kMaxCurrencyUnits))) {
                    BadCell(stmt, i, type, field, table);
                }
                store.SetInt(row, col, std::llround(r * 10000.0));
            } else {
                BadCell(stmt, i, type, field, table);
            }
            return;
        case ColumnType::Double:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                store.SetReal(row, col, sqlite3_column_double(stmt, i));
            } else {
                BadCell(stmt, i, type, field, table);
            }
            return;
        case ColumnType::DateTime:
            if (storage == SQLITE_TEXT) {
                const unsigned char* t = sqlite3_column_text(stmt, i);
                auto days = ParseDateTime(
                    std::string_view(reinterpret_cast<const char*>(t),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
                if (!days) {
                    BadCell(stmt, i, type, field, table);
                }
                store.SetReal(row, col, *days);
            } else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                store.SetReal(row, col, SerialFromJulian(sqlite3_column_double(stmt, i)));
            } else {
                BadCell(stmt, i, type, field, table);
            }
            return;
    }
}

std::string FormatDateTime(double days) {
    double whole = std::trunc(days);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t ms = std::llround(std::fabs(days - whole) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += 1;
    }
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(day + kDayZero, y, m, d);
    int hh = static_cast<int>(ms / 3600000);
    int mi = static_cast<int>(ms / 60000 % 60);
    int ss = static_cast<int>(ms / 1000 % 60);
    int milli = static_cast<int>(ms % 1000);
    char buf[48];
    if (milli != 0) {
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d.%03d",
                      static_cast<long long>(y), m, d, hh, mi, ss, milli);
    } else {
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y),
                      m, d, hh, mi, ss);
    }
    return buf;
}

std::optional<double> ParseDateTime(std::string_view text) {
    size_t p = 0;
    auto digits = [&](size_t count, int& out) {
        if (p + count > text.size()) {
            return false;
        }
        out = 0;
        for (size_t k = 0; k < count; ++k) {
            char c = text[p + k];
            if (c < '0' || c > '9') {
                return false;
            }
            out = out * 10 + (c - '0');
        }
        p += count;
        return true;
    };
    auto expect = [&](char c) {
        if (p < text.size() && text[p] == c) {
            ++p;
            return true;
        }
        return false;
    };
    while (p < text.size() && text[p] == ' ') {
        ++p;
    }
    int y, mo, d;
    if (!digits(4, y) || !expect('-') || !digits(2, mo) || !expect('-') || !digits(2, d)) {
        return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, mo)) {
        return std::nullopt;
    }
    std::int64_t ms = 0;
    if (p < text.size() && (text[p] == ' ' || text[p] == 'T')) {
        size_t save = p++;
        int hh, mi, ss = 0;
        if (digits(2, hh) && expect(':') && digits(2, mi)) {
            if (expect(':')) {
                if (!digits(2, ss)) {
                    return std::nullopt;
                }
                if (expect('.')) {
                    double scale = 100;
                    double frac = 0;
                    bool any = false;
                    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
                        frac += (text[p] - '0') * scale;
                        scale /= 10;
                        ++p;
                        any = true;
                    }
                    if (!any) {
                        return std::nullopt;
                    }
                    ms = std::llround(frac);
                }
            }
            if (hh > 23 || mi > 59 || ss > 59) {
                return std::nullopt;
            }
            ms += (static_cast<std::int64_t>(hh) * 3600 + mi * 60 + ss) * 1000;
        } else {
            p = save;
        }
    }
    while (p < text.size() && text[p] == ' ') {
        ++p;
    }
    if (p != text.size()) {
        return std::nullopt;
    }
    std::int64_t day =
        DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kDayZero;
    if (ms >= kMsPerDay) {
        ms = kMsPerDay - 1;
    }
    return Serial(day, ms);
}

}  // namespace provider
