// The built sample databases, read with SQLite itself: every name the programs rely on, the
// score table's exact columns, case-blind text columns, and the records that the programs'
// edge cases need.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "fixture.h"

namespace {

using providertest::Query;
using providertest::QueryOne;
using providertest::Rows;

// The tests query the built sample files in place and only read them, so they can share the files
// without copies. Two suites are driven by tables of cases: SampleNames looks up each table or
// view with its fields and records, and SampleFact runs a query that has to answer "1". Three
// plain tests cover what a single query can't say so well: the score table's exact layout, the
// collation of the text columns, and how the students' names sort. A sample text that is edited
// must keep all these conditions, since other tests build on the same records.
std::string Sample(const std::string& name) {
    return std::string(DBSUITE_SAMPLE_DIR) + "/" + name;
}

struct NameCase {
    const char* file;
    const char* object;               // a table or the stored query
    const char* type;                 // "table" or "view"
    std::vector<std::string> fields;  // fields the programs name (a table may hold more)
};

// This suite is instantiated without a name generator, so its tests are only numbered and this
// text tells which case failed.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.file << " " << c.object;
}

class SampleNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SampleNames, AreAllThere) {
    const NameCase& c = GetParam();
    const std::string file = Sample(c.file);
    // The type is part of the condition, so a table that took the place of the stored query would
    // be noticed. Answers come back as text, hence "1".
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM sqlite_schema WHERE type = '" +
                                 std::string(c.type) + "' AND name = '" + c.object + "'"),
              "1");
    Rows columns =
        Query(file, "SELECT name FROM pragma_table_info('" + std::string(c.object) + "')");
    for (const std::string& field : c.fields) {
        // Each row of the result is a vector of its values, here just one, so the field is wrapped
        // in a vector to be compared with it.
        EXPECT_NE(std::find(columns.begin(), columns.end(), std::vector<std::string>{field}),
                  columns.end())
            << c.object << " lacks " << field;
    }
    // The double quotes make the name an identifier; in single quotes it would be a string.
    EXPECT_NE(QueryOne(file, "SELECT count(*) FROM \"" + std::string(c.object) + "\""), "0")
        << c.object << " is empty";
}

// The two tables of DEPT.mdb spell their code column differently, 部门代码 for the managers and 部门代号
// for the employees, and both spellings are needed. DEPT.mdb and LEAVE.mdb each have a 员工名单 of
// their own. Where the field list is empty, only existence and at least one record are checked.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleNames,
    ::testing::Values(
        NameCase{"STUDENTS1.mdb", "成绩单", "table", {"姓名", "语文", "英语", "数学"}},
        NameCase{"STUDENTS1.mdb", "通讯录", "table", {}},
        NameCase{"STUDENTS1.mdb", "语文大于60", "view", {}},
        NameCase{"DEPT.mdb", "主管名单", "table", {"部门代码", "主管姓名"}},
        NameCase{"DEPT.mdb", "员工名单", "table", {"部门代号"}},
        NameCase{"LEAVE.mdb", "员工名单", "table", {"姓名"}},
        NameCase{"LEAVE.mdb", "休假记录", "table", {"姓名", "天数"}},
        NameCase{"SALES.mdb", "SALES", "table", {}},
        NameCase{"MOVE.mdb", "movetest", "table", {}}));

TEST(Samples, TheScoreTableHasExactlyItsFourColumns) {
    // The rows come in column order and the type is the text of the declaration, length included.
    // An added, moved or retyped column therefore fails.
    EXPECT_EQ(Query(Sample("STUDENTS1.mdb"), "SELECT name, type FROM pragma_table_info('成绩单')"),
              (Rows{{"姓名", "TEXT(10)"},
                    {"语文", "SMALLINT"},
                    {"英语", "SMALLINT"},
                    {"数学", "SMALLINT"}}));
}

