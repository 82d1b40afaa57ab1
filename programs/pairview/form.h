// The window of pairview: one connection to STUDENTS1.mdb feeding two data sets that know nothing
// of each other, the address book "通讯录" in the upper grid and the statement's scores with a
// 语文 above 60 in the lower one. No handlers: the connection and the data sets open as the
// window is created, and each grid edits its own rows.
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
    db::TADODataSet* ADODataSet1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
    db::TADODataSet* ADODataSet2 = nullptr;
    db::TDataSource* DataSource2 = nullptr;
};
