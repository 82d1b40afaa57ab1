// The table master-detail link and the query with parameters fed from a master.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "base/events.h"
#include "db/ado_components.h"
#include "fixture.h"
#include "tests/db/links.h"
#include "tests/testcore/on_both.h"

namespace {

using namespace dbtest;

// Over each store (tests/testcore/on_both.h).
class Linked : public testcore::OnBothStores {
protected:
    void SetUp() override {
        Db().Make("DEPT",
                  "CREATE TABLE 主管名单 (部门代码 TEXT(3), 主管姓名 TEXT(10));\n"
                  "INSERT INTO 主管名单 VALUES ('C01','甲'), ('B01','乙'), ('C01','丙'), "
                  "('D03','丁');\n"
                  "CREATE TABLE 员工名单 (姓名 TEXT(10), 部门代号 TEXT(3));\n"
                  "INSERT INTO 员工名单 VALUES ('e1','C01'), ('e2','B01'), ('e3','C01'), "
                  "('e4','C02');");
        base::SetExceptionHook([this](const base::Exception& e) { boxes.push_back(e.Message()); });
        connection.SetName("Connection1");
        connection.SetConnectionString(testcore::Backend::Connection("DEPT.mdb"));
        master.SetName("ADOTable1");
        master.SetConnection(&connection);
        master.SetTableName("主管名单");
        masterSource.SetDataSet(&master);
    }
    void TearDown() override { base::SetExceptionHook(nullptr); }

    std::vector<std::string> Names(db::TDataSet& ds) {
        std::vector<std::string> out;
        ds.First();
        while (!ds.Eof()) {
            out.push_back(ds.FieldByName("姓名")->AsString());
            ds.Next();
        }
        return out;
    }