// NOCASE folds the ASCII letters only: 'c01' equals 'C01', while Chinese text is still compared
// byte by byte.
TEST(Samples, EveryTextColumnIgnoresLetterCase) {
    for (const char* name : {"STUDENTS1.mdb", "DEPT.mdb", "LEAVE.mdb", "SALES.mdb", "MOVE.mdb"}) {
        const std::string file = Sample(name);
        Rows columns =
            Query(file,
                  "SELECT t.name, c.name FROM sqlite_schema t, pragma_table_info(t.name) c "
                  "WHERE t.type = 'table' AND c.type LIKE 'TEXT%'");
        // Without this, a file in which no text column was found would pass, because the loop
        // below would have nothing to check.
        EXPECT_FALSE(columns.empty()) << name;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        for (const auto& column : columns) {
            // SQLite owns the text this will point to, so it is compared before the connection is
            // closed.
            const char* collation = nullptr;
            ASSERT_EQ(
                sqlite3_table_column_metadata(db, "main", column[0].c_str(), column[1].c_str(),
                                              nullptr, &collation, nullptr, nullptr, nullptr),
                SQLITE_OK);
            EXPECT_STREQ(collation, "NOCASE") << name << " " << column[0] << "." << column[1];
        }
        sqlite3_close(db);
    }
}

// Facts about the records, each a query that must give "1" (true).
struct FactCase {
    const char* name;
    const char* file;
    // The whole condition belongs in the select list: SQLite gives a true comparison as 1 and a
    // false one as 0.
    const char* query;
};

void PrintTo(const FactCase& c, std::ostream* os) {
    *os << c.name;
}

class SampleFact : public ::testing::TestWithParam<FactCase> {};

TEST_P(SampleFact, Holds) {
    // A failing answer says nothing about the cause, so the query is printed with it.
    EXPECT_EQ(QueryOne(Sample(GetParam().file), GetParam().query), "1") << GetParam().query;
}

