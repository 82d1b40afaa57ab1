// Each value kind's text and range (table in value_kinds.h).
#include "base/value_kinds.h"

#include <cmath>
#include <cstdio>

#include "base/component.h"
#include "base/convert.h"

namespace base {

namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::sys_days;

constexpr std::int64_t kMsPerDay = 86400000;
// 2^63: a double below it and at or above its negative converts to a 64-bit integer.
constexpr double kTwo63 = 9223372036854775808.0;

// Returns a view into the caller's characters, so it must not outlive them. Only blanks go; a tab
// stays and makes the later parsing fail.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// --- currency ---

// magnitude * 10 + d, or false when that passes 64 bits (far beyond any amount).
bool Push(std::uint64_t& magnitude, unsigned d) {
    // Dividing the limit instead of multiplying the magnitude tests for overflow without causing
    // one; on false the magnitude is unchanged.
    if (magnitude > (UINT64_MAX - d) / 10) {
        return false;
    }
    magnitude = magnitude * 10 + d;
    return true;
}

// The digits of an amount without an exponent, scaled by 10000 and rounded, as a magnitude.
// Nullopt for no digits, anything else, or more than 64 bits.
std::optional<std::uint64_t> ScaledMagnitude(std::string_view text, char separator) {
    std::uint64_t magnitude = 0;
    size_t digits = 0;
    size_t decimals = 0;
    bool seenSeparator = false;
    bool roundUp = false;
    for (char c : text) {
        // A second separator is not caught here and fails the digit test below.
        if (c == separator && !seenSeparator) {
            seenSeparator = true;
            continue;
        }
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        ++digits;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Digits before the separator and the first four after it enter the magnitude. "12.34567"
        // gives 123456, the 7 sets roundUp, and the result is 123457. Digits after the fifth
        // decimal change nothing but must still be digits.
        if (!seenSeparator || decimals < 4) {
            if (!Push(magnitude, d)) {
                return std::nullopt;
            }
            decimals += seenSeparator ? 1 : 0;
        } else if (decimals == 4) {
            roundUp = d >= 5;  // the first digit dropped decides
            ++decimals;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    // Fills up to four decimals so that the scale is the same for each input: "1.5" is 15 after
    // the loop and 15000 after three zeros.
    for (; decimals < 4; ++decimals) {
        if (!Push(magnitude, 0)) {
            return std::nullopt;
        }
    }
    if (roundUp) {
        if (magnitude == UINT64_MAX) {
            return std::nullopt;
        }
        ++magnitude;
    }
    return magnitude;
}

// --- date and time ---

// Reads exactly `count` digits at `pos`.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    // On failure pos stays where it was, but out may already hold part of the number, so callers
    // use it only after true.
    if (pos + count > text.size()) {
        return false;
    }
    out = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!IsDigit(text[pos + k])) {
            return false;
        }
        out = out * 10 + (text[pos + k] - '0');
    }
    pos += count;
    return true;
}

// Moves pos only on a match, so a caller can try one character after another at the same place.
bool ReadChar(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// 'YYYY-MM-DD', a day the calendar has.
std::optional<std::chrono::year_month_day> ReadDate(std::string_view text, size_t& pos) {
    int y = 0, m = 0, d = 0;
    if (!ReadDigits(text, pos, 4, y) || !ReadChar(text, pos, '-') || !ReadDigits(text, pos, 2, m) ||
        !ReadChar(text, pos, '-') || !ReadDigits(text, pos, 2, d)) {
        return std::nullopt;
    }
    std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{unsigned(m)},
                                     std::chrono::day{unsigned(d)}};
    // The digits alone allow month 13 or 2023-02-29; ok() refuses them. The range of years is left
    // to PartsToDateTime.
    if (!date.ok()) {
        return std::nullopt;
    }
    return date;
}

// 'SS[.f...]' as seconds, with at most nine decimals. The arithmetic is the one SQLite's date
// functions use, so that a time read from a file and SQLite's julianday() of it agree to the
// millisecond.
std::optional<double> ReadSeconds(std::string_view text, size_t& pos) {
    int whole = 0;
    if (!ReadDigits(text, pos, 2, whole) || whole > 59) {
        return std::nullopt;
    }
    double fraction = 0;
    // The point is taken only with a digit behind it. In "07." it stays unread, and TextToDateTime
    // then refuses the text for what is left over.
    if (pos + 1 < text.size() && text[pos] == '.' && IsDigit(text[pos + 1])) {
        ++pos;
        double scale = 1.0;
        for (int n = 0; pos < text.size() && IsDigit(text[pos]); ++pos, ++n) {
            if (n == 9) {
                return std::nullopt;
            }
            fraction = fraction * 10.0 + (text[pos] - '0');
            scale *= 10.0;
        }
        // With at most nine digits both numbers are exact in a double, so this one division is the
        // only rounding in the fraction: "25" is 25 / 100.
        fraction /= scale;
    }
    return whole + fraction;
}

