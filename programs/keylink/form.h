// The window of keylink: the managers of DEPT.mdb in a lookup combo box whose list is the manager
// table itself, and beside it the employees of the picked manager's department, the employee
// table being the detail of the manager table (部门代号 = 部门代码). Everything is in the window's
// definition; the window has no handlers.
#pragma once

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/dbgrid.h"
#include "forms/dblookup.h"
#include "forms/form.h"
#include "forms/label.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TLabel* Label1 = nullptr;
    forms::TLabel* Label2 = nullptr;
    forms::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    forms::TDBGrid* DBGrid1 = nullptr;
    db::TADOConnection* Connection1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
    db::TADOTable* ADOTable2 = nullptr;
    db::TDataSource* DataSource2 = nullptr;
};
