// Small pieces of SQL text (see sql_text.h).
#include "provider/sql_text.h"

#include "provider/sql_scan.h"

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
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';') {
            ++i;
            continue;
        }
        // An unclosed comment runs to the end, as SQLite reads it.
        const size_t end = c == '-' || c == '/' ? SkipQuotedOrComment(text, i) : i;
        if (end == i) {
            return false;
        }
        i = end;
    }
    return true;
}

}  // namespace provider
