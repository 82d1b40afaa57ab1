// The window of start: every record of the score table with the three scores' total, which the
// statement computes as its own column "总分" (a total with an empty score is empty). No
// handlers: the connection and the query open as the window is created.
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
    db::TDataSource* DataSource1 = nullptr;
    db::TADOQuery* ADOQuery1 = nullptr;
};
