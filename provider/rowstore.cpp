// RowStore: the rows of a result, column by column (design in rowstore.h).
//
// Each column keeps one vector of nulls and exactly one vector of values, chosen by its kind:
//
//   kind                 values in   form
//   SmallInt, Boolean    smalls      16 bits: the number; Boolean 0 or 1
//   Integer              longs       32 bits
//   Currency             ints        64 bits: the amount times 10000
//   Double, DateTime     reals       the number; DateTime in days
//   Text, Memo           texts       offset << 24 | length of the bytes in arena_;
//                                    length kLongLength: offset indexes longTexts
//
// so a cell costs its value's width plus one byte, and no cell owns a heap block. A null cell
// keeps a zero value. Replacing a text appends the new bytes; the old ones stay unused in the
// arena (results are read far more often than edited).
#include "provider/rowstore.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "base/exceptions.h"

namespace provider {

namespace {

constexpr std::uint64_t kLengthBits = 24;
constexpr std::uint64_t kLongLength = (std::uint64_t{1} << kLengthBits) - 1;
constexpr std::uint64_t kMaxOffset = (std::uint64_t{1} << (64 - kLengthBits)) - 1;

enum class Storage { Small, Long, Wide, Real, Text };

Storage StorageOf(ColumnType t) {
    switch (t) {
        case ColumnType::SmallInt:
        case ColumnType::Boolean:
            return Storage::Small;
        case ColumnType::Integer:
            return Storage::Long;
        case ColumnType::Currency:
            return Storage::Wide;
        case ColumnType::Double:
        case ColumnType::DateTime:
            return Storage::Real;
        case ColumnType::Text:
        case ColumnType::Memo:
            return Storage::Text;
    }
    return Storage::Text;
}

bool IsWhole(ColumnType t) {
    Storage s = StorageOf(t);
    return s == Storage::Small || s == Storage::Long || s == Storage::Wide;
}

[[noreturn]] void WrongKind(const char* what, ColumnType t) {
    throw std::logic_error(std::string("RowStore::") + what + " on a column of kind " +
                           ColumnTypeName(t));
}

[[noreturn]] void NotConvertible() {
    throw base::EVariantError(base::msg::kInvalidVariantConversion);
}

// A floating point number as SQLite writes it as text: 15 significant digits, and always a
// decimal point, so that a computed column reads the same whichever way it was filled.
std::string FormatReal(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    if (s.find_first_of(".ein") != std::string::npos) {
        auto e = s.find('e');
        if (e != std::string::npos && s.find('.') == std::string::npos) {
            s.insert(e, ".0");
        }
        return s;
    }
    return s + ".0";
}

std::int64_t RoundToWhole(double v) {
    return static_cast<std::int64_t>(std::nearbyint(v));
}

std::int64_t ScaleCurrency(double units) {
    double scaled = std::round(units * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18)) {
        NotConvertible();
    }
    return static_cast<std::int64_t>(scaled);
}

}  // namespace

RowStore::RowStore(const std::vector<ColumnType>& types) {
    columns_.reserve(types.size());
    for (ColumnType t : types) {
        ColumnData c;
        c.type = t;
        columns_.push_back(std::move(c));
    }
}

void RowStore::AppendZero(ColumnData& c) {
    switch (StorageOf(c.type)) {
        case Storage::Small:
            c.smalls.push_back(0);
            break;
        case Storage::Long:
            c.longs.push_back(0);
            break;
        case Storage::Wide:
            c.ints.push_back(0);
            break;
        case Storage::Real:
            c.reals.push_back(0);
            break;
        case Storage::Text:
            c.texts.push_back(0);
            break;
    }
}

void RowStore::ReserveValues(ColumnData& c, size_t rows) {
    switch (StorageOf(c.type)) {
        case Storage::Small:
            c.smalls.reserve(rows);
            break;
        case Storage::Long:
            c.longs.reserve(rows);
            break;
        case Storage::Wide:
            c.ints.reserve(rows);
            break;
        case Storage::Real:
            c.reals.reserve(rows);
            break;
        case Storage::Text:
            c.texts.reserve(rows);
            break;
    }
}

std::int64_t RowStore::WholeAt(const ColumnData& c, size_t row) {
    switch (StorageOf(c.type)) {
        case Storage::Small:
            return c.smalls[row];
        case Storage::Long:
            return c.longs[row];
        case Storage::Wide:
            return c.ints[row];
        default:
            throw std::logic_error("RowStore: not a whole-number column");
    }
}

void RowStore::SetWholeAt(ColumnData& c, size_t row, std::int64_t v) {
    switch (StorageOf(c.type)) {
        case Storage::Small:
            assert(v >= INT16_MIN && v <= INT16_MAX);
            c.smalls[row] = static_cast<std::int16_t>(v);
            break;
        case Storage::Long:
            assert(v >= INT32_MIN && v <= INT32_MAX);
            c.longs[row] = static_cast<std::int32_t>(v);
            break;
        case Storage::Wide:
            c.ints[row] = v;
            break;
        default:
            throw std::logic_error("RowStore: not a whole-number column");
    }
}