    std::vector<std::string> boxes;
    db::TADOConnection connection;
    db::TADOTable master;
    db::TDataSource masterSource;
};

TEST_P(Linked, TheDetailFollowsTheMastersCode) {
    db::TADOTable detail;
    dbtest::LinkDetailTable(detail, connection, masterSource);
    master.Open();
    detail.Open();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e1", "e3"}));
    master.Next();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e2"}));
    master.Last();
    EXPECT_TRUE(detail.IsEmpty());

    // The same code again keeps the detail's current record.
    master.First();
    detail.Next();
    EXPECT_EQ(detail.FieldByName("姓名")->AsString(), "e3");
    master.MoveBy(2);  // 丙, also C01
    EXPECT_EQ(detail.FieldByName("姓名")->AsString(), "e3");

    // A new detail record starts with the master's code.
    detail.Insert();
    EXPECT_EQ(detail.FieldByName("部门代号")->AsString(), "C01");
    detail.FieldByName("姓名")->SetAsString("e5");
    detail.Post();
    EXPECT_EQ(Db().Rows("DEPT", "SELECT 部门代号 FROM 员工名单 WHERE 姓名='e5'"),
              (std::vector<std::string>{"C01"}));
}

TEST_P(Linked, AMissingLinkFieldFailsTheDetailsOpening) {
    db::TADOTable detail;
    dbtest::LinkDetailTable(detail, connection, masterSource, "部门");
    master.Open();
    try {
        detail.Open();
        ADD_FAILURE();
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ADOTable2: Field '部门' not found");
    }
    EXPECT_FALSE(detail.Active());
}

TEST_P(Linked, AQueryReRunsOnEveryMasterMove) {
    db::TADOQuery detail;
    ASSERT_NO_FATAL_FAILURE(dbtest::LinkDetailQuery(detail, connection, masterSource));
    master.Open();
    detail.Open();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e1", "e3"}));
    detail.Next();
    master.MoveBy(2);  // same code: still re-run, back to the first record
    EXPECT_EQ(detail.FieldByName("姓名")->AsString(), "e1");
    master.Prior();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e2"}));

    // No field named 部门代码 in the detail rows: the insertion is refused.
    try {
        detail.Insert();
        ADD_FAILURE();
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ADOQuery2: Field '部门代码' not found");
    }
    EXPECT_EQ(detail.State(), db::TDataSetState::dsBrowse);
}

TEST_P(Linked, WithoutAnOpenMasterTheStoredValueIsUsed) {
    db::TADOQuery detail;
    detail.SetName("ADOQuery2");
    detail.SetConnection(&connection);
    detail.SQL().Add("Select * FROM  员工名单 Where 部门代号 = :部门代码");
    detail.Parameters()[0].Value = base::Variant("B01");
    detail.SetDataSource(&masterSource);
    detail.Open();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e2"}));
}

DBSUITE_ON_BOTH_STORES(Linked);

// File only: one department is a blob of the bytes of a code, which another tool may write into
// a file's text column and a server's text column cannot hold.
// A detail of `employees` records under managers of the codes C01, empty, B01, c01, null and
// Z99. Employee i (from 1) is "e<i>" in the department by i % 6: C01, B01, null, c01, the empty
// text, and a blob of the bytes of "C01" (as another tool may have written it).
class LongDetail : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Exec("DEPT.mdb",
             "CREATE TABLE 主管名单 (部门代码 TEXT(3), 主管姓名 TEXT(10));"
             "INSERT INTO 主管名单 VALUES ('C01','甲'), ('','乙'), ('B01','丙'), ('c01','丁'), "
             "(NULL,'戊'), ('Z99','己');"
             "CREATE TABLE 员工名单 (姓名 TEXT(10), 部门代号 TEXT(3) COLLATE NOCASE);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(GetParam()) +
                 ") INSERT INTO 员工名单 SELECT 'e' || i, CASE i % 6 WHEN 0 THEN 'C01' WHEN 1 "
                 "THEN 'B01' WHEN 2 THEN NULL WHEN 3 THEN 'c01' WHEN 4 THEN '' ELSE x'433031' "
                 "END FROM n;");
        connection.SetName("Connection1");
        connection.SetConnectionString(ConnectionString("DEPT.mdb"));
        master.SetName("ADOTable1");
        master.SetConnection(&connection);
        master.SetTableName("主管名单");
        masterSource.SetDataSet(&master);
        dbtest::LinkDetailTable(detail, connection, masterSource);
    }
    void TearDown() override {
        detail.Close();
        master.Close();
        while (ado::ReadPendingRows(SIZE_MAX)) {
        }
    }

    // The employees the detail is to show for the master's code, in order: the text compared
    // byte for byte; an empty code asks for null and the empty text, null first as the sort has it.
    std::vector<std::string> Expected(const base::Variant& code) const {
        std::vector<int> departments;
        if (code.IsNull() || code.AsString().empty()) {
            departments = {2, 4};
        } else if (code.AsString() == "C01") {
            departments = {0, 5};
        } else if (code.AsString() == "B01") {
            departments = {1};
        } else if (code.AsString() == "c01") {
            departments = {3};
        }
        std::vector<std::string> names;
        const bool nullFirst = departments == std::vector<int>{2, 4};
        for (size_t pass = 0; pass < (nullFirst ? 2u : 1u); ++pass) {
            for (int i = 1; i <= GetParam(); ++i) {
                const int d = i % 6;
                const bool wanted = nullFirst ? d == departments[pass]
                                              : std::find(departments.begin(), departments.end(),
                                                          d) != departments.end();
                if (wanted) {
                    names.push_back("e" + std::to_string(i));
                }
            }
        }
        return names;
    }

    // Every master in turn, the detail's records beside what it is to show.
    void ExpectEveryDepartment(const std::string& when) {
        master.First();
        while (!master.Eof()) {
            const base::Variant code = master.FieldByName("部门代码")->Value();
            SCOPED_TRACE(when + ", code " + (code.IsNull() ? "null" : "'" + code.AsString() + "'"));
            const std::vector<std::string> expected = Expected(code);
            EXPECT_EQ(detail.RecordCount(), static_cast<std::int64_t>(expected.size()));
            std::vector<std::string> shown;
            detail.First();
            while (!detail.Eof()) {
                shown.push_back(detail.FieldByName("姓名")->AsString());
                detail.Next();
            }
            EXPECT_EQ(shown, expected);
            master.Next();
        }
    }

    TempFolder folder;
    db::TADOConnection connection;
    db::TADOTable master;
    db::TDataSource masterSource;
    db::TADOTable detail;
};

TEST_P(LongDetail, EveryDepartmentShowsItsEmployeesBeforeAndAfterTheRestIsRead) {
    master.Open();
    detail.Open();
    // Beyond the first rows of a table, the rest is still to be read while the detail shows.
    EXPECT_EQ(ado::ReadPendingRows(0), GetParam() > 2000);
    ExpectEveryDepartment("at open");
    while (ado::ReadPendingRows(4096)) {
    }
    ExpectEveryDepartment("every record read");
    ExpectEveryDepartment("again");  // now from the sorted records
}

TEST_P(LongDetail, AtOpenAnEmptyCodeShowsTheNullOnesFirst) {
    Exec("DEPT.mdb", "DELETE FROM 主管名单 WHERE 部门代码 = 'C01'");
    master.Open();
    detail.Open();
    ASSERT_EQ(master.FieldByName("部门代码")->AsString(), "");
    std::vector<std::string> shown;
    while (!detail.Eof()) {
        shown.push_back(detail.FieldByName("姓名")->AsString());
        detail.Next();
    }
    EXPECT_EQ(shown, Expected(base::Variant(std::string())));
}

