// Text to a floating point number under a locale separator, and back to text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    base::SetDecimalSeparator(data[0] % 2 ? ',' : '.');
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (auto v = base::TryStrToFloat(text)) {
        if (!std::isfinite(*v))
            std::abort();
        // What the user's form writes must read back as a number again.
        if (!base::TryStrToFloat(base::FloatToStr(*v)))
            std::abort();
    }
    return 0;
}
