// A program's one window created and shown as its main makes it, for tests on the real window.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace testsupport
