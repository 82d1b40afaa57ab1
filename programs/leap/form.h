// The window of leap: the table "SALES" in a grid, and "快速移动", which moves the current record
// by the count typed into the edit box, forwards or backwards; at an end the move simply stops.
// The count is read afresh at each press; the window keeps nothing of its own.
#pragma once

#include <any>
#include <string>

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/button.h"
#include "forms/dbgrid.h"
#include "forms/edit.h"
#include "forms/form.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    forms::TButton* Button1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;

    // "快速移动": Edit1's text as a 32-bit integer, then ADOTable1's relative move by it. A text
    // that is no integer ends the press with the conversion error, before anything moves.
    void Button1Click(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
