// Names of the column kinds, as the class library's messages write them.
#include "provider/types.h"

namespace provider {

const char* ColumnTypeName(ColumnType type) {
    switch (type) {
        case ColumnType::Text:
            return "WideString";
        case ColumnType::SmallInt:
            return "SmallInt";
        case ColumnType::Integer:
            return "Integer";
        case ColumnType::Double:
            return "Float";
        case ColumnType::Currency:
            return "Currency";
        case ColumnType::DateTime:
            return "DateTime";
        case ColumnType::Boolean:
            return "Boolean";
        case ColumnType::Memo:
            return "Memo";
    }
    return "Unknown";
}

}  // namespace provider
