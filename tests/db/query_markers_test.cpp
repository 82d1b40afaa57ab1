// A query's parameters are its ":name" markers outside strings, quoted names and comments: each
// statement below has exactly the one parameter "code", and runs with it over each store
// (tests/testcore/on_both.h).
#include <string>
#include <vector>

#include "db/ado_components.h"
#include "tests/testcore/on_both.h"

namespace {

class QueryMarkers : public testcore::OnBothStores {};

TEST_P(QueryMarkers, CommentsQuotesAndBracketedNamesHoldNoParameter) {
    Db().Make("DEPT",
              "CREATE TABLE 员工名单 (姓名 TEXT(10), 部门代号 TEXT(3), \"时:分\" TEXT(5));\n"
              "INSERT INTO 员工名单 VALUES ('e1','C01','09:30'), ('e2','B01','10:00');");
    std::vector<std::string> statements = {
        "Select 姓名 FROM 员工名单 -- the department's code\r\nWhere 部门代号 = :code",
        "Select 姓名 FROM 员工名单 /* :other */ Where 部门代号 = :code",
        "Select 姓名 FROM 员工名单 Where 部门代号 = :code And \"时:分\" <> '12:00'",
    };
    // A name in brackets is the file's own writing: the server is sent the statement as written
    // and refuses it (README.md, "Where a server differs from a file").
    if (!OnServer()) {
        statements.push_back("Select 姓名, [时:分] FROM 员工名单 Where 部门代号 = :code");
    }
    for (const std::string& sql : statements) {
        db::TADOQuery q;
        q.SetName("ADOQuery1");
        q.SetConnectionString(testcore::Backend::Connection("DEPT.mdb"));
        q.SQL().Add(sql);
        ASSERT_EQ(q.Parameters().Count(), 1) << sql;
        EXPECT_EQ(q.Parameters()[0].Name, "code") << sql;
        q.Parameters()[0].Value = base::Variant(std::string("C01"));
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1) << sql;
        EXPECT_EQ(q.FieldByName("姓名")->AsString(), "e1") << sql;
    }
}

DBSUITE_ON_BOTH_STORES(QueryMarkers);

}  // namespace
