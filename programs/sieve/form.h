// The window of sieve (titled "filter"): the score table in a grid, and a condition of field,
// sign and value that hides every record failing it. The condition is tested here, record by
// record, in ADOTable1's filter event; the provider filters nothing.
//
// The condition lives in three texts of this unit (FilterField, FilterSign, FilterValue): empty
// at start, written only when "筛选" is pressed, read by every filter test, kept until the
// program ends. What the user types meanwhile changes nothing until the next press.
#pragma once

#include <any>
#include <string>

#include "db/ado_components.h"
#include "db/datasource.h"
#include "forms/button.h"
#include "forms/combobox.h"
#include "forms/dbgrid.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TLabel* Label1 = nullptr;
    forms::TLabel* Label2 = nullptr;
    forms::TLabel* Label3 = nullptr;
    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TButton* Button1 = nullptr;
    forms::TButton* Button2 = nullptr;
    forms::TButton* Button3 = nullptr;
    forms::TComboBox* ComboBox1 = nullptr;
    forms::TComboBox* ComboBox2 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    forms::TButton* Button4 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;

    // Appends each field's name to ComboBox1's items, in field order; the list is not cleared
    // and the text stays as it is. Runs once a run, when the window is first shown.
    void FormActivate(base::TComponent* sender);
    // "筛选": filtering off, the three texts captured exactly as they stand, filtering on.
    void Button1Click(base::TComponent* sender);
    // "下一笔": the next record shown; at the end, the last one again.
    void Button2Click(base::TComponent* sender);
    // "上一笔": the previous record shown; at the start, the first one again.
    void Button3Click(base::TComponent* sender);
    // "显示全部记录": filtering off (nothing at all when it is already off).
    void Button4Click(base::TComponent* sender);
    // Decides whether the record under test is shown. A sign that is none of the six leaves
    // Accept as the data set preset it, and the field is then not read.
    void ADOTable1FilterRecord(db::TDataSet& DataSet, bool& Accept);

    std::any FindHandler(const std::string& name) const override;
};
