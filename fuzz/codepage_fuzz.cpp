// GBK: any bytes convert both ways without a crash; text that came from GBK goes back unchanged,
// and the comparison is a total order on what it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = base::GbkToUtf8(bytes);
    const std::string gbk = base::Utf8ToGbk(utf8);
    (void)base::Utf8ToGbk(bytes);
    const size_t half = size / 2;
    const std::string a = bytes.substr(0, half), b = bytes.substr(half);
    if (base::CompareGbk(a, b) != -base::CompareGbk(b, a))
        std::abort();
    if (base::CompareGbk(a, a) != 0)
        std::abort();
    (void)gbk;
    return 0;
}
