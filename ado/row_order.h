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

// The keys of every row of a store for the given sort columns, read out of the store once so that
// sorting compares plain numbers and byte ranges rather than variants.
class SortKeys {
public:
    SortKeys(const provider::RowStore& rows, const std::vector<provider::Column>& columns,
             const std::vector<size_t>& sortColumns);
    // True when physical row `a` sorts before physical row `b` (ties: false both ways).
    bool Less(std::uint32_t a, std::uint32_t b) const;

private:
    struct Key {
        size_t column = 0;
        bool text = false;
        std::vector<double> numbers;       // numeric columns: per row
        std::vector<std::uint64_t> spans;  // text columns: per row, offset << 32 | length in arena_
    };
    std::string_view TextOf(const Key& key, std::uint32_t row) const;

    const provider::RowStore& rows_;
    std::vector<Key> keys_;
    std::string arena_;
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
