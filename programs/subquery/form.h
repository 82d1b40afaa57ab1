// The window of subquery: the employees of LEAVE.mdb with a leave of more than three days, chosen
// by the statement's IN condition over a sub-query of the leave records. No handlers: the
// connection and the query open as the window is created.
#pragma once

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/dbgrid.h"
#include "forms/form.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TDBGrid* DBGrid1 = nullptr;
    db::TADOConnection* Connection1 = nullptr;
    db::TADOQuery* ADOQuery1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
};
