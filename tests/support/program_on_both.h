// A program's window over each store (tests/testcore/on_both.h): the samples it opens made as a
// file or as a server schema, its one window created and shown as its main makes it, real key
// presses and clicks, and what it wrote read back from the store with SQLite or libpq.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "forms/application.h"
#include "tests/support/program.h"
#include "tests/testcore/on_both.h"

namespace testsupport {

template <class Form>
class ProgramOnBoth : public testcore::OnBothStores {
protected:
    explicit ProgramOnBoth(std::string program) : program_(std::move(program)) {}

    // The window closes before its databases go (a server database ends with its sessions).
    void TearDown() override { forms::Application().DestroyForms(); }

    // Makes each of the sample databases `samples` ("STUDENTS1", ...), runs `sql` on the first when
    // given, then starts the program's window.
    void StartOn(const std::vector<std::string>& samples, const std::string& sql = "") {
        for (const std::string& sample : samples) {
            ASSERT_NO_THROW(Db().Sample(sample)) << sample;
        }
        if (!sql.empty()) {
            ASSERT_NO_THROW(Db().Exec(samples.front(), sql));
        }
        form_ = StartProgram<Form>(program_);
        ASSERT_NE(form_, nullptr);
    }

    Form* form_ = nullptr;

private:
    std::string program_;
};

}  // namespace testsupport
