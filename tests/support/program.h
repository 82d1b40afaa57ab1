// A program's one window created and shown as its main makes it, for tests on the real window.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "forms/application.h"
#include "tests/support/input.h"

namespace testsupport {

// The application named `program` (the boxes' title), its window created as the main form and
// shown active; null, with the test failed, when it could not be made or shown. The application
// destroys it (forms::Application().DestroyForms()).
template <class Form>
Form* StartProgram(const std::string& program) {
    forms::Application().SetExeName(program);
    Form* form = forms::Application().CreateForm<Form>();
    if (form == nullptr) {
        ADD_FAILURE() << program << ": its window was not created";
        return nullptr;
    }
    if (!ShowActive(*form)) {
        ADD_FAILURE() << program << ": its window was not shown";
        return nullptr;
    }
    return form;
}

// StartProgram for a test that goes on with the window: throws when it could not be made or
// shown, which ends the test there, failed.
template <class Form>
Form& StartedProgram(const std::string& program) {
    Form* form = StartProgram<Form>(program);
    if (form == nullptr) {
        throw std::runtime_error(program + ": no window to test");
    }
    return *form;
}

}  // namespace testsupport
