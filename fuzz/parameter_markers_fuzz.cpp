// The ":name" markers of a statement: one "?" for every name found, and nothing else changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/ado_components.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    const std::string sent = db::TADOQuery::ParseMarkers(sql, &names);
    const auto marks = static_cast<size_t>(std::count(sent.begin(), sent.end(), '?'));
    const auto before = static_cast<size_t>(std::count(sql.begin(), sql.end(), '?'));
    if (marks != before + names.size())
        std::abort();
    for (const auto& n : names) {
        if (n.empty())
            std::abort();
    }
    return 0;
}
