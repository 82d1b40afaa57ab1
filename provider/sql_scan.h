// Reading a statement's text the way the server reads it: which bytes are strings, quoted names
// and comments, and which are the statement itself. Used by the data components (their ":name"
// markers) and by the provider (what a statement is about); nothing here knows a database.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace provider {

// How a server's SQL sets text apart from the statement. The defaults are SQLite's: '...'
// strings and "..." and `...` names with the quote doubled inside, [...] names with no way to
// hold "]", "--" comments to the end of the line and "/* */" comments that do not nest; one left
// open runs to the end of the text. A session reports the dialect it speaks (Session::Dialect).
struct SqlDialect {
    bool bracketNames = true;
    bool backtickNames = true;
    // $tag$...$tag$ strings (the tag may be empty: $$...$$), which hold anything but their tag.
    bool dollarStrings = false;
    // E'...' strings, in which a backslash escapes the next byte.
    bool escapeStrings = false;
    // "/* /* */ */" is one comment.
    bool nestedComments = false;
    // "::" is the server's own operator (a cast) and reaches it unchanged; ":" then a digit is
    // no marker (an array's slice, [1:2]).
    bool castOperator = false;

    bool operator==(const SqlDialect&) const = default;
};

// PostgreSQL's rules: strings also as $tag$...$tag$ and E'...', nested comments, no [...] or
// `...` names, and "::" its cast.
inline constexpr SqlDialect kPostgresDialect{false, false, true, true, true, true};

// One past the end of the string, quoted name or comment that starts at `at`, or `at` itself when
// none starts there.
size_t SkipQuotedOrComment(std::string_view text, size_t at, const SqlDialect& dialect = {});

// True for the bytes of a name as the server reads one outside quotes: letters, digits, "_", "$"
// and every byte of a multi-byte character.
bool IsNameByte(unsigned char c);

// The statement with every ":name" marker outside strings, quoted names and comments replaced by
// the positional marker "?", and the names in order of appearance, repeats included. A name runs
// from the colon over name bytes; "::" stands for one ":" of the statement itself, or, in a dialect
// with a cast operator, stays "::".
std::string PositionalMarkers(std::string_view sql, std::vector<std::string>* names,
                              const SqlDialect& dialect = {});

// The first `count` tokens of the statement, blanks and comments left out: a word (name bytes),
// a string, a quoted name, or one other character.
struct SqlToken {
    enum class Kind { Word, String, QuotedName, Other };
    Kind kind;
    std::string_view text;  // as written, quotes included
};
std::vector<SqlToken> LeadingTokens(std::string_view sql, size_t count,
                                    const SqlDialect& dialect = {});

// The value of a '...' string token: its quotes taken off and each doubled quote made one.
std::string StringValue(std::string_view token);

}  // namespace provider
