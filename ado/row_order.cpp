// The order and the matching of rows in a recordset's view; the rules are in row_order.h.
#include "ado/row_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <numeric>
#include <optional>
#include <utility>

#include "base/convert.h"
#include "base/exceptions.h"

namespace ado::detail {

namespace {

// The numeric value of a stored (never null) value of a numeric column.
double NumberOf(const base::Variant& v) {
    switch (v.Type()) {
        case base::VarType::Boolean:
            return v.Boolean() ? -1.0 : 0.0;
        case base::VarType::Smallint:
        case base::VarType::Integer:
        case base::VarType::Double:
        case base::VarType::Currency:
        case base::VarType::Date:
            return v.AsDouble();
        default:
            return 0.0;
    }
}

// A restriction value as a number, or nullopt when it is none (a text that does not convert).
std::optional<double> ValueAsNumber(const base::Variant& v) {
    if (v.Type() == base::VarType::Boolean || v.IsNumeric()) {
        return NumberOf(v);
    }
    if (v.Type() == base::VarType::String) {
        return base::TryStrToFloat(v.String());
    }
    return std::nullopt;
}

int Sign(int c) {
    return (c > 0) - (c < 0);
}

int CompareNumbers(double a, double b) {
    return (a > b) - (a < b);
}

}  // namespace

bool IsTextColumn(provider::ColumnType type) {
    return type == provider::ColumnType::Text || type == provider::ColumnType::Memo;
}

SortKeys::SortKeys(const provider::RowStore& rows, const std::vector<provider::Column>& columns,
                   const std::vector<size_t>& sortColumns)
    : rows_(rows), columns_(sortColumns) {
    for (size_t column : sortColumns) {
        text_.push_back(IsTextColumn(columns[column].type));
    }
}

namespace {

// A text's leading key: its first seven bytes from the top down, padded with zero bytes, then
// one byte for its length, 1 + the length up to seven, or kCut for a longer text. Null is 0.
// So texts order by their keys, a text that begins another before it, except that two texts
// longer than seven bytes whose first seven agree tie.
constexpr std::uint64_t kCut = 9;

std::uint64_t TextKey(std::string_view text) {
    std::uint64_t key = 0;
    for (size_t i = 0; i < 7; ++i) {
        const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        key = key << 8 | byte;
    }
    return key << 8 | (text.size() <= 7 ? text.size() + 1 : kCut);
}

// A number's leading key: its bits turned so that they order as unsigned numbers do, -0 taken as
// 0. Null is 0, below every number's.
std::uint64_t NumberKey(double number) {
    const double plain = number == 0 ? 0.0 : number;
    const auto bits = std::bit_cast<std::uint64_t>(plain);
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

}  // namespace

std::uint64_t SortKeys::LeadingKey(std::uint32_t row) const {
    const size_t column = columns_.front();
    if (rows_.IsNull(row, column)) {
        return 0;
    }
    return text_.front() ? TextKey(rows_.Text(row, column))
                         : NumberKey(NumberOf(rows_.Get(row, column)));
}

bool SortKeys::Exact(std::uint64_t leadingKey) const {
    return !text_.front() || (leadingKey & 0xFF) != kCut;
}

void SortKeys::Sort(std::vector<std::uint32_t>& order) const {
    if (columns_.empty() || order.size() < 2) {
        return;
    }
    const size_t n = order.size();
    std::vector<std::uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = LeadingKey(order[i]);
    }
    // Positions in `order`, sorted by their leading keys a byte at a time from the lowest
    // (a radix sort: each pass keeps the order of the one before, so ties keep their order). A
    // byte that every key has alike needs no pass.
    std::vector<std::uint32_t> sorted(n);
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::vector<std::uint32_t> spare(n);
    std::vector<std::array<size_t, 256>> counts(8);
    for (std::uint64_t key : keys) {
        for (size_t b = 0; b < 8; ++b) {
            ++counts[b][key >> (8 * b) & 0xFF];
        }
    }
    for (size_t b = 0; b < 8; ++b) {
        std::array<size_t, 256>& count = counts[b];
        if (std::find(count.begin(), count.end(), n) != count.end()) {
            continue;
        }
        size_t start = 0;
        for (size_t& c : count) {
            start += std::exchange(c, start);
        }
        for (std::uint32_t i : sorted) {
            spare[count[keys[i] >> (8 * b) & 0xFF]++] = i;
        }
        sorted.swap(spare);
    }
    // Rows whose leading keys tie are put in order by the values themselves, from the first sort
    // column when the key does not tell it, else from the second.
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && keys[sorted[last]] == keys[sorted[first]]) {
            ++last;
        }
        const size_t from = Exact(keys[sorted[first]]) ? 1 : 0;
        if (last - first > 1 && from < columns_.size()) {
            std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                             sorted.begin() + static_cast<std::ptrdiff_t>(last),
                             [&](std::uint32_t a, std::uint32_t b) {
                                 return Compare(order[a], order[b], from) < 0;
                             });
        }
        first = last;
    }
    for (std::uint32_t& i : sorted) {
        i = order[i];
    }
    order.swap(sorted);
}

int SortKeys::Compare(std::uint32_t a, std::uint32_t b, size_t from) const {
    for (size_t k = from; k < columns_.size(); ++k) {
        const size_t column = columns_[k];
        const bool nullA = rows_.IsNull(a, column);
        const bool nullB = rows_.IsNull(b, column);
        if (nullA || nullB) {
            if (nullA != nullB) {
                return nullA ? -1 : 1;
            }
            continue;
        }
        // char_traits<char> compares as unsigned char: exact byte order.
        const int c = text_[k] ? Sign(rows_.Text(a, column).compare(rows_.Text(b, column)))
                               : CompareNumbers(NumberOf(rows_.Get(a, column)),
                                                NumberOf(rows_.Get(b, column)));
        if (c != 0) {
            return c;
        }
    }
    return 0;
}

Criterion MakeCriterion(size_t column, const provider::Column& meta, const base::Variant& value) {
    Criterion c;
    c.column = column;
    c.textColumn = IsTextColumn(meta.type);
    const bool emptyText = value.Type() == base::VarType::String && value.String().empty();
    if (value.IsNull() || value.IsEmpty() || emptyText) {
        c.kind = Criterion::Kind::NullOrEmpty;
        return c;
    }
    if (c.textColumn) {
        try {
            c.text = value.AsString();
            c.kind = c.text.empty() ? Criterion::Kind::NullOrEmpty : Criterion::Kind::Text;
        } catch (const base::Exception&) {
            c.kind = Criterion::Kind::Never;  // an array or an object: no text equals it
        }
        return c;
    }
    if (const std::optional<double> number = ValueAsNumber(value)) {
        c.kind = Criterion::Kind::Number;
        c.number = *number;
    }
    return c;
}

int CompareRow(const provider::RowStore& rows, std::uint32_t row, const Criterion& criterion) {
    assert(criterion.kind != Criterion::Kind::Never);
    const bool wantsNull = criterion.kind == Criterion::Kind::NullOrEmpty;
    if (rows.IsNull(row, criterion.column)) {
        return wantsNull ? 0 : -1;
    }
    if (criterion.textColumn) {
        const std::string_view s = rows.Text(row, criterion.column);
        if (wantsNull) {
            return s.empty() ? 0 : 1;
        }
        return Sign(s.compare(criterion.text));
    }
    if (wantsNull) {
        return 1;
    }
    return CompareNumbers(NumberOf(rows.Get(row, criterion.column)), criterion.number);
}

}  // namespace ado::detail
