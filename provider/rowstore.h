// RowStore: the rows of a result held in memory, column by column, compactly.
//
// Rows are physical: appended, never moved or removed (a deleted row is left in place and
// simply no longer referred to by the cursor's order). Each row carries the identity by which
// it is written back: the base table's row id, or kNoRowid when the provider cannot tell it.
// Invariant: every column holds Size() cells.
//
// What a row costs (rowstore.cpp has the layout): a whole number the fewest bytes that hold the
// column's values, a floating point number eight, a text its bytes plus about two, and one bit a
// column for null; row ids that run on by one from row to row (a table read in row id order)
// cost nothing per row.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "provider/types.h"

namespace provider {

inline constexpr std::int64_t kNoRowid = INT64_MIN;

class RowStore {
public:
    explicit RowStore(const std::vector<ColumnType>& types);

    size_t Size() const { return size_; }
    size_t ColumnCount() const { return columns_.size(); }
    void Reserve(size_t rows);

    // Appends a row whose every value is null; returns its index.
    size_t AppendRow(std::int64_t rowid = kNoRowid);
    std::int64_t Rowid(size_t row) const;
    void SetRowid(size_t row, std::int64_t rowid);

    // The value as a variant of the column's kind (null when empty). A null and a whole number
    // are read inline (below), as a filter or a grid reads every row's cell in turn.
    [[gnu::always_inline]] base::Variant Get(size_t row, size_t col) const;
    bool IsNull(size_t row, size_t col) const { return columns_[col].nulls.Test(row); }
    // The bytes of a Text or Memo cell, empty when null, with no copy: valid until the store
    // next changes. Any other kind is a programming error (std::logic_error).
    std::string_view Text(size_t row, size_t col) const;
    // Stores a value already converted to the column's kind (the caller converts; the store
    // converts only between whole and floating numbers). Null or empty makes it null. A text in
    // a column of another kind is a value the file holds that the kind cannot (another tool
    // wrote it): it is kept as that text, and Get gives it back as text until a value of the
    // kind replaces it.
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
    // A growable array of plain values in one block from malloc, grown and shrunk with realloc:
    // the C library moves a large block by remapping its pages instead of copying them, so a
    // column that grows to a million cells never holds two copies of itself, and giving back
    // the spare room costs nothing.
    template <class T>
    class PodArray {
        static_assert(std::is_trivially_copyable_v<T>);

    public:
        PodArray() = default;
        PodArray(const PodArray& other) { Append(other.data_, other.size_); }
        PodArray(PodArray&& other) noexcept { Swap(other); }
        PodArray& operator=(PodArray other) noexcept {
            Swap(other);
            return *this;
        }
        ~PodArray() { std::free(data_); }

        size_t Size() const { return size_; }
        size_t Capacity() const { return capacity_; }
        bool Empty() const { return size_ == 0; }
        T* Data() { return data_; }
        const T* Data() const { return data_; }
        T& operator[](size_t i) { return data_[i]; }
        const T& operator[](size_t i) const { return data_[i]; }
        void PushBack(T v) {
            if (size_ == capacity_) {
                Grow(size_ + 1);
            }
            data_[size_++] = v;
        }
        void Append(const T* values, size_t n) {
            if (n == 0) {
                return;
            }
            if (size_ + n > capacity_) {
                Grow(size_ + n);
            }
            std::memcpy(data_ + size_, values, n * sizeof(T));
            size_ += n;
        }
        // Keeps the first n values (n <= Size()).
        void Truncate(size_t n) { size_ = n; }
        void Resize(size_t n, T fill) {
            if (n > capacity_) {
                Grow(n);
            }
            for (size_t i = size_; i < n; ++i) {
                data_[i] = fill;
            }
            size_ = n;
        }
        void Reserve(size_t n) {
            if (n > capacity_) {
                Reallocate(n);
            }
        }
        void ShrinkToFit() {
            if (size_ == 0) {
                Release();
            } else if (size_ < capacity_) {
                Reallocate(size_);
            }
        }
        void Release() {
            std::free(data_);
            data_ = nullptr;
            size_ = capacity_ = 0;
        }

