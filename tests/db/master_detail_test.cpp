// The table master-detail link and the query with parameters fed from a master.
#include <memory>

#include "base/events.h"
#include "db/ado_components.h"
#include "fixture.h"

namespace {

using namespace dbtest;

class Linked : public ::testing::Test {
protected:
    void SetUp() override {
        Exec("DEPT.mdb",
             "CREATE TABLE 主管名单 (部门代码 TEXT(3), 主管姓名 TEXT(10));"
             "INSERT INTO 主管名单 VALUES ('C01','甲'), ('B01','乙'), ('C01','丙'), ('D03','丁');"
             "CREATE TABLE 员工名单 (姓名 TEXT(10), 部门代号 TEXT(3));"
             "INSERT INTO 员工名单 VALUES ('e1','C01'), ('e2','B01'), ('e3','C01'), ('e4','C02');");
        base::SetExceptionHook([this](const base::Exception& e) { boxes.push_back(e.Message()); });
        connection.SetName("Connection1");
        connection.SetConnectionString(ConnectionString("DEPT.mdb"));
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

    TempFolder folder;
    std::vector<std::string> boxes;
    db::TADOConnection connection;
    db::TADOTable master;
    db::TDataSource masterSource;
};

TEST_F(Linked, TheDetailFollowsTheMastersCode) {
    db::TADOTable detail;
    detail.SetName("ADOTable2");
    detail.SetConnection(&connection);
    detail.SetTableName("员工名单");
    detail.SetIndexFieldNames("部门代号");
    detail.SetMasterFields("部门代码");
    detail.SetMasterSource(&masterSource);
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
    EXPECT_EQ(Rows("DEPT.mdb", "SELECT 部门代号 FROM 员工名单 WHERE 姓名='e5'"),
              (std::vector<std::string>{"C01"}));
}

TEST_F(Linked, AMissingLinkFieldFailsTheDetailsOpening) {
    db::TADOTable detail;
    detail.SetName("ADOTable2");
    detail.SetConnection(&connection);
    detail.SetTableName("员工名单");
    detail.SetIndexFieldNames("部门");
    detail.SetMasterFields("部门代码");
    detail.SetMasterSource(&masterSource);
    master.Open();
    try {
        detail.Open();
        ADD_FAILURE();
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ADOTable2: Field '部门' not found");
    }
    EXPECT_FALSE(detail.Active());
}

TEST_F(Linked, AQueryReRunsOnEveryMasterMove) {
    db::TADOQuery detail;
    detail.SetName("ADOQuery2");
    detail.SetConnection(&connection);
    detail.SQL().Add("Select * FROM  员工名单 Where 部门代号 = :部门代码");
    ASSERT_EQ(detail.Parameters().Count(), 1);
    detail.Parameters()[0].DataType = db::TFieldType::ftFixedChar;
    detail.Parameters()[0].Value = base::Variant("B01");
    detail.SetDataSource(&masterSource);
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

TEST_F(Linked, WithoutAnOpenMasterTheStoredValueIsUsed) {
    db::TADOQuery detail;
    detail.SetName("ADOQuery2");
    detail.SetConnection(&connection);
    detail.SQL().Add("Select * FROM  员工名单 Where 部门代号 = :部门代码");
    detail.Parameters()[0].Value = base::Variant("B01");
    detail.SetDataSource(&masterSource);
    detail.Open();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e2"}));
}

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

TEST(Query, TextIsEveryLineWithALineBreakAndParametersCannotChangeTheStatement) {
    TempFolder folder;
    Exec("DEPT.mdb",
         "CREATE TABLE 员工名单 (姓名 TEXT(10), 部门代号 TEXT(3));"
         "INSERT INTO 员工名单 VALUES ('e1','C01'), ('e2',''), ('e3',NULL);");
    db::TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnectionString(ConnectionString("DEPT.mdb"));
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

TEST(Query, AnActionStatementIsCarriedOutThenReported) {
    TempFolder folder;
    Exec("S.mdb", "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    db::TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnectionString(ConnectionString("S.mdb"));
    q.SQL().Add("update t set a = 2");
    try {
        q.Open();
        ADD_FAILURE();
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ADOQuery1: CommandText does not return a result set");
    }
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(Rows("S.mdb", "SELECT a FROM t"), (std::vector<std::string>{"2"}));
}

}  // namespace
