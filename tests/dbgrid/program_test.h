// The fixture of a program's tests: a fresh current folder holding copies of the built sample
// databases, and the program's one window created and shown as its main makes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/support/input.h"
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"

namespace gridtest {

template <class Form>
class ProgramTest : public testing::Test {
protected:
    explicit ProgramTest(std::string program) : program_(std::move(program)) {}

    // The current folder holds `files` copied from the built samples; `sql`, when given, is run on
    // the first of them.
    void InFolderWith(const std::vector<std::string>& files, const std::string& sql = "") {
        dir_ = std::make_unique<testsupport::ScopedTempDir>(SampleDir(), files);
        if (!sql.empty()) {
            ASSERT_FALSE(files.empty()) << "no file to run the statements on";
            Exec(files.front(), sql);
        }
    }
    // Creates and shows the window as the program's main does, the program named as its own.
    void Start() {
        form_ = testsupport::StartProgram<Form>(program_);
        ASSERT_NE(form_, nullptr);
    }

    std::unique_ptr<testsupport::ScopedTempDir> dir_;
    Form* form_ = nullptr;

private:
    std::string program_;
};

// The statements that leave SALES holding exactly `products`, numbered from 1, in this order.
std::string SalesOfProducts(const std::vector<std::string>& products);

}  // namespace gridtest
