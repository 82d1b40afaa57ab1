// Declared SQL types to column kinds (table in declared_type.h).
#include "provider/declared_type.h"

#include <cctype>
#include <string>

namespace provider {

namespace {

// Turns a column's declared SQL type into a column kind and, for Text, a size. The text is
// upper-cased, then its first word is looked up whole in a table. Only when that misses are
// fragments such as INT or CHAR searched for in the entire declaration. Both routes end in the
// same builder, which reads the size from the parentheses. No state is kept between calls.
constexpr int kDefaultTextSize = 255;

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes beyond ASCII may be.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

// The first number inside parentheses, or 0.
int SizeIn(std::string_view declared) {
    auto open = declared.find('(');
    if (open == std::string_view::npos) {
        return 0;
    }
    int size = 0;
    bool any = false;
    for (size_t i = open + 1; i < declared.size(); ++i) {
        char c = declared[i];
        // Blanks are skipped only before the first digit: "( 10, 2)" gives 10, while "(MAX)" stops
        // at once and gives 0.
        if (c == ' ' && !any) {
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        any = true;
        // Later digits are dropped once the size has nine, so the int cannot overflow: 99999999 *
        // 10 + 9 still fits.
        if (size < 100000000) {
            size = size * 10 + (c - '0');
        }
    }
    return any ? size : 0;
}

struct Name {
    const char* word;
    ColumnType type;
};

// Words must be upper case here, since they are compared with upper-cased text.
constexpr Name kNames[] = {
    {"TEXT", ColumnType::Text},         {"VARCHAR", ColumnType::Text},
    {"CHAR", ColumnType::Text},         {"NVARCHAR", ColumnType::Text},
    {"NCHAR", ColumnType::Text},        {"CHARACTER", ColumnType::Text},
    {"STRING", ColumnType::Text},       {"MEMO", ColumnType::Memo},
    {"LONGTEXT", ColumnType::Memo},     {"NOTE", ColumnType::Memo},
    {"LONGCHAR", ColumnType::Memo},     {"CLOB", ColumnType::Memo},
    {"NTEXT", ColumnType::Memo},        {"SMALLINT", ColumnType::SmallInt},
    {"SHORT", ColumnType::SmallInt},    {"TINYINT", ColumnType::SmallInt},
    {"BYTE", ColumnType::SmallInt},     {"INTEGER", ColumnType::Integer},
    {"INT", ColumnType::Integer},       {"LONG", ColumnType::Integer},
    {"COUNTER", ColumnType::Integer},   {"AUTOINCREMENT", ColumnType::Integer},
    {"DOUBLE", ColumnType::Double},     {"REAL", ColumnType::Double},
    {"FLOAT", ColumnType::Double},      {"SINGLE", ColumnType::Double},
    {"NUMERIC", ColumnType::Double},    {"DECIMAL", ColumnType::Double},
    {"CURRENCY", ColumnType::Currency}, {"MONEY", ColumnType::Currency},
    {"DATETIME", ColumnType::DateTime}, {"DATE", ColumnType::DateTime},
    {"TIME", ColumnType::DateTime},     {"TIMESTAMP", ColumnType::DateTime},
    {"BIT", ColumnType::Boolean},       {"BOOLEAN", ColumnType::Boolean},
    {"BOOL", ColumnType::Boolean},      {"YESNO", ColumnType::Boolean},
    {"LOGICAL", ColumnType::Boolean},
};

DeclaredType Make(ColumnType type, std::string_view declared) {
    DeclaredType d;
    d.type = type;
    if (type == ColumnType::Text) {
        int size = SizeIn(declared);
        // "TEXT" and "TEXT(0)" both get the default size.
        d.size = size > 0 ? size : kDefaultTextSize;
    }
    return d;
}

}  // namespace

std::optional<DeclaredType> MapDeclaredType(std::string_view declared) {
    std::string upper = Upper(declared);
    size_t b = upper.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return std::nullopt;
    }
    // The parenthesis ends the word too, so "VARCHAR(20)" is looked up as VARCHAR.
    size_t e = upper.find_first_of(" \t\r\n(", b);
    std::string first = upper.substr(b, e == std::string::npos ? std::string::npos : e - b);
    for (const Name& n : kNames) {
        if (first == n.word) {
            return Make(n.type, declared);
        }
    }
    // INT must be tested first to win over the later fragments: "CHARINT" is Integer, not Text.
    if (upper.find("INT") != std::string::npos) {
        return Make(ColumnType::Integer, declared);
    }
    if (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
        upper.find("TEXT") != std::string::npos) {
        // A size in parentheses still counts here: "VARCHAR2(20)" becomes Text of 20.
        return Make(ColumnType::Text, declared);
    }
    if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
        upper.find("DOUB") != std::string::npos) {
        return Make(ColumnType::Double, declared);
    }
    return std::nullopt;
}

}  // namespace provider
