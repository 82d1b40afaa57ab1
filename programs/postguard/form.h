// The window of postguard: one record of the score table at a time, the name in a text label,
// the three scores in data-aware edit boxes, and a navigator. Typed scores go into the record
// unchecked; the three are checked together just before the record is saved (ADOTable1's
// BeforePost): the first score outside 0 .. 100 is put back to its stored value, its edit box
// gets the focus, and the save is refused. The window keeps no state of its own.
#pragma once

#include <any>
#include <string>

#include "db/ado_components.h"
#include "db/datasource.h"
#include "db/fields.h"
#include "forms/dbedit.h"
#include "forms/dbnavigator.h"
#include "forms/dbtext.h"
#include "forms/form.h"
#include "forms/label.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TLabel* Label1 = nullptr;
    forms::TLabel* Label2 = nullptr;
    forms::TLabel* Label3 = nullptr;
    forms::TLabel* Label4 = nullptr;
    forms::TDBText* DBText1 = nullptr;
    forms::TDBEdit* DBEdit1 = nullptr;
    forms::TDBEdit* DBEdit2 = nullptr;
    forms::TDBEdit* DBEdit3 = nullptr;
    forms::TDBNavigator* DBNavigator1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;
    db::TWideStringField* ADOTable1DSDesigner = nullptr;
    db::TSmallintField* ADOTable1DSDesigner2 = nullptr;
    db::TSmallintField* ADOTable1DSDesigner3 = nullptr;
    db::TSmallintField* ADOTable1DSDesigner4 = nullptr;
    db::TDataSource* DataSource1 = nullptr;

    // Checks 语文, then 英语, then 数学 of the record about to be saved; returns to let the save
    // go on. At the first bad score: its old value is converted to a whole number (an empty one
    // raises "Invalid variant type conversion" and ends the check there), set back into the
    // field, the field's box is asked to take the focus, and "<display label>分数超过范围" is
    // raised, which stops the save.
    void ADOTable1BeforePost(db::TDataSet& dataSet);

    std::any FindHandler(const std::string& name) const override;
};
