// The two details of the master-detail tests (master_detail_test.cpp, both_stores_test.cpp), on
// 员工名单 under a master of 主管名单 by its 部门代码: keylink's table, restricted through
// MasterSource, MasterFields and IndexFieldNames, and paramlink's query, fed by its DataSource.
// Neither is opened here.
#pragma once

#include <gtest/gtest.h>

#include "base/variant.h"
#include "db/ado_components.h"

namespace dbtest {

// ADOTable2 on 员工名单, its `index` field (部门代号 by default) linked to the master's 部门代码.
inline void LinkDetailTable(db::TADOTable& detail, db::TADOConnection& connection,
                            db::TDataSource& master, const char* index = "部门代号") {
    detail.SetName("ADOTable2");
    detail.SetConnection(&connection);
    detail.SetTableName("员工名单");
    detail.SetIndexFieldNames(index);
    detail.SetMasterFields("部门代码");
    detail.SetMasterSource(&master);
}

// ADOQuery2 on the employees of one department, its one parameter :部门代码 a fixed-length text
// (B01 until the master gives its own). The test fails, fatally, when the statement has another
// number of parameters.
inline void LinkDetailQuery(db::TADOQuery& detail, db::TADOConnection& connection,
                            db::TDataSource& master) {
    detail.SetName("ADOQuery2");
    detail.SetConnection(&connection);
    detail.SQL().Add("Select * FROM  员工名单 Where 部门代号 = :部门代码");
    ASSERT_EQ(detail.Parameters().Count(), 1);
    detail.Parameters()[0].DataType = db::TFieldType::ftFixedChar;
    detail.Parameters()[0].Value = base::Variant("B01");
    detail.SetDataSource(&master);
}

}  // namespace dbtest
