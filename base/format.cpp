// The format routine.
#include "base/format.h"

#include <cctype>
#include <cstdio>

#include "base/convert.h"
#include "base/exceptions.h"

namespace base {

namespace {

// Throws in every case, which is why the checks in Format can go straight on to use the argument
// after calling it.
[[noreturn]] void Incompatible(const std::string& pattern) {
    throw EConvertError("Format '" + pattern + "' invalid or incompatible with argument");
}

// Decides by the stored type, not the value: a double holding 3.0 is not whole here and makes %d
// fail.
bool IsWhole(const Variant& v) {
    return v.Type() == VarType::Smallint || v.Type() == VarType::Integer;
}

// Width is a minimum counted in bytes: longer text is never cut, and -1 (no width given) or 0 adds
// nothing. "42" at width 5 gets three blanks in front, or behind when left is set.
std::string Pad(std::string s, int width, bool left) {
    if (width > 0 && static_cast<int>(s.size()) < width) {
        std::string fill(static_cast<size_t>(width) - s.size(), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

}  // namespace

// Copies plain characters and replaces each directive, read in the order minus sign, width,
// precision, letter. Each directive takes the next argument, "%%" takes none, and arguments left
// over at the end are ignored.
std::string Format(const std::string& pattern, const std::vector<Variant>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= pattern.size()) {
            Incompatible(pattern);
        }
        if (pattern[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        if (pattern[i] == '-') {
            left = true;
            ++i;
        }
        // -1 marks a part that is absent, so "%.0s" (precision 0, an empty text) differs from "%s"
        // (no cut).
        int width = -1, precision = -1;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            width = (width < 0 ? 0 : width) * 10 + (pattern[i++] - '0');
        }
        if (i < pattern.size() && pattern[i] == '.') {
            precision = 0;
            ++i;
            while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
                precision = precision * 10 + (pattern[i++] - '0');
            }
        }
        // Covers both a pattern that ends inside a directive, such as "%-5", and one with more
        // directives than arguments, before either is indexed.
        if (i >= pattern.size() || next >= args.size()) {
            Incompatible(pattern);
        }
        const Variant& arg = args[next++];
        std::string piece;
        switch (pattern[i]) {
            case 's':
            case 'S':
                if (arg.Type() != VarType::String) {
                    Incompatible(pattern);
                }
                piece = arg.String();
                // For text the precision is a maximum length in bytes.
                if (precision >= 0 && static_cast<int>(piece.size()) > precision) {
                    piece.resize(static_cast<size_t>(precision));
                }
                break;
            case 'd':
            case 'D': {
                if (!IsWhole(arg)) {
                    Incompatible(pattern);
                }
                long long v = arg.AsInteger();
                // Zeros are inserted before the sign is put in front, so -5 under "%.3d" gives
                // "-005".
                std::string digits = std::to_string(v < 0 ? -v : v);
                if (precision > static_cast<int>(digits.size())) {
                    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
                }
                piece = (v < 0 ? "-" : "") + digits;
                break;
            }
            case 'x':
            case 'X': {
                if (!IsWhole(arg)) {
                    Incompatible(pattern);
                }
                char buf[16];
                // Negative numbers appear as their 32-bit pattern, -1 as FFFFFFFF; eight digits at
                // most, which buf holds. Under "%.8x", 255 goes from "FF" to "000000FF" and then
                // to lower case.
                std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(arg.AsInteger()));
                piece = buf;
                if (precision > static_cast<int>(piece.size())) {
                    piece.insert(0, static_cast<size_t>(precision) - piece.size(), '0');
                }
                if (pattern[i] == 'x') {
                    for (char& ch : piece) {
                        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    }
                }
                break;
            }
            case 'g':
            case 'G':
                if (!arg.IsNumeric()) {
                    Incompatible(pattern);
                }
                // The text carries the user's decimal separator, since FloatToStr writes it.
                piece = FloatToStr(arg.AsDouble());
                break;
            default:
                Incompatible(pattern);
        }
        out += Pad(std::move(piece), width, left);
    }
    return out;
}

}  // namespace base