// 'HH:MM[:SS[.f...]]' in milliseconds from the start of the day, rounded to the millisecond: a
// time that rounds up to 24:00:00.000 is the start of the next day.
std::optional<std::int64_t> ReadTime(std::string_view text, size_t& pos) {
    int h = 0, mi = 0;
    if (!ReadDigits(text, pos, 2, h) || !ReadChar(text, pos, ':') ||
        !ReadDigits(text, pos, 2, mi) || h > 23 || mi > 59) {
        return std::nullopt;
    }
    double seconds = 0;
    // Seconds may be missing, but once the second colon is there they must follow.
    if (ReadChar(text, pos, ':')) {
        auto s = ReadSeconds(text, pos);
        if (!s) {
            return std::nullopt;
        }
        seconds = *s;
    }
    // Adding 0.5 before the cut rounds to the nearest millisecond. 23:59:59.9996 gives 86340000 +
    // 60000 = 86400000, a full day, which the caller has to carry over.
    return (static_cast<std::int64_t>(h) * 3600 + mi * 60) * 1000 +
           static_cast<std::int64_t>(seconds * 1000 + 0.5);
}

bool YearInRange(std::chrono::year y) {
    return y >= kFirstYear && y <= kLastYear;
}

}  // namespace

std::optional<std::int64_t> WholeOfDouble(double v) {
    // The upper bound is exclusive because 2^63 itself does not fit, and casting a double out of
    // range is undefined. NaN and infinity stop at the first test.
    if (!std::isfinite(v) || std::nearbyint(v) != v || !(v >= -kTwo63 && v < kTwo63)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(v);
}

std::optional<Currency> TextToCurrency(std::string_view text) {
    text = Trimmed(text);
    // Only a text with an exponent goes through a double. Other texts are read digit by digit in
    // whole numbers, so decimals such as 0.1 pick up no binary error.
    if (text.find_first_of("eE") != std::string_view::npos) {
        auto v = TryStrToFloat(std::string(text));
        return v ? CurrencyOfDouble(*v) : std::nullopt;
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    auto magnitude = ScaledMagnitude(text, DecimalSeparator());
    if (!magnitude) {
        return std::nullopt;
    }
    // The negative side reaches one unit further: "-922337203685477.5808" is accepted with '.' as
    // separator, and the same amount without the sign is not.
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
    if (*magnitude > limit) {
        return std::nullopt;
    }
    if (negative) {
        // -(2^63) has no positive counterpart: negate in unsigned arithmetic.
        return Currency{static_cast<std::int64_t>(0 - *magnitude)};
    }
    return Currency{static_cast<std::int64_t>(*magnitude)};
}

std::optional<Currency> CurrencyOfDouble(double v) {
    const double units = v * 10000.0;
    // Tests the product, not v, because a finite v can still overflow to infinity when multiplied.
    if (!std::isfinite(units) || !(units >= -kTwo63 && units < kTwo63)) {
        return std::nullopt;
    }
    // Rounded half away from zero as SQLite's round() does it, so that an amount read from a file
    // and the file's own round(c * 10000) agree. From 2^52 on every double is whole.
    if (std::fabs(units) >= 4503599627370496.0) {
        return Currency{static_cast<std::int64_t>(units)};
    }
    // The cast cuts toward zero, so the half is added in the direction of the sign: -2.5 becomes
    // -3.0 and gives -3.
    return Currency{static_cast<std::int64_t>(units + (units < 0 ? -0.5 : 0.5))};
}

double CurrencyToDouble(Currency c) {
    return static_cast<double>(c.scaled) / 10000.0;
}

std::string CurrencyToText(Currency c) {
    const std::int64_t v = c.scaled;
    const bool negative = v < 0;
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing; the 1 is put back
    // in unsigned arithmetic.
    const std::uint64_t u =
        negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    // The extra 10000 keeps leading zeros: for 20500 the remainder 500 becomes "10500", then
    // "0500", then "05", and the result is 2.05.
    std::string frac = std::to_string(10000 + u % 10000).substr(1);
    while (!frac.empty() && frac.back() == '0') {
        frac.pop_back();
    }
    // The sign is written separately because the whole part may be 0: -500 units must give -0.05.
    std::string out = (negative ? "-" : "") + std::to_string(u / 10000);
    if (!frac.empty()) {
        out += DecimalSeparator();
        out += frac;
    }
    return out;
}

std::optional<DateTimeParts> DateTimeToParts(double serial) {
    // A coarse limit that keeps the day count small enough for the calendar conversion; the year
    // test below draws the real border.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) {
        return std::nullopt;
    }
    const double whole = std::trunc(serial);
    auto day = static_cast<std::int64_t>(whole);
    // The fraction counts forward from midnight even when the serial is negative: -1.25 is 06:00
    // on the day before kDayZero, not 18:00 two days before.
    std::int64_t ms = std::llround(std::fabs(serial - whole) * static_cast<double>(kMsPerDay));
    // Rounding can reach a full day, which is midnight of the next day; the step is +1 for
    // negative days too, as time runs forward within each.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += 1;
    }
    DateTimeParts parts{std::chrono::year_month_day{kDayZero + days{day}}, milliseconds{ms}};
    if (!YearInRange(parts.date.year())) {
        return std::nullopt;
    }
    return parts;
}

