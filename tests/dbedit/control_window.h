// What the tests of the data-aware controls share: a small database of their own in a fresh
// current folder (the table 学生 with a text, a small-integer and a further text column), read
// and changed with SQLite itself, and a window read from a definition text that the test gives,
// holding a table on that database, its data source and the controls under test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/ado_components.h"
#include "forms/form.h"
#include "tests/support/temp_dir.h"

namespace controltest {

inline constexpr const char* kDatabase = "controls.mdb";

inline void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(kDatabase, &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open the database");
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(message);
    }
}

// The rows of `sql`, each as its values joined by "|", a null as "NULL".
inline std::vector<std::string> Rows(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(kDatabase, &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i > 0) {
                row += "|";
            }
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A window of class TControlWindow read from a whole definition text.
class TControlWindow : public forms::TForm {
public:
    explicit TControlWindow(const std::string& json) : forms::TForm("TControlWindow") {
        ReadDefinitionText(json);
    }
    template <class T>
    T* Get(const std::string& name) const {
        return Field<T>(name);
    }
};

// The definition of a window holding `controls` (JSON list items, placed on the window) and,
// after them, Table1 on 学生 of the test's database (with `tableProperties` added to its
// properties) and DataSource1 on it.
inline std::string Window(const std::string& controls, const std::string& tableProperties = "") {
    return std::string(R"({"class": "TControlWindow", "name": "Form1",
        "properties": {"Left": 100, "Top": 100, "Width": 400, "Height": 300, "Caption": "controls"},
        "components": [)") +
           controls + (controls.empty() ? "" : ",") + R"(
          {"name": "Table1", "class": "TADOTable",
           "properties": {"Active": true, "TableName": "学生",
             "ConnectionString": "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=controls.mdb;Persist Security Info=False")" +
           (tableProperties.empty() ? "" : ", " + tableProperties) + R"(}},
          {"name": "DataSource1", "class": "TDataSource", "properties": {"DataSet": "Table1"}}
        ]})";
}

// A fresh current folder whose database holds 学生 with three records.
class ControlTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::ScopedTempDir>();
        Exec(
            "CREATE TABLE 学生 (姓名 TEXT(10), 分数 SMALLINT, 备注 TEXT(20));"
            "INSERT INTO 学生 VALUES ('张三', 80, '一'), ('李四', 61, NULL), ('王五', 60, '三');");
    }
    void TearDown() override {
        window_.reset();
        folder_.reset();
    }

    // Reads the window from `json` (see Window()) and shows it active.
    TControlWindow& Open(const std::string& json) {
        window_ = forms::NewForm<TControlWindow>(json);
        return *window_;
    }
    TControlWindow& window() const { return *window_; }
    db::TADOTable& table() const { return *window_->Get<db::TADOTable>("Table1"); }

private:
    std::unique_ptr<testsupport::ScopedTempDir> folder_;
    forms::FormPtr<TControlWindow> window_;
};

}  // namespace controltest
