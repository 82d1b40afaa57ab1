// Internal to the provider: small pieces of SQL text.
#pragma once

#include <string>
#include <string_view>

namespace provider {

// An identifier in double quotes, each double quote inside doubled: any table or column name
// of the schema becomes one SQL name, whatever characters it holds.
std::string QuoteIdentifier(std::string_view name);

// True when `text` holds nothing that SQLite would run: blanks, line breaks, ";" and comments
// ("-- ..." to the end of the line, "/* ... */").
bool HoldsNoStatement(std::string_view text);

}  // namespace provider
