// Text to integer: never crashes, and whatever it accepts reads back as the same number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/convert.h"
#include "base/exceptions.h"

namespace {
bool IsPlainDecimal(const std::string& t) {
    size_t i = t[0] == '-' ? 1 : 0;
    if (i >= t.size() || (t[i] == '0' && (t.size() > i + 1 || i == 1)))
        return false;
    for (size_t j = i; j < t.size(); ++j) {
        if (t[j] < '0' || t[j] > '9')
            return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto value = base::TryStrToInt(text);
    if (value) {
        // A plain decimal spelling (no blank, no plus, no leading zero) reads back unchanged.
        if (IsPlainDecimal(text) && std::to_string(*value) != text)
            std::abort();
    } else {
        try {
            base::StrToInt(text);
            std::abort();  // refused by one form and accepted by the other
        } catch (const base::EConvertError&) {
        }
    }
    return 0;
}