std::optional<double> PartsToDateTime(const DateTimeParts& parts) {
    const std::int64_t ms = parts.time.count();
    if (!parts.date.ok() || !YearInRange(parts.date.year()) || ms < 0 || ms >= kMsPerDay) {
        return std::nullopt;
    }
    const std::int64_t day = (sys_days{parts.date} - kDayZero).count();
    const double frac = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    // The reverse of DateTimeToParts: before day zero the time is subtracted, so day -1 at 06:00
    // gives -1.25.
    return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

std::optional<double> TextToDateTime(std::string_view text) {
    // Only trailing blanks are dropped; a leading one makes ReadDate fail. A date alone means
    // midnight.
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    size_t pos = 0;
    auto date = ReadDate(text, pos);
    if (!date) {
        return std::nullopt;
    }
    std::int64_t ms = 0;
    if (pos < text.size()) {
        if (!ReadChar(text, pos, ' ') && !ReadChar(text, pos, 'T')) {
            return std::nullopt;
        }
        auto time = ReadTime(text, pos);
        if (!time || pos != text.size()) {
            return std::nullopt;
        }
        ms = *time;
    }
    // PartsToDateTime refuses a time of a full day, so it is carried here: 2023-12-31
    // 23:59:59.9996 becomes 2024-01-01 00:00.
    if (ms >= kMsPerDay) {
        date = std::chrono::year_month_day{sys_days{*date} + days{1}};
        ms -= kMsPerDay;
    }
    return PartsToDateTime({*date, milliseconds{ms}});
}

std::optional<std::string> DateTimeToText(double serial, DateTimeStyle style) {
    auto parts = DateTimeToParts(serial);
    if (!parts) {
        return std::nullopt;
    }
    std::int64_t ms = parts->time.count();
    if (style == DateTimeStyle::Shown) {
        ms -= ms % 1000;  // cut, not rounded: 23:59:59.9 stays on its day
    }
    const auto& d = parts->date;
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                          static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    // The stored form has a time in every case. The shown form omits midnight, and because the
    // milliseconds were cut first, half a second past midnight shows the date alone.
    if (style == DateTimeStyle::Stored || ms != 0) {
        n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), " %02d:%02d:%02d",
                           static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                           static_cast<int>(ms / 1000 % 60));
    }
    // Written only when not zero, right after the seconds at offset n: 45296789 ms gives 12:34:56
    // and then ".789".
    if (style == DateTimeStyle::Stored && ms % 1000 != 0) {
        std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03d",
                      static_cast<int>(ms % 1000));
    }
    return std::string(buf);
}

// Nullopt for an empty or unknown text keeps "not a boolean" apart from false.
std::optional<bool> TextToBoolean(std::string_view text) {
    const std::string t(Trimmed(text));
    if (SameText(t, "true") || SameText(t, "t") || t == "1") {
        return true;
    }
    if (SameText(t, "false") || SameText(t, "f") || t == "0") {
        return false;
    }
    return std::nullopt;
}

}  // namespace base
