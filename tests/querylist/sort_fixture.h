// The score records that the two sort programs' tests put into the sample STUDENTS1, and what each
// sort column makes of them.
#pragma once

#include <stdexcept>
#include <string>

#include "tests/querylist/window_driver.h"

namespace programtest {

inline constexpr const char* kStudents = "STUDENTS1.mdb";
inline constexpr const char* kStudentsConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb;Persist Security Info=False";

// The records of 成绩单 in table order; every score column sorts them differently.
inline const Rows kScores = {{"张三", "80", "90", "70"},
                             {"李四", "61", "75", "88"},
                             {"王五", "60", "82", "93"},
                             {"赵六", "95", "67", "72"},
                             {"陈明", "58", "73", "66"}};

// Replaces the sample's scores by kScores, in the store the test runs over.
inline constexpr const char* kPutScoresSql = R"(
    DELETE FROM 成绩单;
    INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
        ('张三', 80, 90, 70), ('李四', 61, 75, 88), ('王五', 60, 82, 93),
        ('赵六', 95, 67, 72), ('陈明', 58, 73, 66);
)";

struct Sort {
    const char* column;
    int item;  // its place in the list
    Rows rows;
};
inline const Sort kSorts[] = {
    {"语文", 0, {kScores[4], kScores[2], kScores[1], kScores[0], kScores[3]}},
    {"英语", 1, {kScores[3], kScores[4], kScores[1], kScores[2], kScores[0]}},
    {"数学", 2, {kScores[4], kScores[0], kScores[3], kScores[1], kScores[2]}},
};

inline const Sort& SortBy(const std::string& column) {
    for (const Sort& s : kSorts) {
        if (column == s.column) {
            return s;
        }
    }
    throw std::logic_error("no sort column " + column);
}

// The statement a sort program sends for a column, line break included.
inline std::string SortedStatement(const std::string& column) {
    return "select * from 成绩单 order by " + column + "\r\n";
}

}  // namespace programtest
