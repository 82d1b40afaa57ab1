// The window of entryguard: one record of the score table at a time, the name in a text label,
// the three scores in data-aware edit boxes, and a navigator. Each score is checked alone, as it
// is written into its field (the field's OnValidate): a score outside 0 .. 100 is refused and
// never reaches the field. The window keeps no state of its own.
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

    // The range checks of 语文, 英语 and 数学: each returns to let the value being written in
    // (0 to 100; an empty value reads as 0) and raises "<display label>分数超过范围" to refuse it.
    void ADOTable1DSDesigner2Validate(db::TField& sender);
    void ADOTable1DSDesigner3Validate(db::TField& sender);
    void ADOTable1DSDesigner4Validate(db::TField& sender);

    std::any FindHandler(const std::string& name) const override;
};
