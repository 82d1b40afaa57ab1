// RowStore: the rows of a result held in memory, column by column, compactly.
//
// Rows are physical: appended, never moved or removed (a deleted row is left in place and
// simply no longer referred to by the cursor's order). Each row carries the identity by which
// it is written back: the base table's row id, or kNoRowid when the provider cannot tell it.
// Invariant: every column vector has Size() entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "provider/types.h"

namespace provider {

inline constexpr std::int64_t kNoRowid = INT64_MIN;

class RowStore {
public:
    explicit RowStore(const std::vector<ColumnType>& types);

    size_t Size() const { return rowids_.size(); }
    size_t ColumnCount() const { return columns_.size(); }
    void Reserve(size_t rows);

    // Appends a row whose every value is null; returns its index.
    size_t AppendRow(std::int64_t rowid = kNoRowid);
    std::int64_t Rowid(size_t row) const { return rowids_[row]; }
    void SetRowid(size_t row, std::int64_t rowid) { rowids_[row] = rowid; }

    // The value as a variant of the column's kind (null when empty).
    base::Variant Get(size_t row, size_t col) const;
    bool IsNull(size_t row, size_t col) const { return columns_[col].nulls[row] != 0; }
    // Stores a value already converted to the column's kind (the caller converts; the store
    // converts only between whole and floating numbers). Null or empty makes it null.
    void Set(size_t row, size_t col, const base::Variant& value);

    // Typed setters for the provider's fill loop, with no variant in between.
    // SetInt takes the column's whole-number form: the value of a SmallInt or Integer, 0 or 1
    // for a Boolean (any non-zero is true), a Currency already scaled by 10000; into a Double
    // column it stores the number. SetReal takes a Double or a DateTime (days), a Currency in
    // units, or a number rounded to the nearest whole for SmallInt and Integer. SetText takes
    // Text and Memo only. Any other pairing is a programming error (std::logic_error).
    void SetInt(size_t row, size_t col, std::int64_t v);
    void SetReal(size_t row, size_t col, double v);
    void SetText(size_t row, size_t col, std::string_view v);

    ColumnType Type(size_t col) const { return columns_[col].type; }
    // Changes a column's kind, converting every value it holds: a whole number, true-or-false
    // or a date to a Double; any number to Text or Memo (decimal, up to 15 significant digits);
    // Text to Memo and back. The provider uses it while it learns a computed column's kind from
    // its values. Other conversions are a programming error (std::logic_error).
    void ConvertColumn(size_t col, ColumnType to);

    // Gives back the spare room that appending leaves; the provider calls it once a result is
    // read in full.
    void ShrinkToFit();

    // Bytes held, for the benchmarks.
    size_t MemoryBytes() const;

private:
    // Each column keeps its values in the one vector of its kind's width (see rowstore.cpp).
    struct ColumnData {
        ColumnType type;
        std::vector<std::uint8_t> nulls;
        std::vector<std::int16_t> smalls;    // SmallInt; Boolean as 0 or 1
        std::vector<std::int32_t> longs;     // Integer
        std::vector<std::int64_t> ints;      // Currency (scaled by 10000)
        std::vector<double> reals;           // Double, DateTime
        std::vector<std::uint64_t> texts;    // Text, Memo: offset << 24 | length into arena
        std::vector<std::string> longTexts;  // texts of 16 MiB and more, by index
    };
    std::vector<ColumnData> columns_;
    std::vector<std::int64_t> rowids_;
    std::string arena_;  // text bytes of every text column

    ColumnData& Checked(size_t row, size_t col);
    static void AppendZero(ColumnData& c);
    static void ReserveValues(ColumnData& c, size_t rows);
    static std::int64_t WholeAt(const ColumnData& c, size_t row);
    static void SetWholeAt(ColumnData& c, size_t row, std::int64_t v);
    static void ClearValues(ColumnData& c);
    void StoreText(ColumnData& c, size_t row, std::string_view v);
    std::string_view TextAt(const ColumnData& c, size_t row) const;
};

}  // namespace provider