void RowStore::ClearValues(ColumnData& c) {
    std::vector<std::int16_t>().swap(c.smalls);
    std::vector<std::int32_t>().swap(c.longs);
    std::vector<std::int64_t>().swap(c.ints);
    std::vector<double>().swap(c.reals);
    std::vector<std::uint64_t>().swap(c.texts);
    std::vector<std::string>().swap(c.longTexts);
}

void RowStore::Reserve(size_t rows) {
    rowids_.reserve(rows);
    for (ColumnData& c : columns_) {
        c.nulls.reserve(rows);
        ReserveValues(c, rows);
    }
}

void RowStore::ShrinkToFit() {
    rowids_.shrink_to_fit();
    arena_.shrink_to_fit();
    for (ColumnData& c : columns_) {
        c.nulls.shrink_to_fit();
        c.smalls.shrink_to_fit();
        c.longs.shrink_to_fit();
        c.ints.shrink_to_fit();
        c.reals.shrink_to_fit();
        c.texts.shrink_to_fit();
    }
}

size_t RowStore::AppendRow(std::int64_t rowid) {
    size_t row = rowids_.size();
    rowids_.push_back(rowid);
    for (ColumnData& c : columns_) {
        c.nulls.push_back(1);
        AppendZero(c);
    }
    return row;
}

RowStore::ColumnData& RowStore::Checked([[maybe_unused]] size_t row, size_t col) {
    assert(col < columns_.size());
    assert(row < rowids_.size());
    return columns_[col];
}

std::string_view RowStore::TextAt(const ColumnData& c, size_t row) const {
    std::uint64_t packed = c.texts[row];
    std::uint64_t length = packed & kLongLength;
    std::uint64_t offset = packed >> kLengthBits;
    if (length == kLongLength) {
        return c.longTexts[offset];
    }
    return std::string_view(arena_).substr(offset, length);
}

void RowStore::StoreText(ColumnData& c, size_t row, std::string_view v) {
    if (v.size() >= kLongLength) {
        c.texts[row] = static_cast<std::uint64_t>(c.longTexts.size()) << kLengthBits | kLongLength;
        c.longTexts.emplace_back(v);
        return;
    }
    std::uint64_t offset = arena_.size();
    if (offset > kMaxOffset) {
        throw std::length_error("RowStore: more text than the store can address");
    }
    arena_.append(v);
    c.texts[row] = offset << kLengthBits | v.size();
}

base::Variant RowStore::Get(size_t row, size_t col) const {
    assert(col < columns_.size());
    assert(row < rowids_.size());
    const ColumnData& c = columns_[col];
    if (c.nulls[row] != 0) {
        return base::Variant::Null();
    }
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return base::Variant(std::string(TextAt(c, row)));
        case ColumnType::SmallInt:
            return base::Variant(c.smalls[row]);
        case ColumnType::Integer:
            return base::Variant(c.longs[row]);
        case ColumnType::Boolean:
            return base::Variant(c.smalls[row] != 0);
        case ColumnType::Currency:
            return base::Variant(base::Currency{c.ints[row]});
        case ColumnType::Double:
            return base::Variant(c.reals[row]);
        case ColumnType::DateTime:
            return base::Variant(base::DateTime{c.reals[row]});
    }
    return base::Variant::Null();
}

void RowStore::Set(size_t row, size_t col, const base::Variant& value) {
    ColumnData& c = Checked(row, col);
    using base::VarType;
    VarType vt = value.Type();
    if (vt == VarType::Null || vt == VarType::Empty) {
        c.nulls[row] = 1;
        switch (StorageOf(c.type)) {
            case Storage::Real:
                c.reals[row] = 0;
                break;
            case Storage::Text:
                c.texts[row] = 0;
                break;
            default:
                SetWholeAt(c, row, 0);
        }
        return;
    }
    bool whole = vt == VarType::Smallint || vt == VarType::Integer;
    auto wholeValue = [&]() -> std::int64_t {
        return vt == VarType::Smallint ? value.Smallint() : value.Integer();
    };
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (vt != VarType::String) {
                NotConvertible();
            }
            SetText(row, col, value.String());
            return;
        case ColumnType::SmallInt:
        case ColumnType::Integer: {
            std::int64_t v = 0;
            if (whole) {
                v = wholeValue();
            } else if (vt == VarType::Double && std::isfinite(value.Double()) &&
                       std::fabs(value.Double()) < 9.2e18) {
                v = RoundToWhole(value.Double());
            } else {
                NotConvertible();
            }
            std::int64_t lo = c.type == ColumnType::SmallInt ? INT16_MIN : INT32_MIN;
            std::int64_t hi = c.type == ColumnType::SmallInt ? INT16_MAX : INT32_MAX;
            if (v < lo || v > hi) {
                NotConvertible();
            }
            SetInt(row, col, v);
            return;
        }
        case ColumnType::Boolean:
            if (vt != VarType::Boolean) {
                NotConvertible();
            }
            SetInt(row, col, value.Boolean() ? 1 : 0);
            return;
        case ColumnType::Currency:
            if (vt == VarType::Currency) {
                SetInt(row, col, value.CurrencyValue().scaled);
            } else if (whole) {
                SetInt(row, col, wholeValue() * 10000);
            } else if (vt == VarType::Double) {
                SetReal(row, col, value.Double());
            } else {
                NotConvertible();
            }
            return;
        case ColumnType::Double:
            if (whole) {
                SetReal(row, col, static_cast<double>(wholeValue()));
            } else if (vt == VarType::Double) {
                SetReal(row, col, value.Double());
            } else {
                NotConvertible();
            }
            return;
        case ColumnType::DateTime:
            if (vt == VarType::Date) {
                SetReal(row, col, value.Date().days);
            } else if (vt == VarType::Double) {
                SetReal(row, col, value.Double());
            } else {
                NotConvertible();
            }
            return;
    }
}

