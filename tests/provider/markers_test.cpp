// File only: checked against where SQLite itself finds parameters.
// ":name" markers are found where SQLite itself finds parameters: each statement of the table is
// prepared by SQLite with its markers left in, and the names SQLite reads must be the scanner's
// names; the statement as sent must hold exactly one "?" for each name found.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "provider/sql_scan.h"

namespace {

using Names = std::vector<std::string>;

class Memory {
public:
    Memory() {
        sqlite3_open(":memory:", &db_);
        sqlite3_exec(db_, "CREATE TABLE t (a, b, \"a:b\", \"it's\", 部门代号)", nullptr, nullptr,
                     nullptr);
    }
    ~Memory() { sqlite3_close(db_); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // The parameters SQLite reads in `sql`: their names without the ":", or "?" for a nameless
    // one. Fails the test when SQLite does not take the statement.
    Names Parameters(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in: " << sql;
            return {};
        }
        Names names;
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            names.emplace_back(name ? std::string(name).substr(1) : "?");
        }
        sqlite3_finalize(stmt);
        return names;
    }

private:
    sqlite3* db_ = nullptr;
};

Names Distinct(const Names& names) {
    Names out;
    for (const std::string& n : names) {
        if (std::find(out.begin(), out.end(), n) == out.end()) {
            out.push_back(n);
        }
    }
    return out;
}

struct Case {
    const char* sql;
    Names names;  // as the scanner lists them, repeats included
};

TEST(Markers, AreFoundWhereSqliteFindsParameters) {
    const Case cases[] = {
        {"select * from t where a = :x", {"x"}},
        {"Select * FROM  t Where 部门代号 = :部门代码\r\n", {"部门代码"}},
        {"select * from t -- don't\nwhere a = :x", {"x"}},
        {"select * from t -- :y\nwhere a = :x", {"x"}},
        {"select * from t where a = :x -- and b = :y", {"x"}},
        {"select * from t where a=:x--:y\n", {"x"}},
        {"select * from t /* :y */ where a = :x", {"x"}},
        {"select * from t /* it's */ where a = :x /* :y", {"x"}},
        {"select [a:b] from t where a = :x", {"x"}},
        {"select [it's] from t where a = :x", {"x"}},
        {"select `a:b`, `it's` from t where a = :x", {"x"}},
        {"select \"a:b\", \"it's\" from t where a = :x", {"x"}},
        {"select 'it''s :not', '12:30' from t where a = :x and b = :y", {"x", "y"}},
        {"select x'3a79', a from t where a = :x", {"x"}},
        {"select * from t where a = :x or b = :x", {"x", "x"}},
        {"select * from t where a = :x and b = :X", {"x", "X"}},
        {"select * from t where a = :a$b and b=:_1", {"a$b", "_1"}},
        {"select * from t where a = :1 and b = :部门代码;", {"1", "部门代码"}},
        {"select a from t where a = :x\r\n  and b = :y\r\n", {"x", "y"}},
    };
    Memory db;
    for (const Case& c : cases) {
        Names found;
        const std::string sent = provider::PositionalMarkers(c.sql, &found);
        EXPECT_EQ(found, c.names) << c.sql;
        EXPECT_EQ(Distinct(found), db.Parameters(c.sql)) << c.sql;
        EXPECT_EQ(db.Parameters(sent), Names(found.size(), "?")) << sent;
    }
}

// Only the markers change; strings, names and comments reach SQLite as they were written.
TEST(Markers, LeaveEverythingElseAsItIs) {
    const char* const cases[][2] = {
        {"select [a:b] from t -- don't :x\nwhere a = :x /* :y */",
         "select [a:b] from t -- don't :x\nwhere a = ? /* :y */"},
        {"select 'a:b', \"a:b\", `a:b` from t where a = :部门代码",
         "select 'a:b', \"a:b\", `a:b` from t where a = ?"},
        {"select a::b, ':' from t where a = :x:y", "select a:b, ':' from t where a = ??"},
        {"select 'unclosed :x", "select 'unclosed :x"},
    };
    for (const auto& c : cases) {
        Names names;
        EXPECT_EQ(provider::PositionalMarkers(c[0], &names), c[1]) << c[0];
    }
}

}  // namespace
