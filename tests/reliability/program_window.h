// The fixture of a reliability test on a program's real window: a fresh current folder for the
// files the test makes, the program's window started as its main starts it, and every window
// gone afterwards. RELIABILITY_PROGRAM names the program of the executable.
#pragma once

#include <gtest/gtest.h>

#include "fixture.h"
#include "forms/application.h"
#include "tests/support/program.h"

namespace reliability {

template <class Form>
class ProgramWindow : public testing::Test {
protected:
    void TearDown() override { forms::Application().DestroyForms(); }
    // False, with the test failed, when the window could not be shown.
    bool Start() {
        form_ = testsupport::StartProgram<Form>(RELIABILITY_PROGRAM);
        return form_ != nullptr;
    }

    providertest::TempFolder folder_;
    Form* form_ = nullptr;
};

}  // namespace reliability
