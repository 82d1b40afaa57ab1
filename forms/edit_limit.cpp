// EditLimit; see edit_limit.h.
#include "forms/edit_limit.h"

#include <algorithm>
#include <limits>

#include "db/fields.h"

namespace forms {

namespace {

bool IsText(db::TFieldType type) {
    return type == db::TFieldType::ftWideString || type == db::TFieldType::ftString ||
           type == db::TFieldType::ftFixedChar;
}

}  // namespace

int EditLimit(const db::TField* field, int ownLimit, int shown) {
    // For a text field of Size 10 with ownLimit 0 and 14 characters shown, the limit starts at the
    // largest int, drops to 10 and is raised to 14.
    int limit = ownLimit > 0 ? ownLimit : std::numeric_limits<int>::max();
    if (field && IsText(field->DataType()) && field->Size() > 0) {
        limit = std::min(limit, field->Size());
    }
    return std::max(limit, shown);
}

}  // namespace forms
