// Text to floating point under the user's decimal separator.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/convert.h"

namespace {

struct FloatCase {
    char separator;
    const char* text;
    std::optional<double> value;  // nullopt: refused
};

class TryStrToFloatUnderSeparator : public testing::TestWithParam<FloatCase> {
protected:
    // The separator is shared state outside the fixture, so it is saved before the test body
    // changes it.
    void SetUp() override { previous_ = base::DecimalSeparator(); }
    // Runs after a failed expectation too, so a comma set by one case does not reach the next
    // test.
    void TearDown() override { base::SetDecimalSeparator(previous_); }

private:
    char previous_ = '.';
};

TEST_P(TryStrToFloatUnderSeparator, ReadsOnlyTheLocalesForm) {
    const FloatCase& c = GetParam();
    // Must come before the conversion, which takes no separator of its own: "1,5" gives 1.5 under
    // a comma and is refused under a point.
    base::SetDecimalSeparator(c.separator);
    // Exact equality works because the expected values, such as -0.25, are exact in binary. A
    // refusal equals only nullopt, so it can't pass for zero.
    EXPECT_EQ(base::TryStrToFloat(c.text), c.value)
        << "'" << c.text << "' with separator '" << c.separator << "'";
}

// clang-format off
const FloatCase kFloatCases[] = {
    {'.', "1.5", 1.5},
    {'.', "-0.25", -0.25},
    {'.', "60", 60.0},
    {'.', "  2 ", 2.0},
    {'.', "1e3", 1000.0},
    {'.', "1,5", std::nullopt},
    {',', "1,5", 1.5},
    {',', "-0,25", -0.25},
    {',', "60", 60.0},
    {',', "1.5", std::nullopt},   // the C form is not the user's form here
    {',', "1,2,3", std::nullopt},
    {'.', "", std::nullopt},
    {'.', " ", std::nullopt},
    {'.', "abc", std::nullopt},
    {'.', "1.5x", std::nullopt},
    {'.', "1e", std::nullopt},
    {'.', "-", std::nullopt},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, TryStrToFloatUnderSeparator, testing::ValuesIn(kFloatCases));

}  // namespace
