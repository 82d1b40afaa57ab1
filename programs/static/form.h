// The window of static: the score table "成绩单" of STUDENTS1.mdb in a data grid. The program has
// no handlers of its own: browsing and editing are the grid's, saving is the data set's.
#pragma once

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/dbgrid.h"
#include "forms/form.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TDBGrid* DBGrid1 = nullptr;
    db::TADODataSet* ADODataSet1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
};
