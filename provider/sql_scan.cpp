// A statement's text as the server reads it (see sql_scan.h).
#include "provider/sql_scan.h"

namespace provider {

namespace {

// One past the closing `quote`, a doubled one standing for itself; the end when it never closes.
size_t SkipQuoted(std::string_view text, size_t at, char quote, bool doubles) {
    // `at` is the opening quote, so the scan starts after it. In 'it''s' the pair at 3 and 4 is
    // stepped over as one, and the quote at 6 closes the string, giving 7.
    size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] != quote) {
            ++i;
        } else if (doubles && i + 1 < text.size() && text[i + 1] == quote) {
            i += 2;
        } else {
            return i + 1;
        }
    }
    return text.size();
}

// One past the closing quote of the E'...' string whose quote is at `at`: a backslash escapes
// the byte after it, and a doubled quote stands for itself.
size_t SkipEscaped(std::string_view text, size_t at) {
    size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            // A backslash in the last byte takes `i` past the end; the loop then stops and the
            // text's size is returned, not `i`.
            i += 2;
        } else if (text[i] != '\'') {
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            i += 2;
        } else {
            return i + 1;
        }
    }
    return text.size();
}

// Digits are left out here though IsNameByte takes them: "$1$" opens no string, so a numbered
// parameter is not mistaken for a tag.
bool IsTagStart(unsigned char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// The length of the "$tag$" that starts at `at`, or 0 when none starts there.
size_t DollarTag(std::string_view text, size_t at) {
    size_t i = at + 1;
    if (i < text.size() && IsTagStart(static_cast<unsigned char>(text[i]))) {
        // IsNameByte accepts "$" too, so the loop needs its own test to stop at the tag's closing
        // one. "$$" gives 2 and "$ab$" gives 4.
        while (i < text.size() && text[i] != '$' &&
               IsNameByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
    }
    return i < text.size() && text[i] == '$' ? i + 1 - at : 0;
}

// One past the "*/" that closes the comment at `at`, each "/*" inside opening one more when
// comments nest.
size_t SkipComment(std::string_view text, size_t at, bool nested) {
    size_t depth = 1;
    size_t i = at + 2;
    while (i < text.size()) {
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
            i += 2;
            if (--depth == 0) {
                return i;
            }
        } else if (nested && text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return text.size();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

bool IsNameByte(unsigned char c) {
    return c == '_' || c == '$' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// Callers read a result equal to `at` as plain text, so each form recognised here must move past
// it. They pass the whole text and a position, not a cut piece, because the word test looks at the
// byte before.
size_t SkipQuotedOrComment(std::string_view text, size_t at, const SqlDialect& dialect) {
    if (at >= text.size()) {
        return at;
    }
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (c == '\'' || c == '"' || (c == '`' && dialect.backtickNames)) {
        return SkipQuoted(text, at, c, true);
    }
    if (c == '[' && dialect.bracketNames) {
        const size_t close = text.find(']', at + 1);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    if (c == '-' && next == '-') {
        // The line break stays outside the comment: PositionalMarkers copies it as statement text,
        // LeadingTokens skips it as a blank.
        const size_t eol = text.find('\n', at + 2);
        return eol == std::string_view::npos ? text.size() : eol;
    }
    if (c == '/' && next == '*') {
        return SkipComment(text, at, dialect.nestedComments);
    }
    // A prefix or a "$" that follows a name byte is part of that name (a$b$c is one name).
    const bool startsWord = at == 0 || !IsNameByte(static_cast<unsigned char>(text[at - 1]));
    if (dialect.escapeStrings && (c == 'E' || c == 'e') && next == '\'' && startsWord) {
        return SkipEscaped(text, at + 1);
    }
    if (dialect.dollarStrings && c == '$' && startsWord) {
        if (const size_t tag = DollarTag(text, at)) {
            // The search begins after the opening tag, which would otherwise match itself. For
            // "$a$x$a$" the tag's length is 3, the closing one is found at 4 and the result is 7.
            const size_t close = text.find(text.substr(at, tag), at + tag);
            return close == std::string_view::npos ? text.size() : close + tag;
        }
    }
    return at;
}

std::string PositionalMarkers(std::string_view sql, std::vector<std::string>* names,
                              const SqlDialect& dialect) {
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        const size_t skipped = SkipQuotedOrComment(sql, i, dialect);
        if (skipped != i) {
            out.append(sql.substr(i, skipped - i));
            i = skipped;
            continue;
        }
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        // Tested before the marker case, or the second colon of "a::b" would start a marker named
        // b.
        if (sql[i] == ':' && next == ':') {
            out += dialect.castOperator ? "::" : ":";
            i += 2;
        } else if (sql[i] == ':' && IsNameByte(static_cast<unsigned char>(next)) &&
                   !(dialect.castOperator && next >= '0' && next <= '9')) {
            // For "x = :id" the colon is at 4 and `end` reaches 7, so the name is the 2 bytes from
            // 5. Without a cast operator, ":1" is a marker too, named "1".
            size_t end = i + 1;
            while (end < sql.size() && IsNameByte(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
            if (names) {
                names->emplace_back(sql.substr(i + 1, end - i - 1));
            }
            out += '?';
            i = end;
        } else {
            out += sql[i];
            ++i;
        }
    }
    return out;
}

// The tokens are views into `sql`, which must outlive them. Comments use up none of `count`.
std::vector<SqlToken> LeadingTokens(std::string_view sql, size_t count, const SqlDialect& dialect) {
    std::vector<SqlToken> tokens;
    size_t i = 0;
    while (i < sql.size() && tokens.size() < count) {
        if (IsBlank(sql[i])) {
            ++i;
            continue;
        }
        const size_t skipped = SkipQuotedOrComment(sql, i, dialect);
        const std::string_view piece = sql.substr(i, skipped - i);
        if (skipped != i) {
            // The first byte is enough: SkipQuotedOrComment moves past an E only for E'...' and
            // past a "$" only for a tagged string. Comments match neither branch and give no
            // token.
            if (piece[0] == '\'' || piece[0] == '$' || piece[0] == 'E' || piece[0] == 'e') {
                tokens.push_back({SqlToken::Kind::String, piece});
            } else if (piece[0] != '-' && piece[0] != '/') {
                tokens.push_back({SqlToken::Kind::QuotedName, piece});
            }
            i = skipped;
            continue;
        }
        size_t end = i;
        while (end < sql.size() && IsNameByte(static_cast<unsigned char>(sql[end]))) {
            ++end;
        }
        if (end == i) {
            tokens.push_back({SqlToken::Kind::Other, sql.substr(i, 1)});
            ++i;
        } else {
            tokens.push_back({SqlToken::Kind::Word, sql.substr(i, end - i)});
            i = end;
        }
    }
    return tokens;
}

std::string StringValue(std::string_view token) {
    std::string value;
    // The quote is whatever byte the token starts with, so "..." and `...` names work too. An
    // unclosed token is read to its end, and a lone quote does not count as its own close. For
    // 'it''s' `end` is 6 and the value is it's.
    const size_t end =
        token.size() >= 2 && token.back() == token.front() ? token.size() - 1 : token.size();
    for (size_t i = 1; i < end; ++i) {
        value += token[i];
        if (token[i] == token.front() && i + 1 < end && token[i + 1] == token.front()) {
            ++i;
        }
    }
    return value;
}

}  // namespace provider