    private:
        void Swap(PodArray& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        void Grow(size_t needed) {
            size_t capacity = capacity_ < 8 ? 16 : capacity_ * 2;
            Reallocate(capacity < needed ? needed : capacity);
        }
        void Reallocate(size_t capacity) {
            void* block = std::realloc(data_, capacity * sizeof(T));
            if (block == nullptr) {
                throw std::bad_alloc();
            }
            data_ = static_cast<T*>(block);
            capacity_ = capacity;
        }

        T* data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    // One bit a row.
    class BitArray {
    public:
        size_t Size() const { return size_; }
        bool Test(size_t i) const { return (words_[i >> 6] >> (i & 63) & 1) != 0; }
        void Set(size_t i, bool v) {
            const std::uint64_t mask = std::uint64_t{1} << (i & 63);
            words_[i >> 6] = v ? words_[i >> 6] | mask : words_[i >> 6] & ~mask;
        }
        void PushBack(bool v) {
            if ((size_ & 63) == 0) {
                words_.PushBack(0);
            }
            Set(size_++, v);
        }
        void Resize(size_t n) {
            while (size_ < n) {
                PushBack(false);
            }
        }
        void Reserve(size_t n) { words_.Reserve((n + 63) / 64); }
        void ShrinkToFit() { words_.ShrinkToFit(); }
        void Release() {
            words_.Release();
            size_ = 0;
        }
        size_t MemoryBytes() const { return words_.Capacity() * sizeof(std::uint64_t); }

    private:
        PodArray<std::uint64_t> words_;
        size_t size_ = 0;
    };

    // Each column keeps its nulls and exactly one array of values, chosen by its kind; a text
    // column keeps its bytes and where each row's bytes start (see rowstore.cpp).
    struct ColumnData {
        ColumnType type;
        BitArray nulls;
        // SmallInt, Integer, Currency (scaled by 10000), Boolean (0 or 1): `width` bytes a value,
        // the fewest that hold every value the column has held (1, 2, 4 or 8)
        PodArray<std::uint8_t> wholes;
        unsigned width = 1;
        PodArray<double> reals;  // Double, DateTime
        // Text, Memo:
        PodArray<char> bytes;                                // texts laid out in row order
        PodArray<std::uint16_t> starts;                      // per row: from its block's base
        PodArray<std::uint64_t> blockBases;                  // per block: where it starts
        BitArray aside;                                      // per row, once one is held aside
        std::unordered_map<size_t, std::string> asideTexts;  // the texts held aside, by row
        // Text, by row, of the cells of another column kind that hold a value foreign to it
        std::unordered_map<size_t, std::string> foreign;
    };
    // Runs of rows whose row ids go on by one (or are all kNoRowid): row `first` has `rowid`.
    struct RowidRun {
        size_t first;
        std::int64_t rowid;
    };

    std::vector<ColumnData> columns_;
    size_t size_ = 0;
    std::vector<RowidRun> runs_;     // while row ids come in runs
    PodArray<std::int64_t> rowids_;  // one a row, once runs would cost more
    bool rowidsPerRow_ = false;

    ColumnData& Checked(size_t row, size_t col);
    static void AppendZero(ColumnData& c);
    static void ReserveValues(ColumnData& c, size_t rows);
    // Value i of an array of whole numbers `width` bytes each.
    static std::int64_t LoadWhole(const std::uint8_t* values, unsigned width, size_t i);
    static std::int64_t WholeAt(const ColumnData& c, size_t row);
    // Get's value of a cell that is not null.
    static base::Variant GetValue(const ColumnData& c, size_t row);
    static void SetWholeAt(ColumnData& c, size_t row, std::int64_t v);
    static void Widen(ColumnData& c, unsigned width);
    static void ClearValues(ColumnData& c);
    static void ForgetForeign(ColumnData& c, size_t row);
    static void SetNull(ColumnData& c, size_t row);
    // Keeps a text that the column's kind cannot hold (see Set).
    static void SetForeign(ColumnData& c, size_t row, const std::string& text);
    static void OpenTextSlot(ColumnData& c, size_t row);
    static size_t TextStart(const ColumnData& c, size_t row);
    static void LayText(ColumnData& c, size_t row, std::string_view v);
    static void StoreText(ColumnData& c, size_t row, std::string_view v);
    static void ClearText(ColumnData& c, size_t row);
    static std::string_view TextAt(const ColumnData& c, size_t row);
    static std::int64_t RowidInRun(const RowidRun& run, size_t row);
    void SpreadRowids();
};

inline std::int64_t RowStore::LoadWhole(const std::uint8_t* values, unsigned width, size_t i) {
    switch (width) {
        case 1: {
            std::int8_t v;
            std::memcpy(&v, values + i, 1);
            return v;
        }
        case 2: {
            std::int16_t v;
            std::memcpy(&v, values + 2 * i, 2);
            return v;
        }
        case 4: {
            std::int32_t v;
            std::memcpy(&v, values + 4 * i, 4);
            return v;
        }
        default: {
            std::int64_t v;
            std::memcpy(&v, values + 8 * i, 8);
            return v;
        }
    }
}

inline base::Variant RowStore::Get(size_t row, size_t col) const {
    assert(col < columns_.size());
    assert(row < size_);
    const ColumnData& c = columns_[col];
    if (c.nulls.Test(row)) {
        return base::Variant::Null();
    }
    if (c.foreign.empty()) {
        if (c.type == ColumnType::SmallInt) {
            return base::Variant(
                static_cast<std::int16_t>(LoadWhole(c.wholes.Data(), c.width, row)));
        }
        if (c.type == ColumnType::Integer) {
            return base::Variant(
                static_cast<std::int32_t>(LoadWhole(c.wholes.Data(), c.width, row)));
        }
    }
    return GetValue(c, row);
}

}  // namespace provider
