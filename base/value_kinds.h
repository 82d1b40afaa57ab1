// The value kinds that fields, controls and the provider share: for each, the text it is typed
// or stored as, and the range it holds. Every layer converts through here, so a value that one
// layer accepts is one that every other can hold and read back.
//
//   kind       range                                          text
//   SmallInt   -32768 to 32767                                decimal (StrToInt's rules)
//   Integer    -2147483648 to 2147483647                      decimal (StrToInt's rules)
//   Float      any finite double                              the user's locale (StrToFloat)
//   Currency   -922337203685477.5808 to 922337203685477.5807  exact decimal, four decimals
//   DateTime   0001-01-01 00:00:00 to 9999-12-31 23:59:59.999 'YYYY-MM-DD[ HH:MM[:SS[.fff]]]'
//   Boolean    true, false                                    True/False, T/F, 1/0, any case
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"

namespace base {

// --- whole numbers ---

struct WholeRange {
    std::int64_t min;
    std::int64_t max;
    bool Holds(std::int64_t v) const { return v >= min && v <= max; }
};
inline constexpr WholeRange kSmallintRange{-32768, 32767};
inline constexpr WholeRange kIntegerRange{INT32_MIN, INT32_MAX};

// A double that is a whole number within 64 bits, as that number; else nullopt.
std::optional<std::int64_t> WholeOfDouble(double v);

// --- currency: fixed point, scaled by 10000 ---

inline constexpr Currency kCurrencyMin{INT64_MIN};
inline constexpr Currency kCurrencyMax{INT64_MAX};

// The amount a text names, exactly: blanks around, an optional sign, digits with at most one
// decimal separator (the user's), more than four decimals rounded half away from zero; a text
// with an exponent is read as a floating point number. Nullopt when it is no number or lies
// outside the currency range.
std::optional<Currency> TextToCurrency(std::string_view text);
// The amount nearest to `v`, or nullopt when `v` is not finite or outside the currency range.
std::optional<Currency> CurrencyOfDouble(double v);
double CurrencyToDouble(Currency c);
// As the user's locale writes it: no trailing zeros, no separator for a whole amount.
std::string CurrencyToText(Currency c);

// --- date and time: days since 1899-12-30, the fraction being the time of day ---
//
// Before 1899-12-30 the whole part counts back and the fraction still runs forward: -1.25 is
// 1899-12-29 06:00.

inline constexpr std::chrono::sys_days kDayZero{std::chrono::year{1899} / 12 / 30};
inline constexpr std::chrono::year kFirstYear{1};
inline constexpr std::chrono::year kLastYear{9999};

// A calendar date and the milliseconds into that day (0 to 86399999).
struct DateTimeParts {
    std::chrono::year_month_day date;
    std::chrono::milliseconds time{0};
};

// The parts of a serial date, to the nearest millisecond; nullopt when it lies outside the range.
std::optional<DateTimeParts> DateTimeToParts(double days);
// The serial date of valid parts (date.ok(), year within the range, time within the day).
std::optional<double> PartsToDateTime(const DateTimeParts& parts);
// 'YYYY-MM-DD', then optionally ' ' or 'T' and 'HH:MM', ':SS', '.f' (one to nine digits, rounded
// to the millisecond), blanks after. Nullopt for anything else, for a day the month does not have
// (2024-02-31), a time past 23:59:59.999 and a year outside the range. Every text it reads is one
// that SQLite's date functions read as the same moment to the millisecond (they read more).
std::optional<double> TextToDateTime(std::string_view text);

enum class DateTimeStyle {
    Shown,   // 'YYYY-MM-DD', and ' HH:MM:SS' (whole seconds) when that is not 00:00:00
    Stored,  // 'YYYY-MM-DD HH:MM:SS', and '.mmm' when the milliseconds are not 0
};
// Nullopt when `days` lies outside the range.
std::optional<std::string> DateTimeToText(double days, DateTimeStyle style);

// --- true or false ---

std::optional<bool> TextToBoolean(std::string_view text);

}  // namespace base
