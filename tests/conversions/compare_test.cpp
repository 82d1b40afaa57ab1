// Byte-wise comparison in the 8-bit code page (GBK), and a variant compared with a text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/codepage.h"
#include "base/convert.h"
#include "base/exceptions.h"
#include "base/variant.h"

namespace {

using base::VarCompare;
using base::Variant;

// Reduces a comparison result to -1, 0 or 1, so that the tests rely on its sign and not on its
// size.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Both texts are given in UTF-8, and order is the sign expected for a against b.
struct GbkCase {
    const char* a;
    const char* b;
    int order;  // -1, 0 or 1
};

class CompareGbkOrders : public testing::TestWithParam<GbkCase> {};

TEST_P(CompareGbkOrders, ByTheCodePagesBytes) {
    EXPECT_EQ(Sign(base::CompareGbk(GetParam().a, GetParam().b)), GetParam().order)
        << GetParam().a << " against " << GetParam().b;
}

// clang-format off
const GbkCase kGbkCases[] = {
    {"张", "陈", 1},      // GBK D5C5 after B3C2
    {"陈", "张", -1},
    {"张三", "陈明", 1},
    {"张三", "张三", 0},
    {"张", "张三", -1},   // the beginning of a text sorts first
    {"a", "b", -1},
    {"B", "a", -1},       // bytes, not letters: no case folding
    {"ab", "a", 1},
    {"", "", 0},
    {"z", "张", -1},      // an ASCII byte before any double-byte character
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CompareGbkOrders, testing::ValuesIn(kGbkCases));

// The order depends on the encoding: 张 is E5 BC A0 and 陈 is E9 99 88 in UTF-8, but D5C5 and B3C2
// in GBK. Comparing the UTF-8 bytes directly would therefore reverse the pair.
TEST(CompareGbk, DiffersFromUnicodeOrder) {
    // The same pair in UTF-8 (code point order) comes out the other way round.
    EXPECT_LT(std::string("张"), std::string("陈"));
    EXPECT_GT(base::CompareGbk("张", "陈"), 0);
}

// The separator belongs to each case because it decides how right is read when left is a number.
struct TextCompareCase {
    const char* what;
    Variant left;
    const char* right;
    char separator;
    VarCompare order;
};

// The decimal separator is a global setting that outlives a test, so it is saved before each case
// and put back afterwards, also when the case fails.
class CompareWithTextOrders : public testing::TestWithParam<TextCompareCase> {
protected:
    void SetUp() override { previous_ = base::DecimalSeparator(); }
    void TearDown() override { base::SetDecimalSeparator(previous_); }

private:
    char previous_ = '.';
};

TEST_P(CompareWithTextOrders, AsTheFilterConditionDoes) {
    const TextCompareCase& c = GetParam();
    // Must come before the comparison, which reads the text under the separator then in force.
    base::SetDecimalSeparator(c.separator);
    // The type of the left value chooses the rule: the number 100 is greater than "99", while the
    // text "100" is less, since the byte '1' comes before '9'.
    EXPECT_EQ(base::CompareWithText(c.left, c.right), c.order) << c.what;
}

// clang-format off
const TextCompareCase kTextCompareCases[] = {
    {"null below any text", Variant::Null(), "", '.', VarCompare::Less},
    {"null below a number", Variant::Null(), "-100", '.', VarCompare::Less},
    {"number above", Variant(std::int16_t{80}), "60", '.', VarCompare::Greater},
    {"number equal", Variant(std::int16_t{60}), "60", '.', VarCompare::Equal},
    {"number below", Variant(std::int16_t{9}), "10", '.', VarCompare::Less},
    {"numbers, not texts", Variant(std::int16_t{100}), "99", '.', VarCompare::Greater},
    {"locale's separator", Variant(1.5), "1,5", ',', VarCompare::Equal},
    {"text in GBK order", Variant("张三"), "陈明", '.', VarCompare::Greater},
    {"text equal", Variant("王五"), "王五", '.', VarCompare::Equal},
    {"text, case kept", Variant("B"), "a", '.', VarCompare::Less},
    {"digits as text", Variant("100"), "99", '.', VarCompare::Less},
    {"boolean equal", Variant(true), "True", '.', VarCompare::Equal},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CompareWithTextOrders, testing::ValuesIn(kTextCompareCases));

// A text that is no number raises an error here instead of counting as unequal, and the message is
// part of what is checked.
TEST(CompareWithText, ANumberAgainstAWordIsNoConversion) {
    try {
        base::CompareWithText(Variant(std::int16_t{60}), "abc");
        ADD_FAILURE() << "compared";
    } catch (const base::EVariantError& e) {
        EXPECT_EQ(e.Message(), "Invalid variant type conversion");
    }
}

TEST(CompareWithText, ANumberUnderTheOtherSeparatorIsNoConversion) {
    const char previous = base::DecimalSeparator();
    base::SetDecimalSeparator(',');
    // Under a comma "1.5" is not a number, although the value on the left is exactly 1.5.
    EXPECT_THROW(base::CompareWithText(Variant(1.5), "1.5"), base::EVariantError);
    // Reached even if the expectation fails, since EXPECT_THROW does not leave the function; later
    // tests need the old separator.
    base::SetDecimalSeparator(previous);
}

// A filter compares every record with the same text; the text's number holds only for that
// text under that separator.
TEST(CompareWithText, FollowsAChangedTextOrSeparator) {
    const char previous = base::DecimalSeparator();
    base::SetDecimalSeparator(',');
    EXPECT_EQ(base::CompareWithText(Variant(1.5), "1,5"), VarCompare::Equal);
    // The same call again, so that the result is also checked when the text's number is already
    // kept.
    EXPECT_EQ(base::CompareWithText(Variant(1.5), "1,5"), VarCompare::Equal);
    base::SetDecimalSeparator('.');
    // The text is unchanged and only the separator differs. Reusing the number kept under the
    // comma would wrongly give Equal.
    EXPECT_THROW(base::CompareWithText(Variant(1.5), "1,5"), base::EVariantError);
    EXPECT_EQ(base::CompareWithText(Variant(1.5), "1.5"), VarCompare::Equal);
    EXPECT_EQ(base::CompareWithText(Variant(1.5), "1.4"), VarCompare::Greater);
    // "1.4" begins "1.45", and "1.55" on the next line has the same length as "1.45", so neither a
    // shared beginning nor an equal length may pass for the same text.
    EXPECT_EQ(base::CompareWithText(Variant(1.5), "1.45"), VarCompare::Greater);
    EXPECT_EQ(base::CompareWithText(Variant(1.5), "1.55"), VarCompare::Less);
    EXPECT_THROW(base::CompareWithText(Variant(std::int16_t{60}), "6o"), base::EVariantError);
    // The second failure must come just like the first: a failed conversion must not leave a
    // number behind for the next call.
    EXPECT_THROW(base::CompareWithText(Variant(std::int16_t{60}), "6o"), base::EVariantError);
    EXPECT_EQ(base::CompareWithText(Variant(std::int16_t{60}), "60"), VarCompare::Equal);
    // Going from "60" to "600" and then to "6" checks that the length counts as well as the bytes.
    EXPECT_EQ(base::CompareWithText(Variant(std::int16_t{60}), "600"), VarCompare::Less);
    EXPECT_EQ(base::CompareWithText(Variant(std::int16_t{60}), "6"), VarCompare::Greater);
    base::SetDecimalSeparator(previous);
}

// The kept conversion holds texts of up to 64 bytes; a longer one (blanks around a number) is
// converted every time, and texts that agree in their first 64 bytes stay apart.
TEST(CompareWithText, FollowsTextsLongerThanTheKeptBytes) {
    // With the two digits the texts are 2, 64, 65 and 66 bytes long, on both sides of the limit.
    // At 65 the first 64 bytes are 63 blanks and the "6", so "60" and "61" differ only in the last
    // byte, beyond the kept part.
    const std::string blanks(62, ' ');
    for (const std::string& pad : {std::string(), blanks, blanks + " ", blanks + "  "}) {
        const std::string sixty = pad + "60";
        const std::string sixtyOne = pad + "61";
        const std::string notANumber = pad + "6o";
        // The second round starts with the text that ended the first, so a repeated text is tested
        // as well as a changed one.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(base::CompareWithText(Variant(std::int16_t{60}), sixty), VarCompare::Equal)
                << sixty.size();
            EXPECT_EQ(base::CompareWithText(Variant(std::int16_t{60}), sixtyOne), VarCompare::Less)
                << sixtyOne.size();
            EXPECT_THROW(base::CompareWithText(Variant(std::int32_t{60}), notANumber),
                         base::EVariantError)
                << notANumber.size();
            // Returns to the first text right after a failed conversion, which must not affect it.
            EXPECT_EQ(base::CompareWithText(Variant(std::int32_t{61}), sixty), VarCompare::Greater)
                << sixty.size();
        }
    }
}

// An array value is refused as an operation, with a different message from the one for a text that
// cannot be converted.
TEST(CompareWithText, SeveralFieldsAreNoOperation) {
    try {
        base::CompareWithText(Variant::Array({Variant("a"), Variant("b")}), "a");
        ADD_FAILURE() << "compared";
    } catch (const base::EVariantError& e) {
        EXPECT_EQ(e.Message(), "Invalid variant operation");
    }
}

}  // namespace
