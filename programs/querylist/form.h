// The window of querylist: whatever statement the combo box holds after a change, picked from
// its list or typed, runs against STUDENTS1.mdb and its result fills the grid. Running the
// user's own statement is the program's purpose; the statement lives only in ADOQuery1's SQL.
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

    // Makes the combo box's text, exactly as it stands, the query's one line and runs it. A text
    // the provider rejects leaves the query closed with that text as its statement. A statement
    // that would change the database or write a file asks for confirmation first (Cancel, the
    // default answer, leaves it unrun).
    void ComboBox1Change(base::TComponent* sender);

    // The questions before a statement that changes the database, and before one that writes a
    // file beside it (another database, a copy); the statement follows each.
    static const std::string kConfirmChange;
    static const std::string kConfirmFile;

    std::any FindHandler(const std::string& name) const override;
};
