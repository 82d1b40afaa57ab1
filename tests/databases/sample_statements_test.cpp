// The tables, stored query and statements of the programs, exactly as the programs send them,
// run through the provider on copies of the built sample databases.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "base/convert.h"
#include "base/variant.h"
#include "fixture.h"
#include "provider/provider.h"

namespace {

using base::Variant;
using provider::ColumnType;
using provider::SourceKind;

// Each case opens one table, view or statement through a provider session and compares the column
// names and one column's values with literal lists. The fixture first copies the case's database,
// so the built samples stay as they are. Source texts are kept to the letter, with their double
// spaces and trailing line ends, and the provider has to accept them so. Where a statement has no
// order by, the expected list is the order in which the provider gives the sample's records. A
// last test looks at the types and some typed values of SALES, which the text comparison would not
// show.
struct ProgramCase {
    const char* name;
    const char* file;
    std::string source;
    // Auto leaves it to the provider to tell a statement from a name; the cases give it one of
    // each, a select and the stored query 语文大于60.
    SourceKind kind;
    std::vector<Variant> params;       // bound as text parameters
    std::vector<std::string> columns;  // the result's column names, in order
    // Counted from 0, so 1 in the score table means 语文. It has to be less than the number of
    // columns.
    size_t checked;                    // the column whose values follow
    std::vector<std::string> values;   // in the provider's order ("<null>" for null)
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramSource : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override {
        // Set again for each case, so that the text of numbers does not depend on what an earlier
        // test left behind.
        base::SetDecimalSeparator('.');
        // copy_file throws if the target is already there, so each case needs a folder without
        // that file.
        std::filesystem::copy_file(std::string(DBSUITE_SAMPLE_DIR) + "/" + GetParam().file,
                                   GetParam().file);
    }
    // As a member it is constructed before SetUp copies the file, and it outlives the session,
    // which is a local of the test body.
    providertest::TempFolder folder_;
};

TEST_P(ProgramSource, OpensAndGivesItsRecords) {
    const ProgramCase& c = GetParam();
    // The string names the Jet provider although the samples are SQLite files, as the programs'
    // own connection strings do. The data source is a bare file name, taken relative to the
    // current folder.
    auto session = provider::OpenSession("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                         std::string(c.file) + ";Persist Security Info=False");
    std::vector<provider::Param> params;
    for (const Variant& v : c.params) {
        provider::Param p;
        p.value = v;
        // The type is given even for a null, which has no type of its own to go by.
        p.type = ColumnType::Text;
        params.push_back(p);
    }
    auto result = session->Open(c.source, c.kind, params);
    // The lines below dereference the rowset, so the test has to stop here without one.
    ASSERT_TRUE(result.rowset);
    std::vector<std::string> names;
    for (const auto& column : result.rowset->columns) {
        names.push_back(column.name);
    }
    EXPECT_EQ(names, c.columns);
    std::vector<std::string> values;
    for (size_t r = 0; r < result.rowset->rows.Size(); ++r) {
        Variant v = result.rowset->rows.Get(r, c.checked);
        // The marker keeps a null apart from an empty string and from 0; the scores hold both a
        // null and a 0.
        values.push_back(v.IsNull() ? "<null>" : base::VarToStr(v));
    }
    // Comparing whole lists checks number, order and content together. An empty expected list
    // therefore demands that no record came back.
    EXPECT_EQ(values, c.values);
}

const std::vector<std::string> kScoreColumns = {"姓名", "语文", "英语", "数学"};
// 17 of the 24 records, in table order. 王五 is left out because his 60 is not above 60, while 李四
// stays with 61. Two differently spaced statements and the stored query must all give this same
// list.
const std::vector<std::string> kAbove60 = {"张三", "李四", "赵六", "刘洋", "杨帆", "周杰",
                                           "吴芳", "徐强", "马超", "朱琳", "胡斌", "何静",
                                           "高飞", "罗娜", "郑伟", "梁爽", "宋佳"};

// ComputedTotal shows nulls spreading: the sixth record has no 英语, so its sum is null, while the
// first gives 80 + 90 + 70 = 240. SubQuery lists 刘强 twice because two employees bear that name;
// several long leaves of one employee would not repeat him, since In only tests membership. In the
// Deptpick cases an equals sign matches neither null nor the partial "C0", and C03 has a manager
// but no employees. SortByMathematics checks the sort column itself, so the ties at 85 and 88 can
// fall either way.
INSTANTIATE_TEST_SUITE_P(
    Samples, ProgramSource,
    ::testing::Values(
        ProgramCase{"ScoreTable",
                    "STUDENTS1.mdb",
                    "成绩单",
                    SourceKind::Table,
                    {},
                    kScoreColumns,
                    1,
                    {"80", "61", "60",  "95", "58", "72", "88", "45", "77", "66", "91", "53",
                     "84", "69", "100", "37", "75", "62", "59", "86", "71", "93", "0",  "68"}},
        ProgramCase{"AddressBook",
                    "STUDENTS1.mdb",
                    "通讯录",
                    SourceKind::Table,
                    {},
                    {"姓名", "电话", "地址"},
                    0,
                    {"张三", "李四", "王五", "赵六", "陈明", "刘洋", "杨帆", "黄丽"}},
        ProgramCase{"PairviewLowerGrid",
                    "STUDENTS1.mdb",
                    "select * from  成绩单 where 语文 > 60",
                    SourceKind::Statement,
                    {},
                    kScoreColumns,
                    0,
                    kAbove60},
        ProgramCase{"RowdumpStatement",
                    "STUDENTS1.mdb",
                    "select * from 成绩单 where 语文>60",
                    SourceKind::Auto,
                    {},
                    kScoreColumns,
                    0,
                    kAbove60},
        ProgramCase{"StoredQueryByCommand",
                    "STUDENTS1.mdb",
                    "语文大于60",
                    SourceKind::Auto,
                    {},
                    kScoreColumns,
                    0,
                    kAbove60},
        ProgramCase{"ComputedTotal",
                    "STUDENTS1.mdb",
                    "Select  姓名,语文,英语,数学, 语文+英语+数学 As 总分  From  成绩单\r\n",
                    SourceKind::Statement,
                    {},
                    {"姓名", "语文", "英语", "数学", "总分"},
                    4,
                    {"240", "224", "235", "234", "197", "<null>", "258", "157",
                     "251", "195", "273", "186", "240", "249",    "293", "140",
                     "235", "202", "196", "257", "197", "266",    "76",  "242"}},
        ProgramCase{"QuerylistAtStart",
                    "STUDENTS1.mdb",
                    "Select *  From  成绩单\r\n",
                    SourceKind::Statement,
                    {},
                    kScoreColumns,
                    2,
                    {"90", "75", "82", "67", "73", "<null>", "91", "60", "84", "58", "87", "69",
                     "76", "92", "95", "48", "83", "71",     "64", "79", "66", "88", "35", "100"}},
        ProgramCase{"QuerylistItem2",
                    "STUDENTS1.mdb",
                    "select * from 成绩单 where 语文 > 60 order by 语文 desc\r\n",
                    SourceKind::Statement,
                    {},
                    kScoreColumns,
                    1,
                    {"100", "95", "93", "91", "88", "86", "84", "80", "77", "75", "72", "71", "69",
                     "68", "66", "62", "61"}},
        ProgramCase{"SortByMathematics",
                    "STUDENTS1.mdb",
                    "select * from 成绩单 order by 数学\r\n",
                    SourceKind::Statement,
                    {},
                    kScoreColumns,
                    3,
                    {"41", "52", "55", "60", "64", "66", "69", "70", "71", "72", "73", "74",
                     "77", "79", "80", "85", "85", "88", "88", "90", "92", "93", "95", "98"}},
        ProgramCase{
            "SubQuery",
            "LEAVE.mdb",
            "Select  *  From  员工名单 where 姓名 In (Select 姓名 From 休假记录 Where 天数>3)"
            "\r\n",
            SourceKind::Statement,
            {},
            {"姓名", "部门", "职称"},
            0,
            {"张伟", "李娜", "刘强", "刘强"}},
        ProgramCase{"DeptpickC01",
                    "DEPT.mdb",
                    "Select * FROM  员工名单 Where 部门代号 = ?\r\n",
                    SourceKind::Statement,
                    {Variant("C01")},
                    {"姓名", "部门代号", "职称"},
                    0,
                    {"郑凯", "吴丹", "徐明"}},
        ProgramCase{"DeptpickAtStartNullMatchesNothing",
                    "DEPT.mdb",
                    "Select * FROM  员工名单 Where 部门代号 = ?\r\n",
                    SourceKind::Statement,
                    {Variant::Null()},
                    {"姓名", "部门代号", "职称"},
                    0,
                    {}},
        ProgramCase{"DeptpickPartialCode",
                    "DEPT.mdb",
                    "Select * FROM  员工名单 Where 部门代号 = ?\r\n",
                    SourceKind::Statement,
                    {Variant("C0")},
                    {"姓名", "部门代号", "职称"},
                    0,
                    {}},
        ProgramCase{"DeptpickDepartmentWithoutEmployees",
                    "DEPT.mdb",
                    "Select * FROM  员工名单 Where 部门代号 = ?\r\n",
                    SourceKind::Statement,
                    {Variant("C03")},
                    {"姓名", "部门代号", "职称"},
                    0,
                    {}},
        ProgramCase{"ParamlinkManagers",
                    "DEPT.mdb",
                    "Select * FROM 主管名单\r\n",
                    SourceKind::Statement,
                    {},
                    {"部门代码", "主管姓名", "部门名称"},
                    0,
                    {"B01", "C01", "C02", "C03", "D01", "D02", "D03", "D01"}},
        ProgramCase{"KeylinkEmployees",
                    "DEPT.mdb",
                    "员工名单",
                    SourceKind::Table,
                    {},
                    {"姓名", "部门代号", "职称"},
                    1,
                    {"B01", "B01", "C01", "C01", "C01", "C02", "C02", "D01", "D01", "D01", "D02",
                     "D02", "D03", "D03"}},
        ProgramCase{"Sales",
                    "SALES.mdb",
                    "SALES",
                    SourceKind::Table,
                    {},
                    {"编号", "产品", "数量", "单价", "日期", "已付款"},
                    0,
                    {"1", "2", "3", "4", "5", "6", "7", "8"}},
        ProgramCase{"Movetest",
                    "MOVE.mdb",
                    "movetest",
                    SourceKind::Table,
                    {},
                    {"编号", "内容"},
                    0,
                    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Samples, SalesColumnsHaveTheirKinds) {
    providertest::TempFolder folder;
    // A copy again, although this test only reads: the session is opened on the copy and not on
    // the shared sample.
    std::filesystem::copy_file(std::string(DBSUITE_SAMPLE_DIR) + "/SALES.mdb", "SALES.mdb");
    auto session = provider::OpenSession("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=SALES.mdb");
    auto result = session->Open("SALES", SourceKind::Table, {});
    ASSERT_TRUE(result.rowset);
    std::vector<ColumnType> kinds;
    for (const auto& column : result.rowset->columns) {
        kinds.push_back(column.type);
    }
    // The kinds follow the declared types and not SQLite's storage, which has no boolean, date or
    // currency class of its own.
    EXPECT_EQ(kinds, (std::vector<ColumnType>{ColumnType::Integer, ColumnType::Text,
                                              ColumnType::SmallInt, ColumnType::Currency,
                                              ColumnType::DateTime, ColumnType::Boolean}));
    const auto& rows = result.rowset->rows;
    // Currency counts ten-thousandths: 12805000 stands for 1280.5, the price in the second record.
    // Rows and columns are counted from 0, so (1, 3) is record 2, column 单价.
    EXPECT_EQ(rows.Get(1, 3), Variant(base::Currency{12805000}));
    // Column 5 is 已付款; records 1 and 3 are taken so that both truth values are seen.
    EXPECT_EQ(rows.Get(0, 5), Variant(true));
    EXPECT_EQ(rows.Get(2, 5), Variant(false));
    // The whole part counts days from 1899-12-30 and the fraction is the time of day: 9.5 of 24
    // hours is half past nine. The comparison allows for the last bits of rounding.
    EXPECT_DOUBLE_EQ(rows.Get(0, 4).Date().days, 45299.0 + 9.5 / 24);  // 2024-01-08 09:30
}

}  // namespace
