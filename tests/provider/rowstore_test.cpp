// Touches no store.
// RowStore: every kind stored and read back, nulls, long texts, kinds that widen, and the size
// of a large score table.
#include "provider/rowstore.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "base/exceptions.h"

namespace {

using base::Variant;
using provider::ColumnType;
using provider::RowStore;

// Pairs a column kind with a value that must come back equal. The name becomes the test's suffix,
// so googletest needs it unique and made of letters, digits or underscores.
struct KindCase {
    const char* name;
    ColumnType type;
    Variant value;
};

// googletest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class StoresEachKind : public ::testing::TestWithParam<KindCase> {};

// Two columns of the same kind and two rows give cell (0, 0) a neighbour to its right and one
// below, so a write that spills over shows up. The last step stores null over a real value, which
// must leave nothing of the old value behind.
TEST_P(StoresEachKind, AndGivesItBackAsTheColumnsVariant) {
    RowStore store({GetParam().type, GetParam().type});
    store.AppendRow(7);
    store.AppendRow();
    store.Set(0, 0, GetParam().value);
    EXPECT_EQ(store.Get(0, 0), GetParam().value);
    EXPECT_FALSE(store.IsNull(0, 0));
    EXPECT_TRUE(store.IsNull(0, 1)) << "a neighbouring cell stays null";
    EXPECT_TRUE(store.Get(1, 0).IsNull()) << "a new row is null";
    EXPECT_EQ(store.Rowid(0), 7);
    EXPECT_EQ(store.Rowid(1), provider::kNoRowid);
    store.Set(0, 0, Variant::Null());
    EXPECT_TRUE(store.Get(0, 0).IsNull());
}

// The values sit at edges: the lowest 16-bit and 32-bit numbers, an empty text that must stay
// distinct from null, and fractions such as -0.125 and 45356.5 that binary holds exactly, so
// comparing for equality is sound.
INSTANTIATE_TEST_SUITE_P(
    RowStore, StoresEachKind,
    ::testing::Values(KindCase{"Text", ColumnType::Text, Variant("张三")},
                      KindCase{"EmptyTextIsNotNull", ColumnType::Text, Variant("")},
                      KindCase{"Memo", ColumnType::Memo, Variant(std::string(5000, 'm'))},
                      KindCase{"SmallInt", ColumnType::SmallInt, Variant(std::int16_t{-32768})},
                      KindCase{"Integer", ColumnType::Integer, Variant(std::int32_t{INT32_MIN})},
                      KindCase{"Double", ColumnType::Double, Variant(-0.125)},
                      KindCase{"Currency", ColumnType::Currency,
                               Variant(base::Currency{-12345678})},
                      KindCase{"DateTime", ColumnType::DateTime, Variant(base::DateTime{45356.5})},
                      KindCase{"Boolean", ColumnType::Boolean, Variant(true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowStore, WholeAndFloatingNumbersConvertToTheColumnsKind) {
    RowStore store({ColumnType::SmallInt, ColumnType::Double, ColumnType::Currency});
    store.AppendRow();
    store.Set(0, 0, Variant(std::int32_t{12}));
    store.Set(0, 1, Variant(std::int16_t{3}));
    store.Set(0, 2, Variant(std::int32_t{5}));
    EXPECT_EQ(store.Get(0, 0), Variant(std::int16_t{12}));
    EXPECT_EQ(store.Get(0, 1), Variant(3.0));
    // Currency counts ten-thousandths, so the whole number 5 becomes 5 * 10000 = 50000.
    EXPECT_EQ(store.Get(0, 2), Variant(base::Currency{50000}));
    // A 16-bit column ends at 32767. Cut to 16 bits, 40000 would turn into -25536, so Set throws
    // instead.
    EXPECT_THROW(store.Set(0, 0, Variant(std::int32_t{40000})), base::EVariantError);
    EXPECT_EQ(store.Get(0, 0), Variant(std::int16_t{12})) << "a refused value changes nothing";
}

// One odd cell must not change the kind of its column: the text goes into row 0, and row 1 of the
// same column still gives back a 16-bit number.
TEST(RowStore, AForeignValueIsKeptAsTextUntilAValueOfTheKindReplacesIt) {
    RowStore store({ColumnType::SmallInt, ColumnType::DateTime});
    store.AppendRow();
    store.AppendRow();
    store.Set(0, 0, Variant("八十"));
    store.Set(1, 0, Variant(std::int16_t{7}));
    // February has no 31st day, so this text names no date and comes back letter for letter.
    store.Set(0, 1, Variant("2024-02-31"));
    EXPECT_EQ(store.Get(0, 0), Variant("八十"));
    EXPECT_FALSE(store.IsNull(0, 0));
    EXPECT_EQ(store.Get(1, 0), Variant(std::int16_t{7}));
    EXPECT_EQ(store.Get(0, 1), Variant("2024-02-31"));
    // The range check has to come before the old text is dropped; otherwise the throw would leave
    // the cell empty or half changed.
    EXPECT_THROW(store.Set(0, 0, Variant(std::int32_t{40000})), base::EVariantError);
    EXPECT_EQ(store.Get(0, 0), Variant("八十")) << "a refused value changes nothing";
    store.Set(0, 0, Variant(std::int16_t{80}));
    EXPECT_EQ(store.Get(0, 0), Variant(std::int16_t{80}));
    store.Set(0, 1, Variant::Null());
    EXPECT_TRUE(store.IsNull(0, 1));
    // The column kept its kind while it held a text and then null, so a plain double is accepted
    // and read back as a DateTime, not as a Double.
    store.SetReal(0, 1, 45356.0);
    EXPECT_EQ(store.Get(0, 1), Variant(base::DateTime{45356.0}));
}

// Unlike Set, which converts numbers and keeps foreign texts, the typed setters demand a matching
// column. A mismatch is a mistake in the calling code, hence std::logic_error and not the
// EVariantError that a bad value gives.
TEST(RowStore, TypedSettersRefuseAColumnOfAnotherKind) {
    RowStore store({ColumnType::Text, ColumnType::Integer});
    store.AppendRow();
    EXPECT_THROW(store.SetInt(0, 0, 1), std::logic_error);
    EXPECT_THROW(store.SetText(0, 1, "1"), std::logic_error);
}

TEST(RowStore, ReplacedTextsAndLongTextsKeepTheirNeighbours) {
    RowStore store({ColumnType::Memo, ColumnType::Text});
    // 1 << 24 is 16777216, one more than the largest number 24 bits can hold.
    const std::string huge(std::size_t{1} << 24, 'h');  // beyond the packed length
    for (int r = 0; r < 3; ++r) {
        store.AppendRow();
        store.SetText(static_cast<size_t>(r), 1, "行" + std::to_string(r));
    }
    store.SetText(1, 0, huge);
    // The new text takes 6 bytes in UTF-8 and the one it replaces 4, so it can't simply be written
    // over the old bytes. Rows 1 and 2 are checked afterwards for damage.
    store.SetText(0, 1, "改过");
    EXPECT_EQ(store.Get(1, 0).String().size(), huge.size());
    EXPECT_EQ(store.Get(0, 1), Variant("改过"));
    EXPECT_EQ(store.Get(1, 1), Variant("行1"));
    EXPECT_EQ(store.Get(2, 1), Variant("行2"));
}

// Row 0 is filled before the first conversion, row 1 between the two, and row 2 never, so
// converted values, values written after a conversion and nulls each pass through at least one
// widening.
TEST(RowStore, AColumnWidensFromWholeToFloatingToText) {
    RowStore store({ColumnType::Integer});
    for (int r = 0; r < 3; ++r) {
        store.AppendRow();
    }
    store.SetInt(0, 0, 5);
    store.ConvertColumn(0, ColumnType::Double);
    store.SetReal(1, 0, 2.5);
    EXPECT_EQ(store.Get(0, 0), Variant(5.0));
    store.ConvertColumn(0, ColumnType::Text);
    EXPECT_EQ(store.Type(0), ColumnType::Text);
    EXPECT_EQ(store.Get(0, 0), Variant("5.0")) << "as SQLite writes a floating number";
    EXPECT_EQ(store.Get(1, 0), Variant("2.5"));
    EXPECT_TRUE(store.Get(2, 0).IsNull());
    // Widening goes one way: going back from text to whole numbers is refused as a caller's
    // mistake.
    EXPECT_THROW(store.ConvertColumn(0, ColumnType::Integer), std::logic_error);
}

TEST(RowStore, AMillionScoreRecordsStayCompact) {
    RowStore store(
        {ColumnType::Text, ColumnType::SmallInt, ColumnType::SmallInt, ColumnType::SmallInt});
    const size_t rows = 1000000;
    store.Reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        store.AppendRow(static_cast<std::int64_t>(r + 1));
        // The remainder keeps the texts between 7 and 9 bytes: 6 for the two characters and 1 to 3
        // for the digits.
        store.SetText(r, 0, "学生" + std::to_string(r % 1000));
        store.SetInt(r, 1, static_cast<std::int64_t>(r % 101));
        store.SetInt(r, 2, 60);
        store.SetInt(r, 3, 70);
    }
    EXPECT_EQ(store.Get(999999, 0), Variant("学生999"));
    // 101 * 9900 = 999900, so the last row holds 99.
    EXPECT_EQ(store.Get(999999, 1), Variant(std::int16_t{999999 % 101}));
    // A few words a cell: no cell owns a block of its own.
    EXPECT_LT(store.MemoryBytes(), rows * 64);
}

}  // namespace
