// A variant as text: the plain conversion (AsString), which refuses a null, and the lenient one
// (VarToStr), which gives the empty text for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/convert.h"
#include "base/exceptions.h"
#include "base/variant.h"

namespace {

using base::Variant;

struct TextCase {
    // Names the row in failure messages, where an empty text would not tell the cases apart.
    const char* what;
    Variant value;
    char separator;
    std::string text;
};

class VariantAsText : public testing::TestWithParam<TextCase> {
protected:
    // The decimal separator outlives a test, so the old one is kept here and put back in TearDown,
    // even after a failure.
    void SetUp() override { previous_ = base::DecimalSeparator(); }
    void TearDown() override { base::SetDecimalSeparator(previous_); }

private:
    char previous_ = '.';
};

TEST_P(VariantAsText, BothConversionsAgreeOnAValue) {
    const TextCase& c = GetParam();
    // Set before either conversion, as neither takes a separator: 1.5 becomes "1,5" under a comma.
    base::SetDecimalSeparator(c.separator);
    // Both conversions are held to the same expected text, which shows that they agree as well as
    // that they are right.
    EXPECT_EQ(c.value.AsString(), c.text) << c.what;
    EXPECT_EQ(base::VarToStr(c.value), c.text) << c.what;
}

// clang-format off
const TextCase kTextCases[] = {
    {"empty", Variant(), '.', ""},
    {"text", Variant("张三"), '.', "张三"},
    {"empty text", Variant(""), '.', ""},
    {"text with a tab", Variant("a\tb"), '.', "a\tb"},
    {"small integer", Variant(std::int16_t{80}), '.', "80"},
    {"negative small integer", Variant(std::int16_t{-5}), '.', "-5"},
    {"integer", Variant(std::int32_t{2147483647}), '.', "2147483647"},
    {"whole double", Variant(60.0), '.', "60"},
    {"double", Variant(1.5), '.', "1.5"},
    {"double, comma locale", Variant(1.5), ',', "1,5"},
    {"currency", Variant(base::Currency{12500}), '.', "1.25"},
    {"true", Variant(true), '.', "True"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, VariantAsText, testing::ValuesIn(kTextCases));

TEST(VariantAsString, RefusesANull) {
    try {
        (void)Variant::Null().AsString();
        // Reached only if AsString returned. An empty variant does convert, to the empty text, so
        // null and empty must stay distinct.
        ADD_FAILURE() << "a null was converted";
    } catch (const base::EVariantError& e) {
        EXPECT_EQ(e.Message(), "Invalid variant type conversion");
    }
}

TEST(VarToStr, GivesTheEmptyTextForANull) {
    // The same null that makes AsString throw gives plain empty text here, so the result can't
    // tell a null from an empty text.
    EXPECT_EQ(base::VarToStr(Variant::Null()), "");
}

}  // namespace
