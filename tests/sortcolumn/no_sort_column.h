// A text that names no sort column, entered into a sort program's column box as a user enters it
// (sortcolumn_test.cpp and tests/sortpattern/sortpattern_test.cpp): each test has its own table
// of such texts; none may run a statement.
#pragma once

#include "tests/querylist/window_driver.h"
#include "tests/support/input.h"

namespace programtest {

struct NoSortColumn {
    const char* what;
    const char* before;  // the text the user starts from (set without any event)
    int key;             // a key pressed first in the field, 0 for none
    const char* typed;   // typed after it; null: the whole text deleted instead
    const char* after;
};

// Enters `c` into `combo`, whose text is `c.before` already.
inline void Enter(forms::TComboBox& combo, const NoSortColumn& c) {
    if (c.typed == nullptr) {
        DeleteAll(combo);
    } else if (c.key != 0) {
        PressInField(combo, c.key);
        testsupport::TypeText(EditField(combo), c.typed);
    } else {
        TypeInto(combo, c.typed);
    }
}

}  // namespace programtest
