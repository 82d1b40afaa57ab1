// Touches no store: the declared type names a file's columns may hold.
// Declared types to column kinds.
#include <gtest/gtest.h>

#include <ostream>

#include "provider/declared_type.h"

namespace {

using provider::ColumnType;

// A row for an unrecognised name still fills in a type and a size, but the test compares those two
// only when a mapping came back. The Text and 0 beside "BLOB" are therefore never checked.
struct DeclaredCase {
    const char* declared;
    bool known;
    ColumnType type;
    // For Text this is the length in the parentheses, or 255 when none is given ("TEXT"). The
    // other kinds in the table expect 0.
    int size;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeclaredCase.
void PrintTo(const DeclaredCase& c, std::ostream* os) {
    *os << c.declared;
}

class Declared : public ::testing::TestWithParam<DeclaredCase> {};

TEST_P(Declared, MapsToItsKind) {
    auto mapped = provider::MapDeclaredType(GetParam().declared);
    // The assertion ends the case when a mapping is wrongly present or absent. An expected absence
    // passes it, so the mapping must still be tested before it is dereferenced.
    ASSERT_EQ(mapped.has_value(), GetParam().known) << GetParam().declared;
    if (mapped) {
        EXPECT_EQ(mapped->type, GetParam().type) << GetParam().declared;
        EXPECT_EQ(mapped->size, GetParam().size) << GetParam().declared;
    }
}

// No name generator is given, so cases are numbered by position, and a row added in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    DeclaredType, Declared,
    ::testing::Values(DeclaredCase{"TEXT(10)", true, ColumnType::Text, 10},
                      DeclaredCase{"varchar( 20 )", true, ColumnType::Text, 20},
                      DeclaredCase{"CHAR(3)", true, ColumnType::Text, 3},
                      DeclaredCase{"TEXT", true, ColumnType::Text, 255},
                      DeclaredCase{"VARYING CHARACTER(8)", true, ColumnType::Text, 8},
                      DeclaredCase{"SmallInt", true, ColumnType::SmallInt, 0},
                      DeclaredCase{"INTEGER", true, ColumnType::Integer, 0},
                      DeclaredCase{"LONG", true, ColumnType::Integer, 0},
                      DeclaredCase{"COUNTER", true, ColumnType::Integer, 0},
                      DeclaredCase{"UNSIGNED BIG INT", true, ColumnType::Integer, 0},
                      DeclaredCase{"DOUBLE PRECISION", true, ColumnType::Double, 0},
                      DeclaredCase{"SINGLE", true, ColumnType::Double, 0},
                      DeclaredCase{"CURRENCY", true, ColumnType::Currency, 0},
                      DeclaredCase{"MONEY", true, ColumnType::Currency, 0},
                      DeclaredCase{"DATETIME", true, ColumnType::DateTime, 0},
                      DeclaredCase{"DATE", true, ColumnType::DateTime, 0},
                      DeclaredCase{"YESNO", true, ColumnType::Boolean, 0},
                      DeclaredCase{"BIT", true, ColumnType::Boolean, 0},
                      DeclaredCase{"MEMO", true, ColumnType::Memo, 0},
                      DeclaredCase{"LONGTEXT", true, ColumnType::Memo, 0},
                      DeclaredCase{"", false, ColumnType::Text, 0},
                      DeclaredCase{"BLOB", false, ColumnType::Text, 0}));

}  // namespace
