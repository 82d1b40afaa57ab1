// The databases of the desktop benchmark: each sample database as the programs find it, and a
// copy of it whose big table holds a million records made with a fixed seed (every other table,
// view and stored query of the sample kept as it is, and no index added).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_data.h"

namespace bench {

// Row count of each big table. Where a record needs a key it is i + 1, so keys run from 1 to
// 1000000.
inline constexpr std::int64_t kDesktopRows = 1000000;

// `sample` copied to `folder`, its table `table` emptied and filled by `fill` in one transaction.
template <class Fill>
void MillionCopy(const std::filesystem::path& sample, const std::filesystem::path& folder,
                 const char* table, Fill fill) {
    const std::filesystem::path file = folder / sample.filename();
    // A file under its final name is complete, because only the rename at the end creates it. It
    // is kept as it stands and `fill` doesn't run.
    if (std::filesystem::exists(file)) {
        return;
    }
    // All the work happens on the .part file. A run that stops halfway leaves only that, and the
    // next run overwrites it with a new copy of the sample.
    const std::filesystem::path part = folder / (sample.filename().string() + ".part");
    std::filesystem::copy_file(sample, part, std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    Check(sqlite3_open(part.c_str(), &db), db, "open");
    try {
        // Without a journal SQLite can't roll back. That is acceptable here because a failed .part
        // file is never renamed, only copied afresh.
        Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        Exec(db, "BEGIN");
        Exec(db, (std::string("DELETE FROM ") + table).c_str());
        // `fill` runs inside the open transaction, so it must insert through this `db` and must
        // not begin or commit by itself.
        fill(db);
        Exec(db, "COMMIT");
        // VACUUM can't run inside a transaction, so it has to follow the COMMIT.
        Exec(db, "VACUUM");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    // Closed before the rename, so that no connection is open on the file when its name changes.
    sqlite3_close(db);
    std::filesystem::rename(part, file);
}

// Runs `insert` with the values `bind` binds for row i, for every i below `rows`.
template <class Bind>
void InsertRows(sqlite3* db, const char* insert, std::int64_t rows, Bind bind) {
    // Prepared once and reused for each row, which saves parsing the SQL a million times.
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, insert, -1, &st, nullptr), db, "prepare");
    for (std::int64_t i = 0; i < rows; ++i) {
        bind(st, i);
        Check(sqlite3_step(st), db, "insert");
        // A stepped statement must be reset before it takes new bindings. The reset keeps the old
        // values, so they are cleared separately: a parameter that `bind` skips then becomes NULL
        // instead of repeating the previous row's value.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
}

inline void BindText(sqlite3_stmt* st, int column, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. Callers pass temporaries, such
    // as the result of person(), that are gone before the statement is stepped. The length is in
    // bytes, not characters.
    sqlite3_bind_text(st, column, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The five sample databases of `samples` copied into `folder` with a million records each in
// 成绩单, 员工名单 (over 1,000 departments, which replace the sample's managers), SALES,
// 休假记录 and movetest.
inline void MakeMillionDatabases(const std::filesystem::path& samples,
                                 const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const char* family[] = {"张", "陈", "李", "王", "赵", "刘", "杨", "黄"};
    const char* given[] = {"三", "四", "五", "六", "伟", "芳", "娜", "敏", "静", "丽"};
    // One generator serves all five databases, so adding, removing or reordering draws changes the
    // data that follows, in later tables too.
    std::mt19937 rng(kSeed);
    auto below = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    // One family name and one or two given characters, with even odds. That gives 8 * 10 + 8 * 100
    // = 880 different names, so a million records repeat each name many times.
    auto person = [&] {
        std::string name = std::string(family[rng() % 8]) + given[rng() % 10];
        if (rng() % 2) {
            name += given[rng() % 10];
        }
        return name;
    };
    MillionCopy(samples / "STUDENTS1.mdb", folder, "成绩单", [&](sqlite3* db) {
        InsertRows(db, "INSERT INTO 成绩单 VALUES (?,?,?,?)", kDesktopRows,
                   [&](sqlite3_stmt* st, std::int64_t) {
                       BindText(st, 1, person());
                       for (int c = 2; c <= 4; ++c) {
                           // About one mark in 50 is left unbound and stored as NULL; the others
                           // run from 0 to 100.
                           if (rng() % 50 != 0) {
                               sqlite3_bind_int(st, c, static_cast<int>(rng() % 101));
                           }
                       }
                   });
    });
    MillionCopy(samples / "DEPT.mdb", folder, "员工名单", [&](sqlite3* db) {
        Exec(db, "DELETE FROM 主管名单");
        InsertRows(db, "INSERT INTO 主管名单 VALUES (?,?,?)", 1000,
                   [&](sqlite3_stmt* st, std::int64_t d) {
                       BindText(st, 1, DepartmentCode(static_cast<int>(d)));
                       BindText(st, 2, "主管" + std::to_string(d));
                       BindText(st, 3, "部门" + std::to_string(d));
                   });
        const char* titles[] = {"文员", "会计", "销售经理", "销售代表", "工程师", "高级工程师"};
        InsertRows(db, "INSERT INTO 员工名单 VALUES (?,?,?)", kDesktopRows,
                   [&](sqlite3_stmt* st, std::int64_t) {
                       BindText(st, 1, person());
                       // The range must match the 1000 departments inserted above, whose codes
                       // come from the same function for 0 to 999, so that every employee's code
                       // has a row in 主管名单.
                       BindText(st, 2, DepartmentCode(static_cast<int>(rng() % 1000)));
                       BindText(st, 3, titles[rng() % 6]);
                   });
    });
    MillionCopy(samples / "SALES.mdb", folder, "SALES", [&](sqlite3* db) {
        const char* products[] = {"笔记本电脑", "激光打印机", "显示器",   "键盘",
                                  "鼠标",       "U盘",        "移动硬盘", "投影仪"};
        InsertRows(db, "INSERT INTO SALES VALUES (?,?,?,?,?,?)", kDesktopRows,
                   [&](sqlite3_stmt* st, std::int64_t i) {
                       sqlite3_bind_int64(st, 1, i + 1);
                       BindText(st, 2, products[rng() % 8]);
                       sqlite3_bind_int(st, 3, static_cast<int>(1 + rng() % 50));
                       // Whole hundredths from 0.00 to 9999.99: a draw of 123456 gives 1234.56.
                       sqlite3_bind_double(st, 4, static_cast<double>(rng() % 1000000) / 100.0);
                       char date[32];
                       // Days stop at 28, so every month is valid. The zero-padded fields, as in
                       // "2024-03-07 09:05:00", make text order equal time order.
                       std::snprintf(date, sizeof date, "2024-%02u-%02u %02u:%02u:00",
                                     1 + below(12), 1 + below(28), below(24), below(60));
                       BindText(st, 5, date);
                       sqlite3_bind_int(st, 6, static_cast<int>(rng() % 2));
                   });
    });
    MillionCopy(samples / "LEAVE.mdb", folder, "休假记录", [&](sqlite3* db) {
        InsertRows(db, "INSERT INTO 休假记录 VALUES (?,?,?)", kDesktopRows,
                   [&](sqlite3_stmt* st, std::int64_t) {
                       BindText(st, 1, person());
                       sqlite3_bind_int(st, 2, static_cast<int>(rng() % 11));
                       char date[32];
                       std::snprintf(date, sizeof date, "2023-%02u-%02u 00:00:00", 1 + below(12),
                                     1 + below(28));
                       BindText(st, 3, date);
                   });
    });
    MillionCopy(samples / "MOVE.mdb", folder, "movetest", [&](sqlite3* db) {
        InsertRows(db, "INSERT INTO movetest VALUES (?,?)", kDesktopRows,
                   [&](sqlite3_stmt* st, std::int64_t i) {
                       sqlite3_bind_int64(st, 1, i + 1);
                       BindText(st, 2, "第" + std::to_string(i + 1) + "笔");
                   });
    });
}

// The sample STUDENTS1.mdb copied to `folder` with its first record's name 5,000,000 characters
// long.
inline void MakeLongTextDatabase(const std::filesystem::path& samples,
                                 const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "STUDENTS1.mdb";
    // Unlike MillionCopy, this replaces an existing copy on every run and edits it in place.
    std::filesystem::copy_file(samples / "STUDENTS1.mdb", file,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    Check(sqlite3_open(file.c_str(), &db), db, "open");
    sqlite3_stmt* st = nullptr;
    // The lowest rowid picks out exactly one record, however many share its name.
    Check(sqlite3_prepare_v2(
              db, "UPDATE 成绩单 SET 姓名 = ? WHERE rowid = (SELECT min(rowid) FROM 成绩单)", -1,
              &st, nullptr),
          db, "prepare");
    std::string text;
    // Room for three UTF-8 bytes per character. The text needs less, 12,500,000 bytes, since every
    // fourth character is the one-byte x.
    text.reserve(15000000);
    const char* pieces[] = {"长", "文", "本", "x"};
    for (int i = 0; i < 5000000; ++i) {
        text += pieces[i % 4];
    }
    BindText(st, 1, text);
    Check(sqlite3_step(st), db, "update");
    // The statement is finalized first, as sqlite3_close refuses to close a connection that still
    // has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace bench
