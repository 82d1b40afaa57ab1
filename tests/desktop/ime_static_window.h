// static's window for the input-method tests: shown and active over a fresh copy of
// STUDENTS1.mdb in a folder of its own, with the score table read back by SQLite itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace imetest {

class StaticWindow {
protected:
    static constexpr const char* kFile = "STUDENTS1.mdb";

    void Open() {
        dir_ = std::make_unique<testsupport::ScopedTempDir>(gridtest::SampleDir(),
                                                            std::vector<std::string>{kFile});
        forms::Application().SetExeName("static");
        form_ = forms::Application().CreateForm<TForm1>();
        ASSERT_NE(form_, nullptr);
        ASSERT_TRUE(testsupport::ShowActive(*form_));
    }
    void Close() {
        forms::Application().DestroyForms();
        dir_.reset();
    }

    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    db::TDataSetState State() { return form_->ADODataSet1->State(); }
    // 姓名|语文|英语|数学 of every record, in the table's order.
    std::vector<std::string> Stored() {
        return gridtest::Query(kFile, "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 ORDER BY rowid");
    }

    std::unique_ptr<testsupport::ScopedTempDir> dir_;
    TForm1* form_ = nullptr;
};

}  // namespace imetest
