/*
 * Runs SQL on a file through SQLite's C interface, with a connection opened and closed within each
 * call. Exec may write and create the file, while queries go through QueryCells, which opens it
 * read-only; QueryRows and QueryLines then pass its cells to Joined, which makes one string of
 * each row.
 */
#include "tests/testcore/sqlite_file.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace testcore {

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

Database Open(const std::string& file, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    // SQLite may hand back a handle even when the open fails, so it is owned before the check; the
    // throw then closes it after its message has been copied.
    Database owned(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("SQLite cannot open " + file + ": " +
                                 (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    return owned;
}

}  // namespace

void Exec(const std::string& file, const std::string& sql) {
    Database db = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* error = nullptr;
    // Statements run one by one, so those before a failing one keep their effect unless the SQL
    // opened a transaction around them.
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db.get());
        sqlite3_free(error);
        throw std::runtime_error("SQLite failed on " + file + ": " + message + "\n" + sql);
    }
}

Table QueryCells(const std::string& file, const std::string& sql) {
    Database db = Open(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* stmt = nullptr;
    // No tail pointer is passed, so only the first statement in sql is compiled and run; anything
    // after it is ignored.
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error("SQLite refused " + sql + " on " + file + ": " +
                                 sqlite3_errmsg(db.get()));
    }
    Table rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<Cell> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // The text is fetched before its byte count, since the fetch may convert the value and
            // change its length. Building the string from that count keeps embedded zero bytes.
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row.push_back(
                text ? Cell(std::string(reinterpret_cast<const char*>(text),
                                        static_cast<size_t>(sqlite3_column_bytes(stmt, i))))
                     : std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    // The statement is finalized before the throw below, because sqlite3_close refuses a
    // connection that still has one open; rc keeps the result of the last step.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        throw std::runtime_error("SQLite failed reading " + sql + " on " + file + ": " +
                                 sqlite3_errmsg(db.get()));
    }
    return rows;
}

namespace {

// Each row's values one after the other, `between` two of them and `after` each.
std::vector<std::string> Joined(const Table& table, const std::string& between,
                                const std::string& after, const std::string& null) {
    std::vector<std::string> rows;
    for (const auto& cells : table) {
        std::string row;
        for (size_t i = 0; i < cells.size(); ++i) {
            // For the cells "a" and NULL, QueryRows gets "a|NULL", while QueryLines with a tab
            // gets "a", a tab, an empty text and a second tab. A row always yields a string, even
            // if all its values are NULL.
            row += (i > 0 ? between : "") + cells[i].value_or(null) + after;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<std::string> QueryRows(const std::string& file, const std::string& sql,
                                   const std::string& null) {
    return Joined(QueryCells(file, sql), "|", "", null);
}

std::vector<std::string> QueryLines(const std::string& file, const std::string& sql,
                                    const std::string& after) {
    return Joined(QueryCells(file, sql), "", after, "");
}

}  // namespace testcore
