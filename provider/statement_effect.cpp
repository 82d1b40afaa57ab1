// DescribeStatement; see statement_effect.h. Two of SQLite's own answers decide: the authorizer's
// reports while the statement compiles (what it attaches, which schema each change or pragma is
// made in), and the compiled program (sqlite3_stmt_readonly; the operands of VACUUM, which name
// the database it rewrites and the file VACUUM INTO writes). No word of the text is looked at here.
#include "provider/statement_effect.h"

#include <cstring>
#include <string>

#include "provider/sqlite_handle.h"

namespace provider {

namespace {

struct Reports {
    bool writesFile = false;
    // A pragma given a value in an attached database: it writes there when it writes at all.
    bool setsPragmaElsewhere = false;
};

bool OwnSchema(const char* schema) {
    return schema == nullptr || std::strcmp(schema, "main") == 0 ||
           std::strcmp(schema, "temp") == 0;
}

// Actions that change the schema they name.
bool IsChange(int action) {
    switch (action) {
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DELETE:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_REINDEX:
        case SQLITE_ANALYZE:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            return true;
        default:
            return false;
    }
}

int Authorize(void* context, int action, const char* first, const char* second, const char* schema,
              const char*) {
    auto& reports = *static_cast<Reports*>(context);
    if (action == SQLITE_ATTACH) {
        // A name that is no literal is known only when it runs: it may name a file.
        const bool noFile =
            first != nullptr && (first[0] == '\0' || std::strcmp(first, ":memory:") == 0);
        reports.writesFile = reports.writesFile || !noFile;
    } else if (action == SQLITE_ALTER_TABLE) {
        reports.writesFile = reports.writesFile || !OwnSchema(first);
    } else if (action == SQLITE_PRAGMA) {
        reports.setsPragmaElsewhere =
            reports.setsPragmaElsewhere || (second != nullptr && !OwnSchema(schema));
    } else if (IsChange(action)) {
        reports.writesFile = reports.writesFile || !OwnSchema(schema);
    }
    return SQLITE_OK;
}

// A VACUUM's program names the database it rewrites in its first operand (0 the open one, 2 and
// above an attached one) and the file it writes instead in its second (0 for a vacuum in place).
bool VacuumsAnotherFile(sqlite3* db, sqlite3_stmt* stmt) {
    const std::string explain = std::string("EXPLAIN ") + sqlite3_sql(stmt);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, explain.c_str(), static_cast<int>(explain.size()), &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    Statement program(raw);
    // EXPLAIN's columns: addr, opcode, p1, p2, ...
    while (program && sqlite3_step(program.get()) == SQLITE_ROW) {
        const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(program.get(), 1));
        if (opcode && std::strcmp(opcode, "Vacuum") == 0 &&
            (sqlite3_column_int(program.get(), 2) >= 2 ||
             sqlite3_column_int(program.get(), 3) != 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

StatementEffect DescribeStatement(sqlite3* db, std::string_view sql) {
    Reports reports;
    sqlite3_set_authorizer(db, Authorize, &reports);
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK || !stmt) {
        return StatementEffect::None;
    }
    if (reports.writesFile) {
        return StatementEffect::WritesFile;
    }
    if (sqlite3_stmt_readonly(stmt.get()) != 0) {
        return StatementEffect::None;
    }
    return reports.setsPragmaElsewhere || VacuumsAnotherFile(db, stmt.get())
               ? StatementEffect::WritesFile
               : StatementEffect::ChangesDatabase;
}

}  // namespace provider
