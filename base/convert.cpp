// Text conversions with the exact acceptance rules of the class library.
#include "base/convert.h"

#include <langinfo.h>

#include <atomic>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/exceptions.h"
#include "base/format.h"

namespace base {

namespace {

// Gives 0..15, or -1 for any other character, so callers test for a negative result before using
// it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// Skips leading blanks, then takes the hexadecimal or the decimal path. Both must consume the text
// to its end, so a trailing blank is refused just as a letter is.
std::optional<std::int32_t> TryStrToInt(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    // Hexadecimal: "$", "x", "X", "0x" or "0X", no sign.
    size_t hexStart = std::string::npos;
    // No sign has been skipped yet, so "-$10" goes on to the decimal loop and fails there at the
    // "$".
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hexStart = i + 1;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexStart = i + 2;
    }
    if (hexStart != std::string::npos) {
        // A prefix with no digit after it, such as "0x", is refused rather than read as zero.
        if (hexStart >= n) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (size_t j = hexStart; j < n; ++j) {
            int d = HexDigit(text[j]);
            if (d < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<unsigned>(d);
            // Tested after each digit, so value fits 32 bits whenever it is multiplied by 16 and
            // cannot wrap, however long the text is.
            if (value > 0xFFFFFFFFull) {
                return std::nullopt;
            }
        }
        // The same 32 bits are taken as signed: "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= n) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < n; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // The bound is one above the largest positive result because the sign is applied later:
        // "-2147483648" has to pass here, while "2147483648" is caught by the check after the
        // negation.
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(const std::string& text) {
    if (auto v = TryStrToInt(text)) {
        return *v;
    }
    // The text goes in as an argument, not as part of the pattern, so a percent sign in it is
    // copied unchanged.
    throw EConvertError(Format(msg::kNotValidInteger, {text}));
}

namespace detail {

std::atomic<char> g_decimalSeparator{0};

char ReadDecimalSeparator() {
    // The environment's numeric locale, read without changing the process locale.
    const char* name = std::getenv("LC_ALL");
    // An empty variable counts as unset and passes the choice on to the next one.
    if (!name || !*name) {
        name = std::getenv("LC_NUMERIC");
    }
    if (!name || !*name) {
        name = std::getenv("LANG");
    }
    char c = '.';
    if (name && *name) {
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0))) {
            const char* radix = nl_langinfo_l(RADIXCHAR, loc);
            // The separator is held in a single char, so a radix of several bytes leaves '.' in
            // place, as does a locale that cannot be opened.
            if (radix && std::strlen(radix) == 1) {
                c = radix[0];
            }
            freelocale(loc);
        }
    }
    // Later calls of DecimalSeparator answer from this value. It is never 0 here, which that
    // function takes as not yet known.
    g_decimalSeparator.store(c);
    return c;
}

}  // namespace detail

void SetDecimalSeparator(char separator) {
    detail::g_decimalSeparator.store(separator);
}

// Checks the grammar itself while building a plain copy, then lets from_chars compute the value.
// With ',' as separator, " -1,5E+3 " becomes "-1.5e+3" and gives -1500.
std::optional<double> TryStrToFloat(const std::string& text) {
    const char sep = DecimalSeparator();
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    while (n > i && text[n - 1] == ' ') {
        --n;
    }
    std::string plain;  // the number in the C form that from_chars reads
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        // A plus sign is dropped, because from_chars does not accept one in front of a number.
        if (text[i] == '-') {
            plain += '-';
        }
        ++i;
    }
    size_t digits = 0;
    bool seenSep = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            ++digits;
        } else if (c == sep && !seenSep) {
            plain += '.';
            seenSep = true;
        } else {
            break;
        }
    }
    // Digits on both sides of the separator count together, so "5," and ",5" pass while a lone
    // separator fails.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            plain += text[i++];
        }
        size_t expDigits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) {
            plain += text[i];
        }
        if (expDigits == 0) {
            return std::nullopt;
        }
    }
    // Whatever stopped the scan early is still unread: a second separator, an inner blank, a stray
    // letter.
    if (i != n) {
        return std::nullopt;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number too large for a double, such as 1e999, comes back as an error code and is refused,
    // not turned into infinity.
    if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double StrToFloat(const std::string& text) {
    if (auto v = TryStrToFloat(text)) {
        return *v;
    }
    throw EConvertError(Format(msg::kNotValidFloat, {text}));
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    char buf[64];
    // 15 significant digits, then drop what the C form adds that the user's form does not.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // The exponent is split off so that trimming touches the mantissa only: "1E+20" must keep its
    // last zero.
    size_t e = s.find('E');
    std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
    std::string exponent = e == std::string::npos ? "" : s.substr(e);
    // snprintf honours the C locale ("C" unless someone changed it): normalise to '.'.
    for (char& c : mantissa) {
        if (c == ',') {
            c = '.';
        }
    }
    size_t dot = mantissa.find('.');
    // Without a dot the zeros are significant: 100 must not shrink to 1.
    if (dot != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') {
            mantissa.pop_back();
        }
        if (!mantissa.empty() && mantissa.back() == '.') {
            mantissa.pop_back();
        }
        dot = mantissa.find('.');
        if (dot != std::string::npos) {
            mantissa[dot] = DecimalSeparator();
        }
    }
    // The C form has a sign right after the E and at least two digits, so index 1 is the sign; the
    // loop leaves at least one digit.
    if (!exponent.empty()) {
        // "E+05" -> "E+5", as the class library writes exponents.
        char sign = exponent[1];
        std::string digits = exponent.substr(2);
        while (digits.size() > 1 && digits[0] == '0') {
            digits.erase(0, 1);
        }
        exponent = std::string("E") + sign + digits;
    }
    return mantissa + exponent;
}

}  // namespace base
