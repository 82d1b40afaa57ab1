// The text conversions the programs rely on, with their exact rules.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace base {

// Text to a signed 32-bit integer. Accepted: blanks before; then either an optional "+" or "-"
// with decimal digits in -2^31..2^31-1, or hexadecimal digits after "$", "x", "X", "0x" or "0X"
// with no sign, up to 32 bits, values from 80000000 up taken as negative; nothing after the
// last digit. Anything else raises EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);
std::optional<std::int32_t> TryStrToInt(const std::string& text);

// Text to a double under the user's locale: blanks around, an optional sign, digits with at
// most one decimal separator (the locale's), an optional exponent. Empty or anything else
// fails. Raising form: EConvertError "'%s' is not a valid floating point value".
std::optional<double> TryStrToFloat(const std::string& text);
double StrToFloat(const std::string& text);

// A floating point number as the user's locale writes it: up to 15 significant digits, no
// trailing zeros, the locale's decimal separator, exponent form only for very large or small.
std::string FloatToStr(double value);

namespace detail {
// The separator once known (0 before the first use); read inline, as a filter's comparison asks
// for it on every record.
extern std::atomic<char> g_decimalSeparator;
// Reads the environment's numeric locale and keeps the answer.
char ReadDecimalSeparator();
}  // namespace detail

// The user's decimal separator, taken from the environment's numeric locale on first use.
inline char DecimalSeparator() {
    const char c = detail::g_decimalSeparator.load(std::memory_order_relaxed);
    return c != 0 ? c : detail::ReadDecimalSeparator();
}
// Tests (and the application object, once Qt has read the locale) may set it.
void SetDecimalSeparator(char separator);

}  // namespace base
