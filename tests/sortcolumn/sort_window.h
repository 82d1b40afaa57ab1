// What the two sort programs' window tests share (sortcolumn_test.cpp and
// tests/sortpattern/sortpattern_test.cpp): the real window over the sample STUDENTS1, made as a
// file or as a server schema (tests/testcore/on_both.h), holding the sort fixture's score records
// (tests/querylist/sort_fixture.h), the grid read back as sorted by a column, and a text that
// names no sort column entered as a user enters it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "forms/combobox.h"
#include "forms/dbgrid.h"
#include "forms/form.h"
#include "tests/querylist/sort_fixture.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"

namespace programtest {

// Form: the program's TForm1, with its ComboBox1 of sort columns, its DBGrid1 and its ADOQuery1.
template <class Form>
class SortWindowTest : public testsupport::ProgramOnBoth<Form> {
protected:
    explicit SortWindowTest(std::string program)
        : testsupport::ProgramOnBoth<Form>(std::move(program)) {}
    using testsupport::ProgramOnBoth<Form>::form_;

    // Makes STUDENTS1 holding the fixture's records (or, `withDatabase` false, no database at
    // all), then creates and shows the window, which must have room for every record.
    void OpenWindow(bool withDatabase = true) {
        if (withDatabase) {
            this->StartOn({"STUDENTS1"}, kPutScoresSql);
        } else {
            this->StartOn({});
        }
        ASSERT_NE(form_, nullptr);
        ASSERT_GE(Grid().RowCapacity(), static_cast<int>(kScores.size()))
            << "the fixture's records must all fit into the grid";
    }

    forms::TComboBox& Combo() { return *form_->ComboBox1; }
    const forms::TDBGrid& Grid() { return *form_->DBGrid1; }

    // Every column shown, the records sorted by `column` from its first, by the statement sorted
    // by it; the window's title `caption`.
    void ExpectGridSortedBy(const std::string& column, const std::string& caption,
                            const std::string& when) {
        EXPECT_EQ(Titles(Grid()), (std::vector<std::string>{"姓名", "语文", "英语", "数学"}))
            << when;
        EXPECT_EQ(ShownRows(Grid()), SortBy(column).rows) << when;
        EXPECT_EQ(Grid().CurrentRow(), 0) << when;
        EXPECT_EQ(form_->ADOQuery1->SQL().Text(), SortedStatement(column)) << when;
        EXPECT_EQ(form_->Caption(), caption) << when;
    }
};

// A text that names no sort column: none may run a statement. Each test has its own table.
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
