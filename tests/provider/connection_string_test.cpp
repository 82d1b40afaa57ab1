// Touches no store.
// Connection strings: the three forms the programs use, quoting, and malformed text.
#include <gtest/gtest.h>

#include <ostream>

#include "base/exceptions.h"
#include "provider/provider.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The connection component's string, pair by pair, exactly as the programs store it.
const char* const kConnectionComponentForm =
    "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;Data Source=STUDENTS1.mdb;"
    "Mode=Share Deny None;Extended Properties=\"\";Jet OLEDB:System database=\"\";"
    "Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=5;"
    "Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;"
    "Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database Password=\"\";"
    "Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;"
    "Jet OLEDB:Don't Copy Locale on Compact=False;"
    "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False";

// The whole list is compared, so the order of the pairs and the spelling of the keys count too. A
// pair whose value is "" must stay in the list with an empty value, and the apostrophe in "Don't"
// must not begin a quoted part, because it stands inside a key.
TEST(ConnectionString, TheConnectionComponentFormParsesPairByPair) {
    Pairs expected = {
        {"Provider", "Microsoft.Jet.OLEDB.4.0"},
        {"Password", ""},
        {"User ID", "Admin"},
        {"Data Source", "STUDENTS1.mdb"},
        {"Mode", "Share Deny None"},
        {"Extended Properties", ""},
        {"Jet OLEDB:System database", ""},
        {"Jet OLEDB:Registry Path", ""},
        {"Jet OLEDB:Database Password", ""},
        {"Jet OLEDB:Engine Type", "5"},
        {"Jet OLEDB:Database Locking Mode", "1"},
        {"Jet OLEDB:Global Partial Bulk Ops", "2"},
        {"Jet OLEDB:Global Bulk Transactions", "1"},
        {"Jet OLEDB:New Database Password", ""},
        {"Jet OLEDB:Create System Database", "False"},
        {"Jet OLEDB:Encrypt Database", "False"},
        {"Jet OLEDB:Don't Copy Locale on Compact", "False"},
        {"Jet OLEDB:Compact Without Replica Repair", "False"},
        {"Jet OLEDB:SFP", "False"},
    };
    EXPECT_EQ(provider::ParseConnectionString(kConnectionComponentForm), expected);
}

// The name becomes part of the test's name through the generator below, so it must be unique in
// the table and hold only letters, digits or underscores.
struct ParseCase {
    const char* name;
    const char* text;
    // These are listed in the order of the text, with quotes and outer blanks already removed.
    Pairs pairs;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParsesTo : public ::testing::TestWithParam<ParseCase> {};

// The text here is well formed, so an exception from the parser is not caught and GoogleTest
// reports it as a failure.
TEST_P(ParsesTo, Pairs) {
    EXPECT_EQ(provider::ParseConnectionString(GetParam().text), GetParam().pairs);
}

// In "x;""y"".mdb" the semicolon is inside the quotes and does not end the pair, and each doubled
// quote stands for one, which gives x;"y".mdb. In Extended Properties=a=b only the first equals
// sign divides key from value, so the value is a=b. Blanks are trimmed at the ends of a key or
// value but kept inside, as in "a b.mdb". Empty text gives an empty list, not an error.
INSTANTIATE_TEST_SUITE_P(
    ConnectionString, ParsesTo,
    ::testing::Values(
        ParseCase{"DataSetForm",
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb;"
                  "Persist Security Info=False",
                  {{"Provider", "Microsoft.Jet.OLEDB.4.0"},
                   {"Data Source", "STUDENTS1.mdb"},
                   {"Persist Security Info", "False"}}},
        ParseCase{"ObjectForm",
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=MOVE.mdb",
                  {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", "MOVE.mdb"}}},
        ParseCase{"BlanksAroundKeysAndValues",
                  "  Provider = Microsoft.Jet.OLEDB.4.0 ;  Data Source =  a b.mdb  ",
                  {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", "a b.mdb"}}},
        ParseCase{"QuotedValueHoldsSemicolonAndQuote",
                  "Data Source=\"x;\"\"y\"\".mdb\";Mode=Read",
                  {{"Data Source", "x;\"y\".mdb"}, {"Mode", "Read"}}},
        ParseCase{"SingleQuotes", "Data Source='it''s.mdb'", {{"Data Source", "it's.mdb"}}},
        ParseCase{"EmptyQuotedValue", "Password=\"\"", {{"Password", ""}}},
        ParseCase{"EmptyPairsSkipped",
                  ";Provider=P;;Data Source=d;",
                  {{"Provider", "P"}, {"Data Source", "d"}}},
        ParseCase{"ValueHoldsEquals", "Extended Properties=a=b", {{"Extended Properties", "a=b"}}},
        ParseCase{"EmptyText", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    const char* text;
    const char* names;  // what the message must show
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

// Only EProviderError counts as a refusal; another exception type passes the handler and fails the
// test.
TEST_P(Malformed, IsRefusedWithAClearMessage) {
    try {
        provider::ParseConnectionString(GetParam().text);
        // FAIL records the failure and returns, so accepted text never reaches the message checks.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const base::EProviderError& e) {
        EXPECT_NE(e.Message().find("Invalid connection string"), std::string::npos) << e.Message();
        // The fixed opening alone would not tell the user which pair is wrong, so the message must
        // also show the key, or say that the key is missing.
        EXPECT_NE(e.Message().find(GetParam().names), std::string::npos) << e.Message();
    }
}

// One bad pair refuses the whole text: "Provider=P;Data Source" fails although its first pair is
// good. In the last case the quoted value ends after a, and the b before the semicolon makes it
// malformed.
INSTANTIATE_TEST_SUITE_P(
    ConnectionString, Malformed,
    ::testing::Values(MalformedCase{"PairWithoutEquals", "Provider=P;Data Source", "Data Source"},
                      MalformedCase{"ValueWithoutKey", "=STUDENTS1.mdb", "without a key"},
                      MalformedCase{"UnterminatedQuote", "Data Source=\"abc", "Data Source"},
                      MalformedCase{"TextAfterQuote", "Data Source=\"a\"b;", "Data Source"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lookup ignores case in the key, while the value comes back as written.
TEST(ConnectionString, KeysAreFoundRegardlessOfCase) {
    Pairs pairs = provider::ParseConnectionString(kConnectionComponentForm);
    EXPECT_EQ(provider::FindConnectionValue(pairs, "data source"), "STUDENTS1.mdb");
    EXPECT_EQ(provider::FindConnectionValue(pairs, "PROVIDER"), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(provider::FindConnectionValue(pairs, "jet oledb:sfp"), "False");
    // An absent key gives nullopt, which callers can tell from a key that is present with an empty
    // value.
    EXPECT_EQ(provider::FindConnectionValue(pairs, "Initial Catalog"), std::nullopt);
}

// The two keys differ in case, so this also shows that they count as the same key: the lookup
// gives b.mdb, not a.mdb. Only the lookup's result is checked, not how many pairs the parser
// returns.
TEST(ConnectionString, ALaterPairOverridesAnEarlierOne) {
    Pairs pairs = provider::ParseConnectionString("Data Source=a.mdb;data source=b.mdb");
    EXPECT_EQ(provider::FindConnectionValue(pairs, "Data Source"), "b.mdb");
}

}  // namespace