TEST_P(LongDetail, ARecordChangedOrAddedBeforeTheRestIsReadIsTheOneWritten) {
    master.Open();
    detail.Open();
    master.MoveBy(2);  // 丙, B01
    ASSERT_EQ(master.FieldByName("部门代码")->AsString(), "B01");
    detail.Next();
    ASSERT_EQ(detail.FieldByName("姓名")->AsString(), "e7");
    detail.Edit();
    detail.FieldByName("姓名")->SetAsString("改");
    detail.Post();
    EXPECT_FALSE(ado::ReadPendingRows(0));  // a write reads the rest first
    EXPECT_EQ(detail.FieldByName("姓名")->AsString(), "改");
    EXPECT_EQ(detail.RecNo(), 2);
    EXPECT_EQ(Rows("DEPT.mdb", "SELECT 姓名 FROM 员工名单 WHERE rowid = 7"),
              (std::vector<std::string>{"改"}));

    detail.Insert();
    EXPECT_EQ(detail.FieldByName("部门代号")->AsString(), "B01");
    detail.FieldByName("姓名")->SetAsString("新");
    detail.Post();
    EXPECT_EQ(Rows("DEPT.mdb", "SELECT 部门代号 FROM 员工名单 WHERE 姓名 = '新'"),
              (std::vector<std::string>{"B01"}));
    std::vector<std::string> expected = Expected(base::Variant(std::string("B01")));
    expected[1] = "新";
    expected.insert(expected.begin() + 2, "改");
    std::vector<std::string> shown;
    detail.First();
    while (!detail.Eof()) {
        shown.push_back(detail.FieldByName("姓名")->AsString());
        detail.Next();
    }
    EXPECT_EQ(shown, expected);
}

// A table read whole at open, and one whose rest is read while the detail is used.
INSTANTIATE_TEST_SUITE_P(Sizes, LongDetail, ::testing::Values(12, 6000));

TEST(Query, MarkersBecomePositionalParameters) {
    std::vector<std::string> names;
    EXPECT_EQ(
        db::TADOQuery::ParseMarkers("Select * FROM  员工名单 Where 部门代号 = :depID\r\n", &names),
        "Select * FROM  员工名单 Where 部门代号 = ?\r\n");
    EXPECT_EQ(names, (std::vector<std::string>{"depID"}));
    names.clear();
    EXPECT_EQ(db::TADOQuery::ParseMarkers("select ':x', a::b from t where c = :部门代码", &names),
              "select ':x', a:b from t where c = ?");
    EXPECT_EQ(names, (std::vector<std::string>{"部门代码"}));
}

// A query run over each store (tests/testcore/on_both.h).
class QueryRun : public testcore::OnBothStores {};

TEST_P(QueryRun, TextIsEveryLineWithALineBreakAndParametersCannotChangeTheStatement) {
    Db().Make("DEPT",
              "CREATE TABLE 员工名单 (姓名 TEXT(10), 部门代号 TEXT(3));\n"
              "INSERT INTO 员工名单 VALUES ('e1','C01'), ('e2',''), ('e3',NULL);");
    db::TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnectionString(testcore::Backend::Connection("DEPT.mdb"));
    q.SQL().Add("Select * FROM  员工名单 Where 部门代号 = :depID");
    EXPECT_EQ(q.SQL().Text(), "Select * FROM  员工名单 Where 部门代号 = :depID\r\n");
    q.Open();
    EXPECT_TRUE(q.IsEmpty());  // null matches nothing
    EXPECT_THROW(q.SQL().Clear(), base::EDatabaseError);
    q.Close();
    struct Case {
        const char* value;
        size_t rows;
    } cases[] = {{"C01", 1}, {"C0", 0}, {"", 1}, {" C01", 0}, {"x' OR '1'='1", 0}, {"C01' --", 0}};
    for (const Case& c : cases) {
        q.Close();
        q.Parameters()[0].Value = base::Variant(std::string(c.value));
        q.Open();
        EXPECT_EQ(static_cast<size_t>(q.RecordCount()), c.rows) << c.value;
    }
}

TEST_P(QueryRun, AnActionStatementIsCarriedOutThenReported) {
    Db().Make("S", "CREATE TABLE t (a INTEGER);\nINSERT INTO t VALUES (1);");
    db::TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnectionString(testcore::Backend::Connection("S.mdb"));
    q.SQL().Add("update t set a = 2");
    try {
        q.Open();
        ADD_FAILURE();
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ADOQuery1: CommandText does not return a result set");
    }
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(Db().Rows("S", "SELECT a FROM t"), (std::vector<std::string>{"2"}));
}

DBSUITE_ON_BOTH_STORES(QueryRun);

}  // namespace
