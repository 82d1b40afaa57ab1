// The value kinds' texts and ranges: currency exactly to its limits, dates on the calendar (a
// day the month lacks is refused, never moved on), their stored and shown forms, true-or-false.
#include "base/value_kinds.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

struct CurrencyCase {
    const char* text;
    // Counted in ten-thousandths, so 12.5 is 125000 and the limits are those of a signed 64-bit
    // integer.
    std::optional<std::int64_t> scaled;  // nullopt: refused
};

class CurrencyText : public testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyText, ReadsExactlyWithinTheRange) {
    auto amount = base::TextToCurrency(GetParam().text);
    // Fatal on purpose: once both sides agree on having a value, the expected one can be
    // dereferenced below.
    ASSERT_EQ(amount.has_value(), GetParam().scaled.has_value()) << GetParam().text;
    if (amount) {
        // Compared as integers, so one ten-thousandth off fails. Rounding comes before the range
        // check: 922337203685477.58075 rounds up to one unit past INT64_MAX and is refused.
        EXPECT_EQ(amount->scaled, *GetParam().scaled) << GetParam().text;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Currency, CurrencyText, testing::Values(
    CurrencyCase{"12.5", 125000},
    CurrencyCase{" -0.0001 ", -1},
    CurrencyCase{"+7", 70000},
    CurrencyCase{".5", 5000},
    CurrencyCase{"3.", 30000},
    CurrencyCase{"1.23455", 12346},     // the fifth decimal rounds half away from zero
    CurrencyCase{"-1.23455", -12346},
    CurrencyCase{"1.23449999", 12345},
    CurrencyCase{"922337203685477.5807", INT64_MAX},
    CurrencyCase{"-922337203685477.5808", INT64_MIN},
    CurrencyCase{"1.5e3", 15000000},
    CurrencyCase{"922337203685477.5808", std::nullopt},
    CurrencyCase{"922337203685477.58075", std::nullopt},
    CurrencyCase{"-922337203685477.5809", std::nullopt},
    CurrencyCase{"99999999999999999999999999999999999999", std::nullopt},
    CurrencyCase{"1e20", std::nullopt},
    CurrencyCase{"", std::nullopt},
    CurrencyCase{"-", std::nullopt},
    CurrencyCase{".", std::nullopt},
    CurrencyCase{"1.2.3", std::nullopt},
    CurrencyCase{"1,5", std::nullopt},
    CurrencyCase{"12元", std::nullopt}));
// clang-format on

TEST(Currency, ShownAsTheLocaleWritesItAndTakenFromDoublesOnlyWithinTheRange) {
    // This has 19 significant digits, more than a double can hold, so the text has to come from
    // the integer itself.
    EXPECT_EQ(base::CurrencyToText(base::kCurrencyMax), "922337203685477.5807");
    // The lower limit is one unit larger in magnitude than the upper, so negating it in 64 bits
    // would overflow.
    EXPECT_EQ(base::CurrencyToText(base::kCurrencyMin), "-922337203685477.5808");
    // Trailing zeros are dropped: 12500 is 1.2500 and shows as 1.25. A whole amount, as in the
    // next check, loses its point as well.
    EXPECT_EQ(base::CurrencyToText(base::Currency{12500}), "1.25");
    EXPECT_EQ(base::CurrencyToText(base::Currency{-70000}), "-7");
    EXPECT_EQ(base::CurrencyOfDouble(1280.5), base::Currency{12805000});
    EXPECT_EQ(base::CurrencyOfDouble(1e20), std::nullopt);
    // Scaled by 10000 this is -1e19, below the 64-bit minimum of about -9.22e18, although the
    // unscaled amount would fit.
    EXPECT_EQ(base::CurrencyOfDouble(-1e15), std::nullopt);
    // NaN compares false with both limits, so a check that only looks for values outside them
    // would let it through.
    EXPECT_EQ(base::CurrencyOfDouble(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

struct DateCase {
    const char* text;
    // Whole days from 1899-12-30, with the time of day as the fraction. Before that day the
    // fraction still runs forward from midnight: -1.25 is day -1 at 06:00, not 30 hours before day
    // 0.
    std::optional<double> days;  // nullopt: refused
    const char* stored;          // the stored form written back
    const char* shown;           // what a control shows
};

class DateText : public testing::TestWithParam<DateCase> {};

TEST_P(DateText, ReadOnTheCalendarAndWrittenBack) {
    const DateCase& c = GetParam();
    auto days = base::TextToDateTime(c.text);
    // Refused rows end here, so their empty stored and shown texts are not compared.
    ASSERT_EQ(days.has_value(), c.days.has_value()) << c.text;
    if (!days) {
        return;
    }
    // The tolerance is about 0.09 ms, wide enough for floating-point error but narrower than a
    // millisecond. It also proves that input is rounded to milliseconds: keeping all of .123456789
    // would be about 5e-9 days off.
    EXPECT_NEAR(*days, *c.days, 1e-9) << c.text;
    // Milliseconds are written only when they are not zero, while a midnight time is written out
    // in full.
    EXPECT_EQ(base::DateTimeToText(*days, base::DateTimeStyle::Stored), c.stored);
    // The shown form cuts off fractions of a second and leaves out a midnight time, so 23:59:59.5
    // shows as 23:59:59.
    EXPECT_EQ(base::DateTimeToText(*days, base::DateTimeStyle::Shown), c.shown);
    // Only acceptance is checked, since the shown form may have lost its milliseconds and so give
    // a different value.
    EXPECT_EQ(base::TextToDateTime(c.shown).has_value(), true) << "what is shown reads back";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DateTime, DateText, testing::Values(
    DateCase{"1899-12-30 00:00:00", 0.0, "1899-12-30 00:00:00", "1899-12-30"},
    DateCase{"2024-03-05 14:30:00", 45356.0 + 14.5 / 24, "2024-03-05 14:30:00",
             "2024-03-05 14:30:00"},
    DateCase{"2024-03-05 ", 45356.0, "2024-03-05 00:00:00", "2024-03-05"},
    DateCase{"2024-12-31 23:59:59.9999", 45658.0, "2025-01-01 00:00:00", "2025-01-01"},
    DateCase{"2024-03-05 10:00:00.123456789", 45356.0 + 36000.123 / 86400,
             "2024-03-05 10:00:00.123", "2024-03-05 10:00:00"},
    DateCase{"2024-03-05T08:15", 45356.0 + 8.25 / 24, "2024-03-05 08:15:00",
             "2024-03-05 08:15:00"},
    DateCase{"2024-02-29 23:59:59.5", 45351.0 + 86399.5 / 86400, "2024-02-29 23:59:59.500",
             "2024-02-29 23:59:59"},
    DateCase{"1899-12-29 06:00:00", -1.25, "1899-12-29 06:00:00", "1899-12-29 06:00:00"},
    DateCase{"1600-01-01 00:00:00", -109571.0, "1600-01-01 00:00:00", "1600-01-01"},
    DateCase{"0001-01-01", -693593.0, "0001-01-01 00:00:00", "0001-01-01"},
    DateCase{"9999-12-31 23:59:59.999", 2958465.0 + 86399.999 / 86400,
             "9999-12-31 23:59:59.999", "9999-12-31 23:59:59"},
    DateCase{"2000-02-29", 36585.0, "2000-02-29 00:00:00", "2000-02-29"},
    DateCase{"2024-02-31", std::nullopt, "", ""},
    DateCase{"2023-04-31 10:00", std::nullopt, "", ""},
    DateCase{"2023-02-29", std::nullopt, "", ""},
    DateCase{"1900-02-29", std::nullopt, "", ""},
    DateCase{"2024-13-01", std::nullopt, "", ""},
    DateCase{"2024-00-10", std::nullopt, "", ""},
    DateCase{"2024-01-00", std::nullopt, "", ""},
    DateCase{"0000-12-31", std::nullopt, "", ""},
    DateCase{"2024-03-05 24:00:00", std::nullopt, "", ""},
    DateCase{"2024-03-05 12:60", std::nullopt, "", ""},
    DateCase{"2024-03-05 12:00:60", std::nullopt, "", ""},
    DateCase{"2024-03-05 12:00:00.", std::nullopt, "", ""},
    DateCase{"2024-03-05 12:00:00.1234567890", std::nullopt, "", ""},
    DateCase{"9999-12-31 23:59:59.9999", std::nullopt, "", ""},
    DateCase{" 2024-03-05", std::nullopt, "", ""},
    DateCase{"2024-03-05  10:00", std::nullopt, "", ""},
    DateCase{"2024-03-05 14:30:00 x", std::nullopt, "", ""},
    DateCase{"2024-3-5", std::nullopt, "", ""},
    DateCase{"05.03.2024", std::nullopt, "", ""},
    DateCase{"", std::nullopt, "", ""},
    DateCase{"abc", std::nullopt, "", ""}));
// clang-format on

TEST(DateTime, TheEndsOfTheRangeAndRounding) {
    // About 9 microseconds before midnight. Rounding to milliseconds carries into the next day, so
    // the date must be taken after rounding.
    EXPECT_EQ(base::DateTimeToText(45356.0 - 1e-10, base::DateTimeStyle::Stored),
              "2024-03-05 00:00:00");
    // One day before 0001-01-01, which is -693593. The next check is one day past 9999-12-31.
    EXPECT_EQ(base::DateTimeToText(-693594.0, base::DateTimeStyle::Stored), std::nullopt);
    EXPECT_EQ(base::DateTimeToText(2958466.0, base::DateTimeStyle::Stored), std::nullopt);
    // The fraction is cut here, not rounded. Rounding 59.9 seconds up would carry into the year
    // 10000, outside the range.
    EXPECT_EQ(base::DateTimeToText(2958465.0 + 86399.9 / 86400, base::DateTimeStyle::Shown),
              "9999-12-31 23:59:59");
    // Converting infinity to an integer is undefined in C++, so it has to be refused before the
    // days are split off.
    EXPECT_EQ(
        base::DateTimeToText(std::numeric_limits<double>::infinity(), base::DateTimeStyle::Stored),
        std::nullopt);
}

TEST(Boolean, TheTextsOfTrueAndFalse) {
    // Letter case and surrounding spaces don't matter, and the first letter alone is enough.
    for (const char* t : {"True", "true", "T", "1", " TRUE "}) {
        EXPECT_EQ(base::TextToBoolean(t), true) << t;
    }
    for (const char* t : {"False", "f", "0"}) {
        // Comparing with false tells a real false from a refusal, because nullopt equals neither
        // true nor false.
        EXPECT_EQ(base::TextToBoolean(t), false) << t;
    }
    // Numbers other than 1 and 0 are refused, so -1 does not count as true.
    for (const char* t : {"", "yes", "2", "-1", "真"}) {
        EXPECT_EQ(base::TextToBoolean(t), std::nullopt) << t;
    }
}

TEST(Whole, DoublesThatAreWholeNumbers) {
    EXPECT_EQ(base::WholeOfDouble(3.0), 3);
    // This is -2^53; up to that magnitude a double holds every whole number exactly.
    EXPECT_EQ(base::WholeOfDouble(-9007199254740992.0), -9007199254740992LL);
    EXPECT_EQ(base::WholeOfDouble(3.75), std::nullopt);
    // This is 2^63, one past INT64_MAX. INT64_MAX itself rounds to 2^63 as a double, so a "not
    // greater than" check against it would wrongly accept this value.
    EXPECT_EQ(base::WholeOfDouble(9223372036854775808.0), std::nullopt);
    EXPECT_TRUE(base::kSmallintRange.Holds(-32768));
    // The first value past the 16-bit maximum; the lower limit checked above belongs to the range.
    EXPECT_FALSE(base::kSmallintRange.Holds(32768));
}

}  // namespace