void RowStore::SetInt(size_t row, size_t col, std::int64_t v) {
    ColumnData& c = Checked(row, col);
    if (IsWhole(c.type)) {
        SetWholeAt(c, row, c.type == ColumnType::Boolean ? (v != 0 ? 1 : 0) : v);
    } else if (c.type == ColumnType::Double) {
        c.reals[row] = static_cast<double>(v);
    } else {
        WrongKind("SetInt", c.type);
    }
    c.nulls[row] = 0;
}

void RowStore::SetReal(size_t row, size_t col, double v) {
    ColumnData& c = Checked(row, col);
    switch (c.type) {
        case ColumnType::Double:
        case ColumnType::DateTime:
            c.reals[row] = v;
            break;
        case ColumnType::SmallInt:
        case ColumnType::Integer:
            SetWholeAt(c, row, RoundToWhole(v));
            break;
        case ColumnType::Currency:
            c.ints[row] = ScaleCurrency(v);
            break;
        default:
            WrongKind("SetReal", c.type);
    }
    c.nulls[row] = 0;
}

void RowStore::SetText(size_t row, size_t col, std::string_view v) {
    ColumnData& c = Checked(row, col);
    if (StorageOf(c.type) != Storage::Text) {
        WrongKind("SetText", c.type);
    }
    StoreText(c, row, v);
    c.nulls[row] = 0;
}

void RowStore::ConvertColumn(size_t col, ColumnType to) {
    assert(col < columns_.size());
    ColumnData& c = columns_[col];
    const ColumnType from = c.type;
    const Storage fromStorage = StorageOf(from);
    const Storage toStorage = StorageOf(to);
    if (from == to || (fromStorage == Storage::Text && toStorage == Storage::Text)) {
        c.type = to;
        return;
    }
    const size_t n = rowids_.size();
    auto number = [&](size_t r) {
        if (fromStorage == Storage::Real) {
            return c.reals[r];
        }
        double v = static_cast<double>(WholeAt(c, r));
        return from == ColumnType::Currency ? v / 10000.0 : v;
    };
    if (to == ColumnType::Double && fromStorage != Storage::Text) {
        std::vector<double> reals(n);
        for (size_t r = 0; r < n; ++r) {
            reals[r] = number(r);
        }
        ClearValues(c);
        c.reals = std::move(reals);
        c.type = to;
        return;
    }
    if (toStorage == Storage::Text && (IsWhole(from) || from == ColumnType::Double)) {
        std::vector<std::string> texts(n);
        for (size_t r = 0; r < n; ++r) {
            if (c.nulls[r] == 0) {
                texts[r] = IsWhole(from) && from != ColumnType::Currency
                               ? std::to_string(WholeAt(c, r))
                               : FormatReal(number(r));
            }
        }
        ClearValues(c);
        c.type = to;
        c.texts.assign(n, 0);
        for (size_t r = 0; r < n; ++r) {
            if (c.nulls[r] == 0) {
                StoreText(c, r, texts[r]);
            }
        }
        return;
    }
    throw std::logic_error(std::string("RowStore::ConvertColumn from ") + ColumnTypeName(from) +
                           " to " + ColumnTypeName(to));
}

size_t RowStore::MemoryBytes() const {
    size_t bytes = sizeof(*this) + rowids_.capacity() * sizeof(std::int64_t) + arena_.capacity();
    for (const ColumnData& c : columns_) {
        bytes +=
            sizeof(ColumnData) + c.nulls.capacity() + c.smalls.capacity() * sizeof(std::int16_t) +
            c.longs.capacity() * sizeof(std::int32_t) + c.ints.capacity() * sizeof(std::int64_t) +
            c.reals.capacity() * sizeof(double) + c.texts.capacity() * sizeof(std::uint64_t);
        for (const std::string& s : c.longTexts) {
            bytes += sizeof(std::string) + s.capacity();
        }
    }
    return bytes;
}

}  // namespace provider
