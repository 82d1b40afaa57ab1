// The ":name" markers of a statement: one "?" for every name found, and nothing else changed;
// and where SQLite takes both the statement and the statement as sent, it reads the same names
// in the first and exactly one nameless parameter for each name found in the second.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/ado_components.h"

namespace {

sqlite3* Memory() {
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        sqlite3_open(":memory:", &opened);
        sqlite3_exec(opened, "CREATE TABLE t (a, b)", nullptr, nullptr, nullptr);
        return opened;
    }();
    return db;
}

// The parameter names SQLite reads in the whole of `sql`, or false when it does not take it as
// one statement.
bool SqliteNames(const std::string& sql, std::vector<std::string>* names) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(Memory(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    const bool whole = rc == SQLITE_OK && stmt && tail == sql.data() + sql.size();
    if (whole) {
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            names->emplace_back(name ? name : "");
        }
    }
    sqlite3_finalize(stmt);
    return whole;
}

void CompareWithSqlite(const std::string& sql, const std::string& sent,
                       const std::vector<std::string>& names) {
    if (sql.find('\0') != std::string::npos) {
        return;  // SQLite reads no further than a zero byte
    }
    std::vector<std::string> before;
    std::vector<std::string> after;
    if (!SqliteNames(sql, &before) || !SqliteNames(sent, &after)) {
        return;
    }
    std::vector<std::string> distinct;
    for (const std::string& n : before) {
        // Only ":name" markers are the query's; "?", "@x", "$x" and SQLite's own ":a::b" and
        // ":a(b)" forms are not compared.
        if (n.size() < 2 || n[0] != ':' || n.find("::") != std::string::npos ||
            n.find('(') != std::string::npos) {
            return;
        }
        distinct.push_back(n.substr(1));
    }
    std::vector<std::string> found;
    for (const std::string& n : names) {
        if (std::find(found.begin(), found.end(), n) == found.end()) {
            found.push_back(n);
        }
    }
    if (found != distinct || after != std::vector<std::string>(names.size(), "")) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    const std::string sent = db::TADOQuery::ParseMarkers(sql, &names);
    const auto marks = static_cast<size_t>(std::count(sent.begin(), sent.end(), '?'));
    const auto before = static_cast<size_t>(std::count(sql.begin(), sql.end(), '?'));
    if (marks != before + names.size()) {
        std::abort();
    }
    for (const auto& n : names) {
        if (n.empty()) {
            std::abort();
        }
    }
    CompareWithSqlite(sql, sent, names);
    return 0;
}
