// The window of edgewalk: the table "SALES" in a grid and two buttons that step one record back
// or forward and then say so when the step ran into that end of the data. The only state the
// handlers use is ADOTable1's current record and its BOF and EOF flags, which the grid's own
// moves set as well.
#pragma once

#include <any>
#include <string>

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/button.h"
#include "forms/dbgrid.h"
#include "forms/form.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TButton* Button1 = nullptr;
    forms::TButton* Button2 = nullptr;
    forms::TDBGrid* DBGrid1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;

    // "上一笔": one record back; "移过第一笔了" when BOF is then set.
    void Button1Click(base::TComponent* sender);
    // "下一笔": one record forward; "移过最后一笔了" when EOF is then set.
    void Button2Click(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
