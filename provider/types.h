// The column kinds the provider reports and their metadata.
#pragma once

#include <string>

namespace provider {

enum class ColumnType {
    Text,      // text of up to `size` characters
    SmallInt,  // 16-bit signed integer
    Integer,   // 32-bit signed integer
    Double,    // floating point
    Currency,  // fixed point with four decimals
    DateTime,  // date and time
    Boolean,   // true or false
    Memo,      // long text
};

// The type's name as the class library's messages write it ("WideString", "SmallInt", ...).
const char* ColumnTypeName(ColumnType type);

struct Column {
    std::string name;  // as the result names it
    ColumnType type = ColumnType::Text;
    int size = 0;  // characters, for Text (255 when the schema gives none)
    bool nullable = true;
    // Where the column is written back; both empty for a computed column, which is read-only.
    std::string baseTable;
    std::string baseColumn;
    bool Writable() const { return !baseColumn.empty(); }
};

}  // namespace provider
