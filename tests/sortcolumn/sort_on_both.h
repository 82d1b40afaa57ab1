// The fixture of the two sort programs' tests over each store (sortcolumn_on_both_test.cpp and
// tests/sortpattern/sortpattern_on_both_test.cpp): the program's window on the sample STUDENTS1,
// its scores replaced by the sort fixture's (tests/querylist/sort_fixture.h), its sort column box
// and its grid as drawn.
#pragma once

#include <string>
#include <utility>

#include "tests/querylist/sort_fixture.h"
#include "tests/querylist/window_driver.h"
#include "tests/support/program_on_both.h"

namespace programtest {

// Replaces the sample's scores by kScores, in the store the test runs over.
inline constexpr const char* kPutScoresSql = R"(
    DELETE FROM 成绩单;
    INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
        ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),
        ('赵六', 95, 67, 72), ('陈明', 58, 73, 66);
)";

// Form: the program's TForm1, with its ComboBox1 of sort columns and its DBGrid1.
template <class Form>
class SortOnBoth : public testsupport::ProgramOnBoth<Form> {
protected:
    explicit SortOnBoth(std::string program)
        : testsupport::ProgramOnBoth<Form>(std::move(program)) {}
    forms::TComboBox& Combo() { return *this->form_->ComboBox1; }
    Rows Shown() { return ShownRows(*this->form_->DBGrid1); }
};

}  // namespace programtest
