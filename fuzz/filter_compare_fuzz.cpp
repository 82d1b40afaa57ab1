// The filter's comparison of a field's value with the text the user typed (sieve's condition):
// any value against any text gives an order or the class library's error, nothing else; texts
// order as a total order does (a text equals itself, swapping the sides swaps the answer); a
// whole number orders against a text as the same number held as a floating point value does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/exceptions.h"
#include "base/variant.h"

namespace {

using base::VarCompare;

VarCompare Swapped(VarCompare c) {
    return c == VarCompare::Less ? VarCompare::Greater
                                 : (c == VarCompare::Greater ? VarCompare::Less : c);
}

std::optional<VarCompare> Compare(const base::Variant& left, const std::string& right) {
    try {
        return base::CompareWithText(left, right);
    } catch (const base::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Input: one byte choosing the kind of the field's value, then the value's text and the typed
// text, separated by the first zero byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t zero = rest.find('\0');
    const std::string value = rest.substr(0, zero);
    const std::string typed = zero == std::string::npos ? std::string() : rest.substr(zero + 1);

    switch (data[0] % 5) {
        case 0:
            if (Compare(base::Variant::Null(), typed) != VarCompare::Less) {
                std::abort();
            }
            break;
        case 1: {
            const auto there = Compare(base::Variant(value), typed);
            const auto back = Compare(base::Variant(typed), value);
            if (!there || !back || *there != Swapped(*back)) {
                std::abort();
            }
            if (Compare(base::Variant(typed), typed) != VarCompare::Equal) {
                std::abort();
            }
            break;
        }
        case 2:
            (void)Compare(base::Variant(!value.empty() && value[0] % 2 == 1), typed);
            break;
        case 3: {
            std::int32_t whole = 0;
            std::memcpy(&whole, value.data(), std::min(value.size(), sizeof whole));
            const auto asWhole = Compare(base::Variant(whole), typed);
            const auto asSmall = Compare(base::Variant(static_cast<std::int16_t>(whole)), typed);
            if (asWhole != Compare(base::Variant(static_cast<double>(whole)), typed) ||
                asSmall !=
                    Compare(base::Variant(static_cast<double>(static_cast<std::int16_t>(whole))),
                            typed)) {
                std::abort();
            }
            break;
        }
        case 4: {
            double number = 0;
            std::memcpy(&number, value.data(), std::min(value.size(), sizeof number));
            (void)Compare(base::Variant(number), typed);
            break;
        }
    }
    return 0;
}
