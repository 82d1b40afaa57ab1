// Connection strings: any text parses or is refused with the provider's error, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exceptions.h"
#include "provider/provider.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto pairs = provider::ParseConnectionString(text);
        (void)provider::FindConnectionValue(pairs, "Data Source");
    } catch (const base::EProviderError&) {
    }
    return 0;
}
