// The order and the matching of rows in a recordset's view. Sort and restriction share one
// comparison, so that a restriction on the leading sort columns can binary-search the sorted rows
// instead of reading them all.
//
// Order of one column's values (ascending):
//   null                 first, before every value
//   text, memo           byte by byte, bytes unsigned; a text that begins another sorts before it,
//                        so the empty text comes first of all texts (directly after null)
//   every other column   numerically: whole numbers, floating point, currency, dates by their day
//                        number, true (-1) before false (0)
// A restriction's value matches a row when the two are equal in this order, with one widening:
// on a text column a null or empty value matches both null and the empty text (which are
// neighbours in the order, so the matches stay one contiguous run).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/variant.h"
#include "provider/rowstore.h"
#include "provider/types.h"

namespace ado::detail {

bool IsTextColumn(provider::ColumnType type);

// Sorting a store's rows by given sort columns. The first column's value of each row is also
// made into one 64-bit number that orders as the values do (a number's bits arranged to order as
// an unsigned number; a text's first seven bytes and its length, see row_order.cpp): the rows are
// sorted by these numbers a byte at a time, with no comparison, and only rows whose numbers tie
// are compared by their values.
class SortKeys {
public:
    SortKeys(const provider::RowStore& rows, const std::vector<provider::Column>& columns,
             const std::vector<size_t>& sortColumns);
    // Sorts physical rows by the keys; rows that tie keep their order (stable).
    void Sort(std::vector<std::uint32_t>& order) const;
    // <0, 0 or >0 as physical row `a` sorts before, with or after row `b`, by the sort columns
    // from the `from`th on.
    int Compare(std::uint32_t a, std::uint32_t b, size_t from = 0) const;

private:
    std::uint64_t LeadingKey(std::uint32_t row) const;
    // True when two rows with this leading key have equal values in the first sort column.
    bool Exact(std::uint64_t leadingKey) const;

    const provider::RowStore& rows_;
    std::vector<size_t> columns_;
    std::vector<bool> text_;  // per sort column
};

// One restriction condition, with its value brought into the column's order.
struct Criterion {
    enum class Kind {
        NullOrEmpty,  // the value was null or empty (or an empty text)
        Number,       // a numeric column, compared with `number`
        Text,         // a text column, compared with `text` (never empty)
        Never,        // the value cannot equal anything in this column (a text that is no number)
    };
    size_t column = 0;
    bool textColumn = false;
    Kind kind = Kind::Never;
    double number = 0;
    std::string text;
};

Criterion MakeCriterion(size_t column, const provider::Column& meta, const base::Variant& value);

// Where the row's value stands against the criterion's: <0 before, 0 a match, >0 after.
// Not defined for Kind::Never (the caller knows beforehand that nothing matches).
int CompareRow(const provider::RowStore& rows, std::uint32_t row, const Criterion& criterion);

}  // namespace ado::detail
