// Connection strings: "key=value" pairs separated by ";".
//
// Grammar, as the parser keeps it:
//   text  := pair? (";" pair?)*          empty pairs (";;", a final ";") are skipped
//   pair  := blanks key blanks "=" value
//   key   := any characters but "=" and ";", blanks around it dropped; never empty
//   value := blanks (quoted | plain) blanks
//   quoted:= '"' (any but '"' | '""')* '"'  or the same with "'"; "" or '' alone is empty
//   plain := any characters but ";", blanks around it dropped
// Keys keep their spelling; they are matched regardless of (ASCII) letter case.
#include <cctype>

#include "base/exceptions.h"
#include "provider/provider.h"

namespace provider {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlank(s[b])) {
        ++b;
    }
    while (e > b && IsBlank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

[[noreturn]] void Malformed(const std::string& why) {
    throw base::EProviderError("Invalid connection string: " + why);
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseConnectionString(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t keyStart = i;
        while (i < n && text[i] != '=' && text[i] != ';') {
            ++i;
        }
        std::string key = Trim(text.substr(keyStart, i - keyStart));
        if (i >= n || text[i] == ';') {
            if (!key.empty()) {
                Malformed("'" + key + "' has no '=' and no value");
            }
            ++i;  // an empty pair
            continue;
        }
        if (key.empty()) {
            Malformed("a value is given without a key");
        }
        ++i;  // past "="
        while (i < n && IsBlank(text[i])) {
            ++i;
        }
        std::string value;
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            char quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) {
                Malformed("the value of '" + key + "' has no closing quote");
            }
            while (i < n && IsBlank(text[i])) {
                ++i;
            }
            if (i < n && text[i] != ';') {
                Malformed("characters follow the quoted value of '" + key + "'");
            }
        } else {
            size_t valueStart = i;
            while (i < n && text[i] != ';') {
                ++i;
            }
            value = Trim(text.substr(valueStart, i - valueStart));
        }
        pairs.emplace_back(std::move(key), std::move(value));
        ++i;  // past ";" (or the end)
    }
    return pairs;
}

std::optional<std::string> FindConnectionValue(
    const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
    // A key given twice takes its last value, as a later setting overrides an earlier one.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (EqualsNoCase(it->first, key)) {
            return it->second;
        }
    }
    return std::nullopt;
}

}  // namespace provider
