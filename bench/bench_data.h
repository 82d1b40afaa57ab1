// Databases for the benchmarks, generated with a fixed seed into a temporary folder that lives
// for the run and is removed at its end. The same seed gives the same files on every machine.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

inline constexpr std::uint32_t kSeed = 20261230;

inline void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(m);
    }
}

inline void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

// The run's folder: $DBSUITE_BENCH_DIR when set (the script shares one between the benchmark
// programs so that each database is made once, and removes it), else a temporary folder that this
// process makes, names in $DBSUITE_BENCH_DIR for the processes it starts, and removes as it ends.
inline const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        if (const char* given = std::getenv("DBSUITE_BENCH_DIR"); given && *given) {
            std::filesystem::create_directories(given);
            return std::filesystem::path(given);
        }
        char pattern[] = "/tmp/dbsuite-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        setenv("DBSUITE_BENCH_DIR", made, 1);
        static const pid_t owner = getpid();
        std::atexit([] {
            if (getpid() == owner) {
                std::error_code ignored;
                std::filesystem::remove_all(std::getenv("DBSUITE_BENCH_DIR"), ignored);
            }
        });
        return std::filesystem::path(made);
    }();
    return dir;
}

// A database made by `fill` once under `name`: built under a temporary name and renamed, so that
// a run that stops half-way never leaves a half-made file to be taken for a whole one.
template <class Fill>
std::string MadeOnce(const std::string& name, Fill fill) {
    const std::filesystem::path file = Folder() / name;
    if (std::filesystem::exists(file)) {
        return file.string();
    }
    const std::filesystem::path part = Folder() / (name + ".part" + std::to_string(getpid()));
    std::filesystem::remove(part);
    sqlite3* db = nullptr;
    Check(sqlite3_open(part.c_str(), &db), db, "open");
    try {
        Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        Exec(db, "BEGIN");
        fill(db);
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    std::filesystem::rename(part, file);
    return file.string();
}

// A 成绩单 of `rows` records as the sample database declares it: a name of two or three Chinese
// characters and three scores from 0 to 100, one score in fifty empty.
inline std::string ScoresFile(std::int64_t rows) {
    return MadeOnce("scores" + std::to_string(rows) + ".mdb", [rows](sqlite3* db) {
        Exec(db,
             "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT, "
             "数学 SMALLINT)");
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(db, "INSERT INTO 成绩单 VALUES (?,?,?,?)", -1, &st, nullptr), db,
              "prepare");
        std::mt19937 rng(kSeed);
        const char* family[] = {"张", "陈", "李", "王", "赵", "刘", "杨", "黄"};
        const char* given[] = {"三", "四", "五", "六", "伟", "芳", "娜", "敏", "静", "丽"};
        for (std::int64_t i = 0; i < rows; ++i) {
            std::string name = std::string(family[rng() % 8]) + given[rng() % 10];
            if (rng() % 2) {
                name += given[rng() % 10];
            }
            sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            for (int c = 2; c <= 4; ++c) {
                if (rng() % 50 == 0) {
                    sqlite3_bind_null(st, c);
                } else {
                    sqlite3_bind_int(st, c, static_cast<int>(rng() % 101));
                }
            }
            Check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    });
}

// A private copy of a scores file, for the scenarios that write to it.
inline std::string ScoresCopy(std::int64_t rows, const std::string& purpose) {
    const std::filesystem::path copy = Folder() / ("scores" + std::to_string(rows) + "-" + purpose +
                                                   "-" + std::to_string(getpid()) + ".mdb");
    std::filesystem::copy_file(ScoresFile(rows), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

// The code of department d (0..999): a capital letter and two digits, as "部门代码" holds them.
inline std::string DepartmentCode(int d) {
    std::string code(1, static_cast<char>('A' + d / 100));
    code += static_cast<char>('0' + d / 10 % 10);
    code += static_cast<char>('0' + d % 10);
    return code;
}

// DEPT as the sample declares it, with `departments` managers and `employees` employees, each in
// a department drawn at random (so about employees / departments a department, in no order), and
// an index on "部门代号" for the bare reference unless `indexed` is false (as in the sample).
inline std::string DeptFile(int departments, std::int64_t employees, bool indexed = true) {
    const std::string name = "dept" + std::to_string(departments) + "x" +
                             std::to_string(employees) + (indexed ? "" : "-noindex") + ".mdb";
    return MadeOnce(name, [departments, employees, indexed](sqlite3* db) {
        Exec(db,
             "CREATE TABLE 主管名单 (部门代码 TEXT(3) COLLATE NOCASE, 主管姓名 TEXT(10) COLLATE "
             "NOCASE, 部门名称 TEXT(20) COLLATE NOCASE)");
        Exec(db,
             "CREATE TABLE 员工名单 (姓名 TEXT(10) COLLATE NOCASE, 部门代号 TEXT(3) COLLATE "
             "NOCASE, 职称 TEXT(10) COLLATE NOCASE)");
        std::mt19937 rng(kSeed);
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(db, "INSERT INTO 主管名单 VALUES (?,?,?)", -1, &st, nullptr), db,
              "prepare");
        for (int d = 0; d < departments; ++d) {
            const std::string code = DepartmentCode(d);
            const std::string manager = "主管" + std::to_string(d);
            const std::string title = "部门" + std::to_string(d);
            sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, manager.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, title.c_str(), -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Check(sqlite3_prepare_v2(db, "INSERT INTO 员工名单 VALUES (?,?,?)", -1, &st, nullptr), db,
              "prepare");
        const char* titles[] = {"文员", "会计", "销售经理", "销售代表", "工程师", "高级工程师"};
        for (std::int64_t e = 0; e < employees; ++e) {
            const std::string code = DepartmentCode(static_cast<int>(rng() % departments));
            const std::string person = "员工" + std::to_string(e);
            sqlite3_bind_text(st, 1, person.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, titles[rng() % 6], -1, SQLITE_STATIC);
            Check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        if (indexed) {
            Exec(db, "CREATE INDEX 员工名单_部门代号 ON 员工名单 (部门代号)");
        }
    });
}

inline std::string ConnectionString(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

}  // namespace bench
