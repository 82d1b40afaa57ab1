// Internal to the provider: how each column kind is stored in SQLite, read back, bound as a
// parameter, and compared when a row is found again by its original values.
//
//   kind      stored as                                read from            compared as
//   Text      TEXT                                     any (numbers as      CAST(c AS TEXT)
//   Memo                                               SQLite writes them)  IS ? COLLATE BINARY
//   SmallInt  INTEGER                                  INTEGER, whole REAL  c IS ?
//   Integer   INTEGER                                  INTEGER, whole REAL  c IS ?
//   Double    REAL (finite)                            INTEGER, REAL        c IS ?
//   Currency  the amount in units: INTEGER when whole, INTEGER, REAL (to    c*10000 (INTEGER) or
//             else REAL (at most four decimals, only   four decimals)       CAST(round(c*10000)
//             when the REAL reads back exactly)                             AS INTEGER) IS ?
//   DateTime  TEXT 'YYYY-MM-DD HH:MM:SS' (".mmm" after INTEGER or REAL as   julianday(c) IS
//             the seconds only when they have a        a Julian day; TEXT   julianday(?)
//             fraction)                                'YYYY-MM-DD[ HH:MM[:SS[.f]]]'
//   Boolean   INTEGER 1 or 0                           INTEGER, REAL        (c <> 0) IS ?
//                                                      (non-zero is true)
// Ranges and texts are the value kinds' (base/value_kinds.h): what is written reads back as it
// was, and a value the kind does not hold is refused before anything is written.
//
// NULL is null in every kind. A cell that holds what its column's kind cannot (another tool wrote
// a text, a blob, a fraction or a number out of range) is read as its text, SQLite's rendering
// of it, and compared as CAST(c AS TEXT) IS ? COLLATE BINARY: the table opens, the cell shows
// what the file holds, and the row is still found again. The comparisons are written so that a
// value read and written back unchanged always finds its own row, whatever form an older tool
// stored it in.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "base/variant.h"
#include "provider/rowstore.h"
#include "provider/types.h"

namespace provider {

struct Param;

// A value in the form SQLite stores it.
struct StoredValue {
    enum class Kind { Null, Int, Real, Text };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string t;
};

// Binds `v` to parameter `index` (1-based) of `stmt`. Returns the SQLite result code.
int BindStored(sqlite3_stmt* stmt, int index, const StoredValue& v);

// The stored form of `value` written into `column`. A null or empty variant is NULL. Throws
// base::EProviderError naming the field when the value is of another kind or out of range.
StoredValue ToStored(const Column& column, const base::Variant& value);

// The form in which `original`, a value read from `column`, is compared by IdentityTerm.
StoredValue IdentityValue(const Column& column, const base::Variant& original);
// "expression IS ?" comparing `quotedColumn` (an SQL identifier) with its original value.
std::string IdentityTerm(const Column& column, const base::Variant& original,
                         const std::string& quotedColumn);

// Binds a statement parameter by the kind of its value: null and empty bind NULL, text binds
// text, numbers bind numbers, currency and dates as they are stored above. Throws
// base::EProviderError for a value that no statement can take (an object, an array).
void BindParam(sqlite3_stmt* stmt, int index, const Param& param);

// Reads column `i` of the current row of `stmt` into cell (row, col) of `store`, whose kind is
// the store's; a value the kind cannot hold is kept as its text (see above). The field and
// table names are not needed any more: reading a cell no longer fails.
void ReadCell(sqlite3_stmt* stmt, int i, RowStore& store, size_t row, size_t col,
              const std::string& field, const std::string& table);

}  // namespace provider
