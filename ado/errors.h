// The automation layer's own error texts, in one place. Each is a full description without a
// closing full stop (the error box adds it).
#pragma once

namespace ado::msg {

inline constexpr const char* kConnectionClosed = "The connection is closed";
inline constexpr const char* kConnectionOpen =
    "The connection string cannot be changed while the connection is open";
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

}  // namespace ado::msg
