// The window of postguard; see form.h.
#include "form.h"

#include "base/exceptions.h"
#include "base/variant.h"
#include "forms/bind.h"

namespace {

// One score of ADOTable1BeforePost: returns when it is good, raises when it is bad.
void CheckScore(db::TSmallintField* score) {
    // 101 is bad at once and skips the second test; -1 passes here and is caught below. 0 and 100
    // are good, and so is an empty score, which reads as 0.
    bool bad = score->AsInteger() > 100;
    if (!bad) {
        bad = score->AsInteger() < 0;
    }
    if (!bad) {
        return;
    }
    // Converted before the field is touched: if this raises, the typed score stays in the field
    // and the focus is not moved.
    const int stored = score->OldValue().AsInteger();
    score->SetAsInteger(stored);
    // Has to come before the throw, which ends the function.
    score->FocusControl();
    throw base::Exception(score->DisplayLabel() + "分数超过范围");
}

}  // namespace

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/postguard/form.json", [this] {
        Label1 = Field<forms::TLabel>("Label1");
        Label2 = Field<forms::TLabel>("Label2");
        Label3 = Field<forms::TLabel>("Label3");
        Label4 = Field<forms::TLabel>("Label4");
        DBText1 = Field<forms::TDBText>("DBText1");
        DBEdit1 = Field<forms::TDBEdit>("DBEdit1");
        DBEdit2 = Field<forms::TDBEdit>("DBEdit2");
        DBEdit3 = Field<forms::TDBEdit>("DBEdit3");
        DBNavigator1 = Field<forms::TDBNavigator>("DBNavigator1");
        ADOTable1 = Field<db::TADOTable>("ADOTable1");
        ADOTable1DSDesigner = Field<db::TWideStringField>("ADOTable1DSDesigner");
        ADOTable1DSDesigner2 = Field<db::TSmallintField>("ADOTable1DSDesigner2");
        ADOTable1DSDesigner3 = Field<db::TSmallintField>("ADOTable1DSDesigner3");
        ADOTable1DSDesigner4 = Field<db::TSmallintField>("ADOTable1DSDesigner4");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

// The order decides which score is reported. With 120 in the first and -5 in the third, the first
// save reports only the first; the third is reported at the next save, once the first is good.
void TForm1::ADOTable1BeforePost(db::TDataSet&) {
    CheckScore(ADOTable1DSDesigner2);
    CheckScore(ADOTable1DSDesigner3);
    CheckScore(ADOTable1DSDesigner4);
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(
        name, {{"ADOTable1BeforePost", forms::Bind(this, &TForm1::ADOTable1BeforePost)}});
}
