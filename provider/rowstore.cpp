// RowStore: the rows of a result, column by column (design in rowstore.h).
//
// Each column keeps one bit a row for null and exactly one array of values, chosen by its kind:
//
//   kind                 values in   form
//   SmallInt, Integer    wholes      the number
//   Currency             wholes      the amount times 10000
//   Boolean              wholes      0 or 1
//   Double, DateTime     reals       the number; DateTime in days
//   Text, Memo           bytes       the texts back to back in row order, located as below
//
// so no cell owns a heap block. A null cell keeps a zero value (a text: an empty span). A column
// of whole numbers starts one byte a value and widens to 2, 4 or 8 bytes the first time a value
// does not fit: its values are spread out in place, from the last down, so that widening a
// million cells never holds them twice. Scores from 0 to 100 thus cost one byte each.
//
// Where a row's text lies. Rows form blocks of kBlockRows; blockBases holds where each block's
// first row starts in `bytes`, starts[row] where the row starts counted from its block's base
// (16 bits), and a row's text runs up to where the next row's starts (the last row's: to the end
// of `bytes`), so no length is stored:
//
//   text of row r = bytes[start(r), start(r + 1)),  start(r) = blockBases[r / 32] + starts[r]
//
// This holds because only the last row's text is ever laid into `bytes` (the fill loop sets
// each row's cells before it appends the next row), and because a text is laid there only when
// the next row's start stays within 16 bits of the block's base, or the row closes its block.
// Any other text (a text replaced in an earlier row, or one too long for its block) is held
// aside, in a map by row, and the row is marked in `aside`, which exists only once one is: a
// result that was never edited pays nothing for it. An edited row's old bytes stay unused in
// `bytes` (results are read far more often than edited).
//
// Row ids: a table is read in row id order, and its row ids mostly go on by one, so they are kept
// as runs (the first row of a run and its row id; a run of kNoRowid for a statement's rows). Once
// the runs would cost more than a row id a row (a table with many gaps), they are spread out into
// one a row.
#include "provider/rowstore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <stdexcept>

#include "base/exceptions.h"

