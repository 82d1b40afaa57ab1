// Databases for the benchmarks, generated with a fixed seed into a temporary folder.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace bench {

inline void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(m);
    }
}

// A folder that lives for the whole run.
inline const std::filesystem::path& Folder() {
    static std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/dbsuite-bench-XXXXXX";
        std::filesystem::path p = mkdtemp(tmpl);
        return p;
    }();
    return dir;
}

// A 成绩单 of `rows` records: a name of two or three Chinese characters and three scores, some
// of them empty. Made once per size.
inline std::string ScoresFile(std::int64_t rows) {
    std::filesystem::path file = Folder() / ("scores" + std::to_string(rows) + ".mdb");
    if (std::filesystem::exists(file)) return file.string();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(db, "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT)");
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO 成绩单 VALUES (?,?,?,?)", -1, &st, nullptr);
    std::mt19937 rng(20261230);
    const char* family[] = {"张", "陈", "李", "王", "赵", "刘", "杨", "黄"};
    const char* given[] = {"三", "四", "五", "六", "伟", "芳", "娜", "敏", "静", "丽"};
    for (std::int64_t i = 0; i < rows; ++i) {
        std::string name = std::string(family[rng() % 8]) + given[rng() % 10];
        if (rng() % 2) name += given[rng() % 10];
        sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        for (int c = 2; c <= 4; ++c) {
            if (rng() % 50 == 0) {
                sqlite3_bind_null(st, c);
            } else {
                sqlite3_bind_int(st, c, static_cast<int>(rng() % 101));
            }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return file.string();
}

inline std::string ConnectionString(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

}  // namespace bench
