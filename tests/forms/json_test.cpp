// The JSON reader under the window definitions: document order, texts, and where a fault is.
#include "forms/json.h"

#include <gtest/gtest.h>

#include "base/exceptions.h"

namespace {

using forms::json::Parse;
using forms::json::Value;

TEST(Json, KeepsMembersInDocumentOrder) {
    Value v = Parse(R"({"Top": 1, "Left": 2, "Caption": "x", "Active": true})");
    ASSERT_EQ(v.type, Value::Type::Object);
    std::vector<std::string> keys;
    for (const auto& [k, m] : v.object) {
        keys.push_back(k);
    }
    // The keys are compared as an ordered list, so a reader that sorted them would give Active,
    // Caption, Left, Top and fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"Top", "Left", "Caption", "Active"}));
}

TEST(Json, ReadsEveryKindOfValue) {
    Value v = Parse(R"([-11, 0.5, 1e2, true, false, null, "t", [], {}])");
    ASSERT_EQ(v.array.size(), 9u);
    // Exact comparison is sound here, as -11, 0.5 and 100 all have exact binary forms.
    EXPECT_EQ(v.array[0].number, -11);
    EXPECT_EQ(v.array[1].number, 0.5);
    EXPECT_EQ(v.array[2].number, 100);
    EXPECT_TRUE(v.array[3].boolean);
    EXPECT_EQ(v.array[4].type, Value::Type::Boolean);
    EXPECT_FALSE(v.array[4].boolean);
    EXPECT_EQ(v.array[5].type, Value::Type::Null);
    EXPECT_EQ(v.array[6].string, "t");
    EXPECT_EQ(v.array[7].type, Value::Type::Array);
    EXPECT_EQ(v.array[8].type, Value::Type::Object);
}

TEST(Json, DecodesEscapesToUtf8AndKeepsUtf8AsItIs) {
    // The raw string hands the escapes to the parser undecoded. The last text is a surrogate pair:
    // 0x10000 + (0x3D << 10) + 0x200 gives U+1F600, which is the four bytes F0 9F 98 80 in UTF-8.
    Value v = Parse(R"(["\u6210\u7ee9\u5355", "成绩单", "a\tb\r\n\"\\\/", "\ud83d\ude00"])");
    EXPECT_EQ(v.array[0].string, "成绩单");
    EXPECT_EQ(v.array[1].string, "成绩单");
    EXPECT_EQ(v.array[2].string, "a\tb\r\n\"\\/");
    EXPECT_EQ(v.array[3].string, "\xF0\x9F\x98\x80");
}

TEST(Json, RemembersWhereEachValueStands) {
    Value v = Parse(R"({"a": [1, "x"]})");
    // Offsets count from zero, and a value starts at its first character: the bracket is at 6, and
    // the opening quote of "x" at 10.
    EXPECT_EQ(v.object[0].value.offset, 6u);
    EXPECT_EQ(v.object[0].value.array[1].offset, 10u);
}

struct FaultCase {
    // The message starts with the offset, since the test puts only the fixed prefix before it.
    std::string text;
    std::string message;
};

// GoogleTest finds this by argument lookup and prints a case by its message.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.message;
}

class JsonFault : public testing::TestWithParam<FaultCase> {};

TEST_P(JsonFault, IsReportedWithItsOffset) {
    try {
        Parse(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const base::EReadError& e) {
        EXPECT_EQ(e.Message(), "Malformed window definition at offset " + GetParam().message);
    }
}

// An offset names the place where reading could not go on. In [01] the 0 is a whole number, so the
// 1 at offset 2 stands where a comma or bracket belongs. A broken UTF-8 sequence is reported at
// its lead byte, and a repeated member at its second name.
INSTANTIATE_TEST_SUITE_P(
    Faults, JsonFault,
    testing::Values(
        FaultCase{R"({"a": 1 "b": 2})", "8: ',' or '}' expected"},
        FaultCase{R"({"a": 1,})", "8: a member name in double quotes expected"},
        FaultCase{R"([1, 2,])", "6: a value expected"},
        FaultCase{R"({"a": "open)", "11: closing '\"' expected"},
        FaultCase{"[\"tab\there\"]", "5: a control character in a text; write it as an escape"},
        FaultCase{R"(["\q"])", "3: an unknown escape"},
        FaultCase{"[\"\xC3\x28\"]", "2: a byte that is not UTF-8"},
        FaultCase{"[\"\xE6\x88\"]", "2: a byte that is not UTF-8"},
        FaultCase{R"({"a": 1, "a": 2})", "9: member \"a\" given twice"},
        FaultCase{R"({} {})", "3: end of text expected after the value"},
        FaultCase{R"([01])", "2: ',' or ']' expected"},
        FaultCase{R"([tru])", "1: a value expected"},
        FaultCase{"", "0: a value expected, found the end of the text"},
        FaultCase{std::string(100, '[') + std::string(100, ']'), "65: nesting too deep"}));

}  // namespace