namespace provider {

namespace {

constexpr size_t kBlockShift = 5;
constexpr size_t kBlockRows = size_t{1} << kBlockShift;
constexpr size_t kMaxStart = UINT16_MAX;  // the furthest a row may start from its block's base

enum class Storage { Whole, Real, Text };

Storage StorageOf(ColumnType t) {
    switch (t) {
        case ColumnType::SmallInt:
        case ColumnType::Boolean:
        case ColumnType::Integer:
        case ColumnType::Currency:
            return Storage::Whole;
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
    return StorageOf(t) == Storage::Whole;
}

// The fewest bytes of the widths 1, 2, 4 and 8 that hold v.
unsigned WidthOf(std::int64_t v) {
    if (v >= INT8_MIN && v <= INT8_MAX) {
        return 1;
    }
    if (v >= INT16_MIN && v <= INT16_MAX) {
        return 2;
    }
    return v >= INT32_MIN && v <= INT32_MAX ? 4 : 8;
}

// Stores v, which fits `width`.
void StoreWhole(std::uint8_t* values, unsigned width, size_t i, std::int64_t v) {
    switch (width) {
        case 1: {
            const auto n = static_cast<std::int8_t>(v);
            std::memcpy(values + i, &n, 1);
            break;
        }
        case 2: {
            const auto n = static_cast<std::int16_t>(v);
            std::memcpy(values + 2 * i, &n, 2);
            break;
        }
        case 4: {
            const auto n = static_cast<std::int32_t>(v);
            std::memcpy(values + 4 * i, &n, 4);
            break;
        }
        default:
            std::memcpy(values + 8 * i, &v, 8);
    }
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

// What Set stores of a value that is not null, by the column's kind; a value of any other kind
// cannot be stored there.

bool IsWholeVariant(base::VarType vt) {
    return vt == base::VarType::Smallint || vt == base::VarType::Integer;
}

std::int64_t WholeVariant(const base::Variant& value) {
    return value.Type() == base::VarType::Smallint ? value.Smallint() : value.Integer();
}

std::string_view TextOf(const base::Variant& value) {
    if (value.Type() != base::VarType::String) {
        NotConvertible();
    }
    return value.String();
}

// SmallInt and Integer: a whole number, or a floating point one rounded to the nearest, within
// the column's range.
std::int64_t WholeOf(const base::Variant& value, ColumnType type) {
    const base::VarType vt = value.Type();
    std::int64_t v = 0;
    if (IsWholeVariant(vt)) {
        v = WholeVariant(value);
    } else if (vt == base::VarType::Double && std::isfinite(value.Double()) &&
               std::fabs(value.Double()) < 9.2e18) {
        v = RoundToWhole(value.Double());
    } else {
        NotConvertible();
    }
    const std::int64_t lo = type == ColumnType::SmallInt ? INT16_MIN : INT32_MIN;
    const std::int64_t hi = type == ColumnType::SmallInt ? INT16_MAX : INT32_MAX;
    if (v < lo || v > hi) {
        NotConvertible();
    }
    return v;
}

bool BooleanOf(const base::Variant& value) {
    if (value.Type() != base::VarType::Boolean) {
        NotConvertible();
    }
    return value.Boolean();
}

// The amount times 10000, from a currency, a whole number of units or a floating point one.
std::int64_t ScaledCurrencyOf(const base::Variant& value) {
    const base::VarType vt = value.Type();
    if (vt == base::VarType::Currency) {
        return value.CurrencyValue().scaled;
    }
    if (IsWholeVariant(vt)) {
        return WholeVariant(value) * 10000;
    }
    if (vt == base::VarType::Double) {
        return ScaleCurrency(value.Double());
    }
    NotConvertible();
}

double DoubleOf(const base::Variant& value) {
    const base::VarType vt = value.Type();
    if (IsWholeVariant(vt)) {
        return static_cast<double>(WholeVariant(value));
    }
    if (vt != base::VarType::Double) {
        NotConvertible();
    }
    return value.Double();
}

// A date's day number, or a floating point number taken as one.
double DaysOf(const base::Variant& value) {
    const base::VarType vt = value.Type();
    if (vt == base::VarType::Date) {
        return value.Date().days;
    }
    if (vt != base::VarType::Double) {
        NotConvertible();
    }
    return value.Double();
}

// Large blocks are mapped each on its own, at any moment. glibc otherwise raises the size from
// which it maps a block to that of the largest mapped block freed (a closed result's column): a
// result read after another one was closed then grows its columns in the heap, where every doubling
// copies the column and the old copy stays resident, and a statement re-run over a million records
// peaked at 1.75× its rows' size instead of 1.25×. A mapped block grows by remapping its pages, no
// copy.
void KeepLargeBlocksMapped() {
#if defined(__GLIBC__)
    static const int done = mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    (void)done;
#endif
}

}  // namespace

RowStore::RowStore(const std::vector<ColumnType>& types) {
    KeepLargeBlocksMapped();
    columns_.reserve(types.size());
    for (ColumnType t : types) {
        ColumnData c;
        c.type = t;
        columns_.push_back(std::move(c));
    }
}

// --- row ids ---

std::int64_t RowStore::RowidInRun(const RowidRun& run, size_t row) {
    if (run.rowid == kNoRowid) {
        return kNoRowid;
    }
    // Unsigned, so that a run that reaches the end of the range wraps rather than overflows; the
    // run is only extended while the wrapped value is the row id appended.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(run.rowid) + (row - run.first));
}

std::int64_t RowStore::Rowid(size_t row) const {
    assert(row < size_);
    if (rowidsPerRow_) {
        return rowids_[row];
    }
    if (runs_.size() == 1) {
        return RowidInRun(runs_.front(), row);
    }
    auto after = std::upper_bound(runs_.begin(), runs_.end(), row,
                                  [](size_t r, const RowidRun& run) { return r < run.first; });
    return RowidInRun(*(after - 1), row);
}

void RowStore::SpreadRowids() {
    PodArray<std::int64_t> rowids;
    rowids.Reserve(size_);
    for (size_t row = 0; row < size_; ++row) {
        rowids.PushBack(Rowid(row));
    }
    rowids_ = std::move(rowids);
    runs_ = {};
    rowidsPerRow_ = true;
}

void RowStore::SetRowid(size_t row, std::int64_t rowid) {
    if (Rowid(row) == rowid) {
        return;
    }
    if (!rowidsPerRow_) {
        SpreadRowids();
    }
    rowids_[row] = rowid;
}

// --- values ---

void RowStore::AppendZero(ColumnData& c) {
    static constexpr std::uint8_t kZeros[8] = {};
    switch (StorageOf(c.type)) {
        case Storage::Whole:
            c.wholes.Append(kZeros, c.width);
            break;
        case Storage::Real:
            c.reals.PushBack(0);
            break;
        case Storage::Text:
            OpenTextSlot(c, c.starts.Size());
            break;
    }
}

void RowStore::ReserveValues(ColumnData& c, size_t rows) {
    switch (StorageOf(c.type)) {
        case Storage::Whole:
            c.wholes.Reserve(rows * c.width);
            break;
        case Storage::Real:
            c.reals.Reserve(rows);
            break;
        case Storage::Text:
            c.starts.Reserve(rows);
            c.blockBases.Reserve((rows + kBlockRows - 1) / kBlockRows);
            break;
    }
}

std::int64_t RowStore::WholeAt(const ColumnData& c, size_t row) {
    if (!IsWhole(c.type)) {
        throw std::logic_error("RowStore: not a whole-number column");
    }
    return LoadWhole(c.wholes.Data(), c.width, row);
}

void RowStore::SetWholeAt(ColumnData& c, size_t row, std::int64_t v) {
    if (!IsWhole(c.type)) {
        throw std::logic_error("RowStore: not a whole-number column");
    }
    assert(c.type != ColumnType::SmallInt || (v >= INT16_MIN && v <= INT16_MAX));
    assert(c.type != ColumnType::Integer || (v >= INT32_MIN && v <= INT32_MAX));
    const unsigned width = WidthOf(v);
    if (width > c.width) {
        Widen(c, width);
    }
    StoreWhole(c.wholes.Data(), c.width, row, v);
}

void RowStore::Widen(ColumnData& c, unsigned width) {
    const size_t n = c.wholes.Size() / c.width;
    c.wholes.Resize(n * width, 0);
    // From the last value down: value i moves to bytes at or beyond its own, which hold only
    // values already moved.
    for (size_t i = n; i-- > 0;) {
        StoreWhole(c.wholes.Data(), width, i, LoadWhole(c.wholes.Data(), c.width, i));
    }
    c.width = width;
}

void RowStore::ClearValues(ColumnData& c) {
    c.wholes.Release();
    c.width = 1;
    c.reals.Release();
    c.bytes.Release();
    c.starts.Release();
    c.blockBases.Release();
    c.aside.Release();
    c.asideTexts = {};
}

void RowStore::Reserve(size_t rows) {
    if (rowidsPerRow_) {
        rowids_.Reserve(rows);
    }
    for (ColumnData& c : columns_) {
        c.nulls.Reserve(rows);
        ReserveValues(c, rows);
    }
}

void RowStore::ShrinkToFit() {
    runs_.shrink_to_fit();
    rowids_.ShrinkToFit();
    for (ColumnData& c : columns_) {
        c.nulls.ShrinkToFit();
        c.wholes.ShrinkToFit();
        c.reals.ShrinkToFit();
        c.bytes.ShrinkToFit();
        c.starts.ShrinkToFit();
        c.blockBases.ShrinkToFit();
        c.aside.ShrinkToFit();
    }
}

size_t RowStore::AppendRow(std::int64_t rowid) {
    const size_t row = size_++;
    if (rowidsPerRow_) {
        rowids_.PushBack(rowid);
    } else if (runs_.empty() || RowidInRun(runs_.back(), row) != rowid) {
        runs_.push_back({row, rowid});
        if (runs_.size() > 64 && runs_.size() * sizeof(RowidRun) > size_ * sizeof(std::int64_t)) {
            SpreadRowids();
        }
    }
    for (ColumnData& c : columns_) {
        c.nulls.PushBack(true);
        AppendZero(c);
    }
    return row;
}

RowStore::ColumnData& RowStore::Checked([[maybe_unused]] size_t row, size_t col) {
    assert(col < columns_.size());
    assert(row < size_);
    return columns_[col];
}

void RowStore::ForgetForeign(ColumnData& c, size_t row) {
    if (!c.foreign.empty()) {
        c.foreign.erase(row);
    }
}

// --- texts ---

void RowStore::OpenTextSlot(ColumnData& c, size_t row) {
    assert(row == c.starts.Size());
    const size_t end = c.bytes.Size();
    if ((row & (kBlockRows - 1)) == 0) {
        c.blockBases.PushBack(end);
    }
    // The row before kept its text within reach of the base, or closed the block (LayText).
    assert(end - c.blockBases[row >> kBlockShift] <= kMaxStart);
    c.starts.PushBack(static_cast<std::uint16_t>(end - c.blockBases[row >> kBlockShift]));
    if (c.aside.Size() != 0) {
        c.aside.PushBack(false);
    }
}

size_t RowStore::TextStart(const ColumnData& c, size_t row) {
    return c.blockBases[row >> kBlockShift] + c.starts[row];
}

void RowStore::LayText(ColumnData& c, size_t row, std::string_view v) {
    assert(row + 1 == c.starts.Size());
    const size_t start = TextStart(c, row);
    c.bytes.Truncate(start);
    const bool closesBlock = (row & (kBlockRows - 1)) == kBlockRows - 1;
    if (closesBlock || start + v.size() - c.blockBases[row >> kBlockShift] <= kMaxStart) {
        c.bytes.Append(v.data(), v.size());
        if (c.aside.Size() != 0 && c.aside.Test(row)) {
            c.aside.Set(row, false);
            c.asideTexts.erase(row);
        }
        return;
    }
    if (c.aside.Size() == 0) {
        c.aside.Resize(c.starts.Size());
    }
    c.aside.Set(row, true);
    c.asideTexts[row] = std::string(v);
}

void RowStore::StoreText(ColumnData& c, size_t row, std::string_view v) {
    if (row + 1 == c.starts.Size()) {
        LayText(c, row, v);
        return;
    }
    if (c.aside.Size() == 0) {
        c.aside.Resize(c.starts.Size());
    }
    c.aside.Set(row, true);
    c.asideTexts[row] = std::string(v);
}

void RowStore::ClearText(ColumnData& c, size_t row) {
    if (row + 1 == c.starts.Size()) {
        LayText(c, row, {});
    } else if (c.aside.Size() != 0 && c.aside.Test(row)) {
        c.aside.Set(row, false);
        c.asideTexts.erase(row);
    }
}

std::string_view RowStore::TextAt(const ColumnData& c, size_t row) {
    if (c.aside.Size() != 0 && c.aside.Test(row)) {
        return c.asideTexts.find(row)->second;
    }
    const size_t start = TextStart(c, row);
    const size_t end = row + 1 < c.starts.Size() ? TextStart(c, row + 1) : c.bytes.Size();
    return std::string_view(c.bytes.Data() + start, end - start);
}

// --- reading and writing cells ---

base::Variant RowStore::GetValue(const ColumnData& c, size_t row) {
    if (!c.foreign.empty()) {
        if (auto f = c.foreign.find(row); f != c.foreign.end()) {
            return base::Variant(f->second);
        }
    }
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return base::Variant(std::string(TextAt(c, row)));
        case ColumnType::SmallInt:
            return base::Variant(
                static_cast<std::int16_t>(LoadWhole(c.wholes.Data(), c.width, row)));
        case ColumnType::Integer:
            return base::Variant(
                static_cast<std::int32_t>(LoadWhole(c.wholes.Data(), c.width, row)));
        case ColumnType::Boolean:
            return base::Variant(LoadWhole(c.wholes.Data(), c.width, row) != 0);
        case ColumnType::Currency:
            return base::Variant(base::Currency{LoadWhole(c.wholes.Data(), c.width, row)});
        case ColumnType::Double:
            return base::Variant(c.reals[row]);
        case ColumnType::DateTime:
            return base::Variant(base::DateTime{c.reals[row]});
    }
    return base::Variant::Null();
}

std::string_view RowStore::Text(size_t row, size_t col) const {
    assert(col < columns_.size());
    assert(row < size_);
    const ColumnData& c = columns_[col];
    if (StorageOf(c.type) != Storage::Text) {
        WrongKind("Text", c.type);
    }
    // A row set to null in the middle of the store may still span its old bytes.
    return c.nulls.Test(row) ? std::string_view() : TextAt(c, row);
}

void RowStore::Set(size_t row, size_t col, const base::Variant& value) {
    ColumnData& c = Checked(row, col);
    const base::VarType vt = value.Type();
    if (vt == base::VarType::Null || vt == base::VarType::Empty) {
        SetNull(c, row);
        return;
    }
    if (vt == base::VarType::String && StorageOf(c.type) != Storage::Text) {
        SetForeign(c, row, value.String());
        return;
    }
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            SetText(row, col, TextOf(value));
            return;
        case ColumnType::SmallInt:
        case ColumnType::Integer:
            SetInt(row, col, WholeOf(value, c.type));
            return;
        case ColumnType::Boolean:
            SetInt(row, col, BooleanOf(value) ? 1 : 0);
            return;
        case ColumnType::Currency:
            SetInt(row, col, ScaledCurrencyOf(value));
            return;
        case ColumnType::Double:
            SetReal(row, col, DoubleOf(value));
            return;
        case ColumnType::DateTime:
            SetReal(row, col, DaysOf(value));
            return;
    }
}

void RowStore::SetNull(ColumnData& c, size_t row) {
    ForgetForeign(c, row);
    c.nulls.Set(row, true);
    switch (StorageOf(c.type)) {
        case Storage::Real:
            c.reals[row] = 0;
            break;
        case Storage::Text:
            ClearText(c, row);
            break;
        case Storage::Whole:
            SetWholeAt(c, row, 0);
            break;
    }
}

void RowStore::SetForeign(ColumnData& c, size_t row, const std::string& text) {
    if (StorageOf(c.type) == Storage::Real) {
        c.reals[row] = 0;
    } else {
        SetWholeAt(c, row, 0);
    }
    c.foreign[row] = text;
    c.nulls.Set(row, false);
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
    ForgetForeign(c, row);
    c.nulls.Set(row, false);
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
            SetWholeAt(c, row, ScaleCurrency(v));
            break;
        default:
            WrongKind("SetReal", c.type);
    }
    ForgetForeign(c, row);
    c.nulls.Set(row, false);
}

