#include "tests/support/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "tests/support/box_recorder.h"

namespace testsupport {

void ExecSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(message);
    }
}

namespace {

// Each row of `sql` on `file` written as `cell` writes its values one after the other.
template <class Cell>
std::vector<std::string> RowTexts(const std::string& file, const std::string& sql, Cell cell) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            cell(row, i, text ? reinterpret_cast<const char*>(text) : nullptr);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

}  // namespace

std::vector<std::string> QueryRows(const std::string& file, const std::string& sql) {
    return RowTexts(file, sql, [](std::string& row, int i, const char* text) {
        row += (i > 0 ? "|" : "") + std::string(text ? text : "NULL");
    });
}

std::vector<std::string> ListedLines(const std::string& file, const std::string& sql) {
    return RowTexts(file, sql, [](std::string& line, int, const char* text) {
        line += std::string(text ? text : "") + '\t';
    });
}

void ExpectErrorBoxes(const std::vector<std::string>& texts, const std::string& where) {
    const auto& shown = Boxes().Shown();
    ASSERT_EQ(shown.size(), texts.size()) << where << ": " << testing::PrintToString(shown);
    for (size_t i = 0; i < texts.size(); ++i) {
        const forms::BoxRequest want = ErrorBox(texts[i]);
        EXPECT_EQ(shown[i].text, texts[i]) << where;
        EXPECT_EQ(shown[i].title, want.title) << where;
        EXPECT_EQ(shown[i].icon, forms::BoxIcon::Error) << where;
        EXPECT_EQ(shown[i].buttons, want.buttons) << where;
    }
}

}  // namespace testsupport
