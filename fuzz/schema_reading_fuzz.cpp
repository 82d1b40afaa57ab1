// The schema of a hostile file: tables whose columns have any names and any declared types, read
// as the provider reads a table opened by name. Every declared type maps to a kind or to none,
// and every table that SQLite accepts is read, with a row of each kind of value, or refused with
// the provider's error.
//
// Input: lines, in pairs: a column's name, then its declared type (up to eight columns). A first
// byte that is odd makes the table WITHOUT ROWID (its first column the primary key).
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/exceptions.h"
#include "provider/declared_type.h"
#include "provider/result_reader.h"
#include "provider/table_info.h"

namespace {

std::string Quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"') {
            q += '"';
        }
    }
    return q + "\"";
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < 16) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

void CheckMapping(std::string_view declared) {
    if (auto mapped = provider::MapDeclaredType(declared)) {
        const bool text = mapped->type == provider::ColumnType::Text;
        if ((text && mapped->size <= 0) || (!text && mapped->size != 0)) {
            std::abort();
        }
    }
}

// Runs one statement of the test's own making; false when SQLite refuses it.
bool Run(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) {
        return 0;
    }
    const bool withoutRowid = data[0] % 2 == 1;
    const auto lines = Lines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::string columns;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        CheckMapping(lines[i + 1]);
        columns +=
            (columns.empty() ? "" : ", ") + Quoted(lines[i]) + " " + std::string(lines[i + 1]);
    }
    if (columns.empty()) {
        return 0;
    }
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Only the one statement is prepared: whatever the declared types hold, nothing else runs.
    const std::string create =
        "CREATE TABLE \"表\" (" + columns +
        (withoutRowid ? ", PRIMARY KEY (" + Quoted(lines[0]) + ")) WITHOUT ROWID" : ")");
    if (Run(db, create)) {
        for (const char* value : {"NULL", "7", "2.5", "'2024-02-31'", "x'E585AB'", "9e999"}) {
            Run(db, "INSERT INTO \"表\" (" + Quoted(lines[0]) + ") VALUES (" + value + ")");
        }
        try {
            if (auto table = provider::FindTable(db, "表", "fuzz.mdb")) {
                sqlite3_stmt* raw = nullptr;
                const std::string select = table->rowidName.empty()
                                               ? "SELECT * FROM \"表\""
                                               : "SELECT " + table->rowidName + ", * FROM \"表\"";
                if (sqlite3_prepare_v2(db, select.c_str(), -1, &raw, nullptr) == SQLITE_OK) {
                    provider::ReadOptions options;
                    options.rowidFirst = !table->rowidName.empty();
                    options.source = "表";
                    provider::ReadRowset(db, provider::Statement(raw), "fuzz.mdb", options);
                } else {
                    sqlite3_finalize(raw);
                }
            }
        } catch (const base::EProviderError&) {
        }
    }
    sqlite3_close(db);
    return 0;
}
