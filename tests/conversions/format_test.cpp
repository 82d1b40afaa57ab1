// The format routine's directives, as the class library's messages use them.
#include "base/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/exceptions.h"

namespace {

using base::Variant;

// The arguments are listed in the order the directives consume them, so "%s and %s" takes its
// first argument on the left. A pattern such as "100%%" consumes none.
struct FormatCase {
    const char* pattern;
    std::vector<Variant> args;
    std::string result;
};

class FormatFills : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFills, EachDirectiveFromItsArgument) {
    // The whole text must match. For "%.8x" the 32 bits are written unsigned and padded to eight
    // digits: 255 gives 000000ff, and -2147467259 gives 80004005, its two's complement form.
    EXPECT_EQ(base::Format(GetParam().pattern, GetParam().args), GetParam().result);
}

// clang-format off
const FormatCase kFills[] = {
    {"'%s' is not a valid integer value", {Variant("abc")}, "'abc' is not a valid integer value"},
    {"'%s' is not a valid integer value", {Variant("")}, "'' is not a valid integer value"},
    {"Method '%s' not supported by automation object", {Variant("Foo")},
     "Method 'Foo' not supported by automation object"},
    {"%s and %s", {Variant("张"), Variant("陈")}, "张 and 陈"},
    {"%d rows", {Variant(std::int32_t{42})}, "42 rows"},
    {"%d", {Variant(std::int32_t{-7})}, "-7"},
    {"%d", {Variant(std::int16_t{60})}, "60"},
    {"%g", {Variant(1.5)}, "1.5"},
    {"%g", {Variant(60.0)}, "60"},
    {"%.8x", {Variant(std::int32_t{255})}, "000000ff"},
    {"OLE error %.8x", {Variant(std::int32_t{-2147467259})}, "OLE error 80004005"},
    {"100%%", {}, "100%"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FormatFills, testing::ValuesIn(kFills));

// No expected text is stored, because the message is built from the pattern alone. The rows pair a
// directive with a value of another type, or with no value.
struct BadFormat {
    const char* pattern;
    std::vector<Variant> args;
};

class FormatRefuses : public testing::TestWithParam<BadFormat> {};

TEST_P(FormatRefuses, AnArgumentThatDoesNotFit) {
    try {
        base::Format(GetParam().pattern, GetParam().args);
        // Reached only when Format returns, so a silent conversion, such as reading "12" for %d,
        // fails the case.
        ADD_FAILURE() << GetParam().pattern << " was filled";
    } catch (const base::EConvertError& e) {
        // The message quotes the pattern and not the argument, so a missing argument reads the
        // same as one of the wrong type.
        EXPECT_EQ(e.Message(), std::string("Format '") + GetParam().pattern +
                                   "' invalid or incompatible with argument");
    }
}

// clang-format off
const BadFormat kBadFormats[] = {
    {"%d", {Variant("12")}},
    {"%s", {Variant(std::int32_t{1})}},
    {"%x", {Variant(1.5)}},
    {"%g", {Variant("1.5")}},
    {"%s", {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FormatRefuses, testing::ValuesIn(kBadFormats));

}  // namespace
