// What the tests of the data-aware controls share: a small database of their own in a fresh
// current folder (the table 学生 with a text, a small-integer and a further text column), read
// and changed with SQLite itself, and a window read from a definition text that the test gives,
// holding a table on that database, its data source and the controls under test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/ado_components.h"
#include "forms/form.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace controltest {

inline constexpr const char* kDatabase = "controls.mdb";

inline void Exec(const std::string& sql) {
    testsupport::ExecSql(kDatabase, sql);
}

// The rows of `sql`, each as its values joined by "|", a null as "NULL".
inline std::vector<std::string> Rows(const std::string& sql) {
    return testsupport::QueryRows(kDatabase, sql);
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
