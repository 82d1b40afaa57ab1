// The window of deptpick: the employees of DEPT.mdb whose department code equals the combo box's
// text, picked or typed. The statement never changes; the text reaches the provider only as the
// value of its one parameter, so no typed text can change what the statement does.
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
    db::TADOConnection* Connection1 = nullptr;
    db::TADOQuery* ADOQuery1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;

    // Re-runs the statement with the combo box's text, exactly as it stands, as the value of
    // depID (the empty text too, never null).
    void ComboBox1Change(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
