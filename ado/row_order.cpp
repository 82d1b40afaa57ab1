// The order and the matching of rows in a recordset's view; the rules are in row_order.h.
#include "ado/row_order.h"

#include <cassert>
#include <optional>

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
    : rows_(rows) {
    const size_t n = rows.Size();
    keys_.reserve(sortColumns.size());
    for (size_t column : sortColumns) {
        Key key;
        key.column = column;
        key.text = IsTextColumn(columns[column].type);
        if (key.text) {
            key.spans.resize(n);
        } else {
            key.numbers.resize(n);
        }
        for (size_t row = 0; row < n; ++row) {
            if (rows.IsNull(row, column)) {
                continue;
            }
            const base::Variant v = rows.Get(row, column);
            if (key.text) {
                const std::string& s = v.String();
                key.spans[row] = static_cast<std::uint64_t>(arena_.size()) << 32 | s.size();
                arena_ += s;
            } else {
                key.numbers[row] = NumberOf(v);
            }
        }
        keys_.push_back(std::move(key));
    }
}

std::string_view SortKeys::TextOf(const Key& key, std::uint32_t row) const {
    const std::uint64_t span = key.spans[row];
    return std::string_view(arena_).substr(span >> 32, span & 0xFFFFFFFFu);
}

bool SortKeys::Less(std::uint32_t a, std::uint32_t b) const {
    for (const Key& key : keys_) {
        const bool nullA = rows_.IsNull(a, key.column);
        const bool nullB = rows_.IsNull(b, key.column);
        if (nullA || nullB) {
            if (nullA != nullB) {
                return nullA;
            }
            continue;
        }
        int c = 0;
        if (key.text) {
            // char_traits<char> compares as unsigned char: exact byte order.
            c = Sign(TextOf(key, a).compare(TextOf(key, b)));
        } else {
            c = CompareNumbers(key.numbers[a], key.numbers[b]);
        }
        if (c != 0) {
            return c < 0;
        }
    }
    return false;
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
    const base::Variant v = rows.Get(row, criterion.column);
    if (criterion.textColumn) {
        const std::string& s = v.String();
        if (wantsNull) {
            return s.empty() ? 0 : 1;
        }
        return Sign(std::string_view(s).compare(criterion.text));
    }
    if (wantsNull) {
        return 1;
    }
    return CompareNumbers(NumberOf(v), criterion.number);
}

}  // namespace ado::detail
