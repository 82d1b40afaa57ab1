// The window the grid's tests drive: a grid over one table of "grid.mdb" in a fresh current
// folder, and an edit box to give the focus to. The score table's records are the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/ado_components.h"
#include "forms/dbgrid.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "tests/support/temp_dir.h"

namespace gridtest {

class TGridForm : public forms::TForm {
public:
    explicit TGridForm(const std::string& json);

    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;
};

// The score table's columns as the sample database declares them.
inline constexpr const char* kScoreTable =
    "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT)";

class GridTest : public testing::Test {
protected:
    static constexpr const char* kFile = "grid.mdb";

    // Creates the score table holding `records` (each "('张三', 80, 90, 70)").
    void MakeScores(const std::vector<std::string>& records,
                    const std::string& create = kScoreTable);
    // Opens the window on `table`; `gridProperties` are further JSON members of the grid's
    // properties (",\"ReadOnly\": true"). Shows it active, the grid focused.
    void Open(const std::string& table = "成绩单", const std::string& gridProperties = "");
    // The window's definition that Open reads.
    static std::string Definition(const std::string& table, const std::string& gridProperties);

    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TADOTable& Table() { return *form_->ADOTable1; }
    TGridForm& Form() { return *form_; }
    // The score table as stored, in row order: "姓名|语文|英语|数学".
    std::vector<std::string> StoredScores() const;

    testsupport::ScopedTempDir dir_;
    forms::FormPtr<TGridForm> form_;
};

}  // namespace gridtest