// Several facts guard the edges of conditions used elsewhere: 60 and 61 lie on either side of 语文 >
// 60, and 3 and 4 on either side of 天数 > 3. The department without employees filters nulls out of
// its inner list, because one null there would keep NOT IN from being true for any code. The
// stored query is compared by joined names, which checks the records and their order at once: a
// missing, extra or moved name changes the text.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleFact,
    ::testing::Values(
        FactCase{"EnoughScoresToScroll", "STUDENTS1.mdb", "SELECT count(*) >= 20 FROM 成绩单"},
        FactCase{"ChineseScoreOfExactly60", "STUDENTS1.mdb",
                 "SELECT count(*) = 1 FROM 成绩单 WHERE 语文 = 60"},
        FactCase{"ChineseScoreOf61", "STUDENTS1.mdb",
                 "SELECT count(*) = 1 FROM 成绩单 WHERE 语文 = 61"},
        FactCase{"AnEmptyScore", "STUDENTS1.mdb",
                 "SELECT count(*) >= 1 FROM 成绩单 WHERE 语文 IS NULL OR 英语 IS NULL "
                 "OR 数学 IS NULL"},
        FactCase{"Scores80And90And70", "STUDENTS1.mdb",
                 "SELECT count(*) >= 1 FROM 成绩单 WHERE 语文 = 80 AND 英语 = 90 AND 数学 = 70"},
        FactCase{"EveryStudentHasAName", "STUDENTS1.mdb",
                 "SELECT count(*) = 0 FROM 成绩单 WHERE 姓名 IS NULL OR 姓名 = ''"},
        FactCase{"TheStoredQueryGivesTheScoresAbove60", "STUDENTS1.mdb",
                 "SELECT (SELECT group_concat(姓名) FROM 语文大于60) = "
                 "(SELECT group_concat(姓名) FROM 成绩单 WHERE 语文 > 60)"},
        FactCase{"AddressBookHasRecords", "STUDENTS1.mdb", "SELECT count(*) >= 3 FROM 通讯录"},
        FactCase{"TheSevenDepartmentCodes", "DEPT.mdb",
                 "SELECT group_concat(部门代码) = 'B01,C01,C02,C03,D01,D02,D03' FROM "
                 "(SELECT DISTINCT 部门代码 FROM 主管名单 ORDER BY 部门代码)"},
        FactCase{"ADepartmentWithAManagerAndNoEmployees", "DEPT.mdb",
                 "SELECT count(*) >= 1 FROM 主管名单 WHERE 部门代码 NOT IN "
                 "(SELECT 部门代号 FROM 员工名单 WHERE 部门代号 IS NOT NULL)"},
        FactCase{"TwoManagersShareACode", "DEPT.mdb",
                 "SELECT count(*) >= 1 FROM (SELECT 部门代码 FROM 主管名单 GROUP BY 部门代码 "
                 "HAVING count(*) > 1)"},
        FactCase{"EveryEmployeeBelongsToAListedDepartment", "DEPT.mdb",
                 "SELECT count(*) = 0 FROM 员工名单 WHERE 部门代号 NOT IN "
                 "(SELECT 部门代码 FROM 主管名单)"},
        FactCase{"ALeaveOfExactly3Days", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM 休假记录 WHERE 天数 = 3"},
        FactCase{"ALeaveOfExactly4Days", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM 休假记录 WHERE 天数 = 4"},
        FactCase{"ALeaveWithoutDays", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM 休假记录 WHERE 天数 IS NULL AND 姓名 IS NOT NULL"},
        FactCase{"AnEmployeeWithSeveralLongLeaves", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM (SELECT 姓名 FROM 休假记录 WHERE 天数 > 3 "
                 "AND 姓名 IN (SELECT 姓名 FROM 员工名单) GROUP BY 姓名 HAVING count(*) > 1)"},
        FactCase{"AnEmployeeWhoseLeavesAreAllShort", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM 员工名单 e WHERE EXISTS (SELECT 1 FROM 休假记录 l "
                 "WHERE l.姓名 = e.姓名) AND NOT EXISTS (SELECT 1 FROM 休假记录 l "
                 "WHERE l.姓名 = e.姓名 AND l.天数 > 3)"},
        FactCase{"AnEmployeeWithoutAName", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM 员工名单 WHERE 姓名 IS NULL"},
        FactCase{"AnUnnamedLongLeave", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM 休假记录 WHERE 姓名 IS NULL AND 天数 > 3"},
        FactCase{"TwoEmployeesWithTheSameNameAndALongLeave", "LEAVE.mdb",
                 "SELECT count(*) >= 1 FROM (SELECT 姓名 FROM 员工名单 WHERE 姓名 IS NOT NULL "
                 "GROUP BY 姓名 HAVING count(*) > 1) d WHERE d.姓名 IN "
                 "(SELECT 姓名 FROM 休假记录 WHERE 天数 > 3)"},
        FactCase{"SalesHasAboutEightRows", "SALES.mdb",
                 "SELECT count(*) BETWEEN 6 AND 12 FROM SALES"},
        FactCase{"SalesHasAColumnOfEachKind", "SALES.mdb",
                 "SELECT group_concat(type, ',') = 'INTEGER,TEXT(20),SMALLINT,CURRENCY,DATETIME,"
                 "BOOLEAN' FROM pragma_table_info('SALES')"},
        FactCase{"TheFirstColumnOfMovetestTellsRowsApart", "MOVE.mdb",
                 "SELECT count(*) >= 5 AND count(*) = count(DISTINCT 编号) FROM movetest"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Samples, NamesAreChineseAndSomeSortDifferentlyInGbk) {
    Rows names = Query(Sample("STUDENTS1.mdb"), "SELECT 姓名 FROM 成绩单");
    ASSERT_FALSE(names.empty());
    bool differ = false;
    for (const auto& a : names) {
        // The bytes have to be unsigned: with a signed char, those from 0x80 up would be negative
        // and fail the comparison. In UTF-8 each byte of a non-ASCII character is at least 0x80,
        // so a single Latin letter, digit or space is found.
        for (unsigned char ch : a[0]) {
            EXPECT_GE(ch, 0x80) << a[0] << " is not all Chinese";
        }
        for (const auto& b : names) {
            // std::string compares bytes, which for UTF-8 is the order of the Unicode code points.
            // For example, 张三 comes before 李四 there, since U+5F20 is below U+674E, but after it in
            // GBK, where 李 has the lower code. One such pair is enough, and the two loops try each
            // pair both ways round.
            if (a[0] < b[0] && base::CompareGbk(a[0], b[0]) > 0) {
                differ = true;
            }
        }
    }
    // If both orders agreed on all names, a sort that used the wrong one could not be told from a
    // right one with these records.
    EXPECT_TRUE(differ) << "no two names whose GBK order differs from their Unicode order";
}

}  // namespace
