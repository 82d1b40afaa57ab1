// Byte equality of short texts, in place.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace base {

// Whether two texts hold the same bytes. The texts compared this way (a field's name, a
// condition's value) are a few bytes long and are compared once a record, so they are compared
// a word at a time without a call: the two ends overlapping for up to sixteen bytes, eight
// bytes a step beyond.
inline bool SameBytes(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    const char* p = a.data();
    const char* q = b.data();
    auto word = [](const char* s) {
        std::uint64_t v;
        std::memcpy(&v, s, sizeof v);
        return v;
    };
    auto half = [](const char* s) {
        std::uint32_t v;
        std::memcpy(&v, s, sizeof v);
        return v;
    };
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (word(p + i) != word(q + i)) {
                return false;
            }
        }
        return word(p + n - 8) == word(q + n - 8);
    }
    if (n >= 4) {
        return half(p) == half(q) && half(p + n - 4) == half(q + n - 4);
    }
    auto pair = [](const char* s) {
        std::uint16_t v;
        std::memcpy(&v, s, sizeof v);
        return v;
    };
    if (n >= 2) {
        return pair(p) == pair(q) && pair(p + n - 2) == pair(q + n - 2);
    }
    return n == 0 || p[0] == q[0];
}

}  // namespace base
