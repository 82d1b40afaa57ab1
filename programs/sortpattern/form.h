// The window of sortpattern: the score table sorted by the score column picked or typed in the
// combo box, through a statement pattern with one place for the column's name; only the three
// column names of the list ever fill it. Nothing is open before the first accepted pick, and the
// title never changes.
#pragma once

#include <any>
#include <string>

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/combobox.h"
#include "forms/dbgrid.h"
#include "forms/form.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TComboBox* ComboBox1 = nullptr;
    db::TADOQuery* ADOQuery1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;

    // When the text is exactly one of the sort columns: fills it into the pattern and runs the
    // statement. Any other text does nothing at all.
    void ComboBox1Change(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
