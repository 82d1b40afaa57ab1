// The window of sortcolumn: the score table sorted by the score column picked or typed in the
// combo box. The statement is a fixed text with the column's name appended; only the three
// column names of the list ever reach it. The statement run last is echoed in the title.
#pragma once

#include <any>
#include <string>

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/combobox.h"
#include "forms/dbgrid.h"
#include "forms/form.h"
#include "forms/label.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TLabel* Label1 = nullptr;
    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TComboBox* ComboBox1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
    db::TADOQuery* ADOQuery1 = nullptr;

    // When the text is exactly one of the sort columns: re-runs the table sorted by it and sets
    // the title to the SQL's Text (line break included). Any other text does nothing at all.
    void ComboBox1Change(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
