// Internal to the provider: owning handles for SQLite's connection and statement objects.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "provider/sqlite_errors.h"

namespace provider {

struct StatementCloser {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Prepares one statement of the provider's own making (it never comes back empty). Throws as
// ThrowSqliteError does, naming `fileName`.
inline Statement PrepareOwn(sqlite3* db, std::string_view sql, const std::string& fileName,
                            const std::string& table = {}) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) {
        ThrowSqliteError(db, rc, fileName, table);
    }
    return stmt;
}

}  // namespace provider
