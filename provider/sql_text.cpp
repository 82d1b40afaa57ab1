// Small pieces of SQL text (see sql_text.h).
#include "provider/sql_text.h"

namespace provider {

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool HoldsNoStatement(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';') {
            ++i;
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                return true;  // SQLite takes an unclosed comment to run to the end
            }
            i = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace provider
