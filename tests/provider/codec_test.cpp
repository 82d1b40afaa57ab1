// Declared types to column kinds, and dates to and from their stored text.
#include <gtest/gtest.h>

#include <ostream>

#include "provider/cell_codec.h"
#include "provider/declared_type.h"

namespace {

using provider::ColumnType;

struct DeclaredCase {
    const char* declared;
    bool known;
    ColumnType type;
    int size;
};

void PrintTo(const DeclaredCase& c, std::ostream* os) {
    *os << c.declared;
}

class Declared : public ::testing::TestWithParam<DeclaredCase> {};

TEST_P(Declared, MapsToItsKind) {
    auto mapped = provider::MapDeclaredType(GetParam().declared);
    ASSERT_EQ(mapped.has_value(), GetParam().known) << GetParam().declared;
    if (mapped) {
        EXPECT_EQ(mapped->type, GetParam().type) << GetParam().declared;
        EXPECT_EQ(mapped->size, GetParam().size) << GetParam().declared;
    }
}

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

struct DateCase {
    const char* text;
    double days;
    const char* formatted;  // the stored form written back
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.text;
}

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, ReadAndWrittenBack) {
    auto days = provider::ParseDateTime(GetParam().text);
    ASSERT_TRUE(days.has_value()) << GetParam().text;
    EXPECT_NEAR(*days, GetParam().days, 1e-9) << GetParam().text;
    EXPECT_EQ(provider::FormatDateTime(*days), GetParam().formatted);
}

INSTANTIATE_TEST_SUITE_P(
    DateText, Dates,
    ::testing::Values(DateCase{"1899-12-30 00:00:00", 0.0, "1899-12-30 00:00:00"},
                      DateCase{"2024-03-05 14:30:00", 45356.0 + 14.5 / 24, "2024-03-05 14:30:00"},
                      DateCase{"2024-03-05", 45356.0, "2024-03-05 00:00:00"},
                      DateCase{"2024-03-05T08:15", 45356.0 + 8.25 / 24, "2024-03-05 08:15:00"},
                      DateCase{"2024-02-29 23:59:59.5", 45351.0 + (86399.5 / 86400),
                               "2024-02-29 23:59:59.500"},
                      DateCase{"1899-12-29 06:00:00", -1.25, "1899-12-29 06:00:00"},
                      DateCase{"1600-01-01 00:00:00", -109571.0, "1600-01-01 00:00:00"}));

TEST(DateText, AFractionThatRoundsToMidnightMovesToTheNextDay) {
    EXPECT_EQ(provider::FormatDateTime(45356.0 - 1e-10), "2024-03-05 00:00:00");
}

TEST(DateText, TextsThatAreNoDateAreRefused) {
    for (const char* text : {"", "2024-13-01", "2023-02-29", "2024-03-05 24:00:00", "05.03.2024",
                             "2024-03-05 14:30:00 x", "abc"}) {
        EXPECT_FALSE(provider::ParseDateTime(text).has_value()) << text;
    }
}

}  // namespace
