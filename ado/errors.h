// The automation layer's own error texts, in one place: the fixed ones as constants, those that
// name what they refuse as functions of it. Each is a full description without a closing full
// stop (the error box adds it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ado::msg {

// --- connections and commands ---

inline constexpr const char* kConnectionClosed = "The connection is closed";
inline constexpr const char* kConnectionOpen =
    "The connection string cannot be changed while the connection is open";
inline constexpr const char* kNotAConnection = "The active connection must be a Connection object";
inline constexpr const char* kCommandNoConnection = "The command has no active connection";
inline constexpr const char* kCommandNoText = "The command has no command text";

// --- the recordset and its cursor ---

inline constexpr const char* kRecordsetClosed = "The recordset is closed";
inline constexpr const char* kNoConnection =
    "The recordset has no connection: open it on an open Connection object";
inline constexpr const char* kNoCurrentRecord =
    "No current record: the cursor is before the first or after the last row";
inline constexpr const char* kAfterLast =
    "Cannot move on: the cursor is already after the last row";
inline constexpr const char* kBeforeFirst =
    "Cannot move back: the cursor is already before the first row";
inline constexpr const char* kForwardOnly =
    "The cursor cannot move backwards: the recordset is forward-only";
inline constexpr const char* kReadOnlyLock =
    "The recordset cannot be changed: it was opened with a read-only lock";
inline constexpr const char* kNoBaseTable =
    "The rows cannot be changed: the result does not come from one table";
inline constexpr const char* kMoveFromBookmark =
    "Moving from a bookmark is not supported: pass 0 to move from the current row";

inline std::string Range(std::int64_t first, std::int64_t last) {
    return std::to_string(first) + " to " + std::to_string(last);
}
// The cursor set to `pos`, outside -1 (before the first row) to the row count (after the last).
inline std::string PositionOutOfRange(std::int64_t pos, std::int64_t first, std::int64_t last) {
    return "Position " + std::to_string(pos) + " is out of range " + Range(first, last);
}
inline std::string RowOutOfRange(std::int64_t pos, std::int64_t first, std::int64_t last) {
    return "Row position " + std::to_string(pos) + " is out of range " + Range(first, last);
}
inline std::string ColumnOutOfRange(std::size_t column, std::int64_t first, std::int64_t last) {
    return "Column index " + std::to_string(column) + " is out of range " + Range(first, last);
}
inline std::string RowValueCount(std::size_t columns, std::size_t given) {
    return "A row needs one value for each of its " + std::to_string(columns) + " columns, " +
           std::to_string(given) + " given";
}
// The file failed before the row at `pos` of the view was read (a provider error).
inline std::string RowNotRead(std::int64_t pos) {
    return "Row position " + std::to_string(pos) + " could not be read from the file";
}

// --- the automation objects' arguments and members ---

// The fallback description of a failure that brought no text of its own.
inline constexpr const char* kUnspecified = "OLE error 80004005";

inline std::string NoSuchClass(const std::string& progId) {
    return "Invalid class string: no automation object is registered as '" + progId + "'";
}
inline std::string Arguments(std::size_t count) {
    if (count == 0) {
        return "no arguments";
    }
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}
inline std::string ArgumentCount(const std::string& member, std::size_t min, std::size_t max,
                                 std::size_t given) {
    const std::string expected =
        min == max ? Arguments(min) : std::to_string(min) + " to " + Arguments(max);
    return "'" + member + "' takes " + expected + ", " + std::to_string(given) + " given";
}
inline std::string NotSupported(const std::string& member) {
    return "Method '" + member + "' not supported by automation object";
}
inline std::string NotAProperty(const std::string& member) {
    return "'" + member + "' is a method: it cannot be read or written as a property";
}
inline std::string ReadOnlyProperty(const std::string& member) {
    return "The property '" + member + "' is read-only";
}
inline std::string NoFieldNamed(const std::string& name) {
    return "The recordset has no field named '" + name + "'";
}
inline std::string FieldIndexOutOfRange(std::int32_t index, std::size_t fields) {
    return "Field index " + std::to_string(index) + " is out of range: the recordset has " +
           std::to_string(fields) + " fields";
}
// A field object whose column its recordset no longer has.
inline std::string FieldGone(std::size_t fields) {
    return "The field no longer exists: the recordset has " + std::to_string(fields) + " fields";
}
inline std::string InvalidCursorType(std::int32_t value) {
    return "The cursor type " + std::to_string(value) +
           " is not valid: expected 0 to 3, or -1 for the default";
}
inline std::string InvalidLockType(std::int32_t value) {
    return "The lock type " + std::to_string(value) +
           " is not valid: expected 1 to 4, or -1 for the default";
}
inline std::string InvalidCommandType(std::int32_t value) {
    return "The command type " + std::to_string(value) +
           " is not valid: expected 1, 2, 4, 8 or 512";
}

}  // namespace ado::msg
