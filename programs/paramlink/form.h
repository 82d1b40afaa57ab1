// The window of paramlink: the managers of DEPT.mdb in one grid and, beside it, the employees of
// the current manager's department, from a statement whose parameter 部门代码 is fed from the
// manager of the same field name and which runs again on every change of the current manager.
// Everything is in the window's definition; the window has no handlers.
#pragma once

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/dbgrid.h"
#include "forms/form.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TDBGrid* DBGrid2 = nullptr;
    db::TADOConnection* Connection1 = nullptr;
    db::TADOQuery* ADOQuery1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
    db::TADOQuery* ADOQuery2 = nullptr;
    db::TDataSource* DataSource2 = nullptr;
};
