// A result's rows as the provider's tests write them back: a row's image as read, a column found
// by its name, a column of the image changed in place. Header only, over the provider's types and
// GoogleTest, for the tests of the provider over both stores (tests/provider) and of the server's
// session (tests/server).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "base/variant.h"
#include "provider/provider.h"

namespace testsupport {

// Row `row` of `rs` as it was read, nothing changed yet.
inline provider::RowImage Image(const provider::Rowset& rs, size_t row) {
    provider::RowImage image;
    image.rowid = rs.rows.Rowid(row);
    for (size_t c = 0; c < rs.columns.size(); ++c) {
        image.original.push_back(rs.rows.Get(row, c));
    }
    image.current = image.original;
    image.changed.assign(rs.columns.size(), false);
    return image;
}

// The column of `rs` named `name`; the test fails (and it is 0) when there is none.
inline size_t ColumnOf(const provider::Rowset& rs, const std::string& name) {
    for (size_t c = 0; c < rs.columns.size(); ++c) {
        if (rs.columns[c].name == name) {
            return c;
        }
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// Column `col` of `image` set to `value` and marked changed.
inline void Change(provider::RowImage& image, size_t col, base::Variant value) {
    image.current[col] = std::move(value);
    image.changed[col] = true;
}

}  // namespace testsupport
