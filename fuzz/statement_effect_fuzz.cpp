// The check behind the question before a statement runs: a text it calls None, run to its end,
// leaves the database as it was and writes no file; a text it calls anything else is not run.
// Each input gets a fresh database in memory (a table, an index, a view, a trigger) in a folder of
// its own, which must stay empty.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "provider/statement_effect.h"

namespace {

constexpr const char* kSchema = R"(
    CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);
    INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), ('李四', 61, 75, 88);
    CREATE INDEX 语文序 ON 成绩单 (语文);
    CREATE VIEW 及格 AS SELECT * FROM 成绩单 WHERE 语文 >= 60;
    CREATE TABLE 日志 (内容 TEXT);
    CREATE TRIGGER 记下 AFTER UPDATE ON 成绩单 BEGIN INSERT INTO 日志 VALUES (new.姓名); END;
)";

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

std::string Image(sqlite3* db) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    std::string image(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    sqlite3_free(bytes);
    return image;
}

// Bounds the work a statement may do (a recursive query that never ends).
int Enough(void* steps) {
    return ++*static_cast<int*>(steps) > 2000 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/statement_effect_fuzz.XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) {
        std::abort();
    }
    Folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::abort();
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    const std::string before = Image(db);
    if (provider::DescribeStatement(db, sql) == provider::StatementEffect::None) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) ==
                SQLITE_OK &&
            stmt) {
            int steps = 0;
            sqlite3_progress_handler(db, 100, Enough, &steps);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
            }
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
        }
        sqlite3_finalize(stmt);
        if (Image(db) != before || !std::filesystem::is_empty(Folder())) {
            std::abort();
        }
    }
    sqlite3_close_v2(db);
    return 0;
}