void RowStore::SetText(size_t row, size_t col, std::string_view v) {
    ColumnData& c = Checked(row, col);
    if (StorageOf(c.type) != Storage::Text) {
        WrongKind("SetText", c.type);
    }
    StoreText(c, row, v);
    c.nulls.Set(row, false);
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
    const size_t n = size_;
    auto number = [&](size_t r) {
        if (fromStorage == Storage::Real) {
            return c.reals[r];
        }
        double v = static_cast<double>(WholeAt(c, r));
        return from == ColumnType::Currency ? v / 10000.0 : v;
    };
    if (to == ColumnType::Double && fromStorage != Storage::Text) {
        PodArray<double> reals;
        reals.Reserve(n);
        for (size_t r = 0; r < n; ++r) {
            reals.PushBack(number(r));
        }
        ClearValues(c);
        c.reals = std::move(reals);
        c.type = to;
        return;
    }
    if (toStorage == Storage::Text && (IsWhole(from) || from == ColumnType::Double)) {
        std::vector<std::string> texts(n);
        for (size_t r = 0; r < n; ++r) {
            if (!c.nulls.Test(r)) {
                texts[r] = IsWhole(from) && from != ColumnType::Currency
                               ? std::to_string(WholeAt(c, r))
                               : FormatReal(number(r));
            }
        }
        ClearValues(c);
        c.type = to;
        // Laid out again in row order, each row the last while its text is laid.
        for (size_t r = 0; r < n; ++r) {
            OpenTextSlot(c, r);
            if (!c.nulls.Test(r)) {
                LayText(c, r, texts[r]);
            }
        }
        return;
    }
    throw std::logic_error(std::string("RowStore::ConvertColumn from ") + ColumnTypeName(from) +
                           " to " + ColumnTypeName(to));
}

size_t RowStore::MemoryBytes() const {
    size_t bytes = sizeof(*this) + runs_.capacity() * sizeof(RowidRun) +
                   rowids_.Capacity() * sizeof(std::int64_t);
    for (const ColumnData& c : columns_) {
        bytes += sizeof(ColumnData) + c.nulls.MemoryBytes() + c.wholes.Capacity() +
                 c.reals.Capacity() * sizeof(double) + c.bytes.Capacity() +
                 c.starts.Capacity() * sizeof(std::uint16_t) +
                 c.blockBases.Capacity() * sizeof(std::uint64_t) + c.aside.MemoryBytes();
        for (const auto* texts : {&c.asideTexts, &c.foreign}) {
            for (const auto& [row, text] : *texts) {
                // A map node: the key, the text and two words of the table.
                bytes += sizeof(row) + sizeof(text) + text.capacity() + 2 * sizeof(void*);
            }
        }
    }
    return bytes;
}

}  // namespace provider
