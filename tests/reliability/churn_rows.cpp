// The killed writer's rows (see churn_rows.h).
#include "tests/reliability/churn_rows.h"

namespace reliability {

// Repeats the row's id and version in whole units until a computed length is reached.
std::string ChurnContent(std::int64_t id, std::int64_t version) {
    const std::string unit = std::to_string(id) + "." + std::to_string(version) + "|";
    // Id 1, version 2 gives 5377; units of "1.2|" fill 5380.
    const auto length = static_cast<size_t>(3000 + (id * 7919 + version * 104729) % 5000);
    std::string text;
    text.reserve(length + unit.size());
    while (text.size() < length) {
        text += unit;
    }
    return text;
}

}  // namespace reliability
