// Internal to the provider: the column kind that a declared SQL type stands for.
#pragma once

#include <optional>
#include <string_view>

#include "provider/types.h"

namespace provider {

struct DeclaredType {
    ColumnType type = ColumnType::Text;
    int size = 0;  // characters for Text; 0 otherwise
};

// Maps a column's declared type (as SQLite reports it, e.g. "TEXT(10)", "SMALLINT",
// "CURRENCY") to a column kind:
//
//   declared (first word, any case)                   kind        size
//   TEXT VARCHAR CHAR NVARCHAR NCHAR CHARACTER STRING  Text        n of "(n)", else 255
//   MEMO LONGTEXT NOTE LONGCHAR CLOB NTEXT             Memo        0
//   SMALLINT SHORT TINYINT BYTE                        SmallInt
//   INTEGER INT LONG COUNTER AUTOINCREMENT             Integer
//   DOUBLE REAL FLOAT SINGLE NUMERIC DECIMAL           Double
//   CURRENCY MONEY                                     Currency
//   DATETIME DATE TIME TIMESTAMP                       DateTime
//   BIT BOOLEAN BOOL YESNO LOGICAL                     Boolean
//   else, by SQLite's affinity rules: a name holding INT is Integer; CHAR, CLOB or TEXT is
//   Text 255; REAL, FLOA or DOUB is Double.
// Returns nullopt for no declared type (a computed column) and for a name none of these
// rules covers (BLOB, for instance): the kind is then learnt from the values.
std::optional<DeclaredType> MapDeclaredType(std::string_view declared);

}  // namespace provider
