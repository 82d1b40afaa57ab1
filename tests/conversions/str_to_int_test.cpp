// Text to a signed 32-bit integer: what is accepted, what it gives, and the refusal's message.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/convert.h"
#include "base/exceptions.h"

namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
};

class StrToIntAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepts, GivesItsValue) {
    EXPECT_EQ(base::StrToInt(GetParam().text), GetParam().value) << "'" << GetParam().text << "'";
    EXPECT_EQ(base::TryStrToInt(GetParam().text), GetParam().value);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// clang-format off
const Accepted kAccepted[] = {
    {"0", 0},
    {"123", 123},
    {"007", 7},
    {"-0", 0},
    {"   42", 42},
    {"+7", 7},
    {"-7", -7},
    {" +3", 3},
    {"  -12", -12},
    {"2147483647", kMax},
    {"-2147483648", kMin},
    {"$1", 1},
    {"$ff", 255},
    {"$7FFFFFFF", kMax},
    {"$80000000", kMin},   // eight digits from 80000000 up are negative
    {"$FFFFFFFE", -2},
    {"$FFFFFFFF", -1},
    {"x1F", 31},
    {"X1f", 31},
    {"0x10", 16},
    {"0X10", 16},
    {"  $10", 16},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StrToIntAccepts, testing::ValuesIn(kAccepted));

class StrToIntRefuses : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRefuses, WithTheTextInItsMessage) {
    const std::string text = GetParam();
    EXPECT_EQ(base::TryStrToInt(text), std::nullopt) << "'" << text << "'";
    try {
        base::StrToInt(text);
        ADD_FAILURE() << "'" << text << "' was accepted";
    } catch (const base::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid integer value");
    }
}

// clang-format off
const char* const kRefused[] = {
    "",
    " ",
    "3 ",            // nothing may follow the last digit
    " 3 ",
    "1.5",
    "abc",
    "12a",
    "1e3",
    "+",
    "-",
    "--5",
    "- 5",
    "2147483648",
    "-2147483649",
    "4294967295",
    "99999999999999999999",
    "$",
    "x",
    "0x",
    "$G",
    "$FF ",
    "$100000000",    // more than 32 bits
    "-$1",           // no sign before a hexadecimal number
    "+$1",
    "-0x1",
    "１２",          // full-width digits are no digits
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StrToIntRefuses, testing::ValuesIn(kRefused));

}  // namespace
