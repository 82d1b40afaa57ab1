// The window of entryguard; see form.h.
#include "form.h"

#include "base/exceptions.h"
#include "forms/bind.h"

// Fills the member pointers from the form definition and supplies three score checks, which
// FindHandler hands out by name. A check accepts by returning and refuses by raising. The checks
// share no state, and each reads its own field member instead of the sender, so each must be
// attached to the field it is named after.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/entryguard/form.json", [this] {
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
        // The fields are fetched as components of their own, so the checks reach them directly and
        // not by column name.
        ADOTable1DSDesigner = Field<db::TWideStringField>("ADOTable1DSDesigner");
        ADOTable1DSDesigner2 = Field<db::TSmallintField>("ADOTable1DSDesigner2");
        ADOTable1DSDesigner3 = Field<db::TSmallintField>("ADOTable1DSDesigner3");
        ADOTable1DSDesigner4 = Field<db::TSmallintField>("ADOTable1DSDesigner4");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

// While a validation handler runs, its field reads as the value being written.

void TForm1::ADOTable1DSDesigner2Validate(db::TField&) {
    // Both ends are allowed: 0 and 100 return. 101 fails this test and -1 fails the inner one, and
    // both then fall through to the throw.
    if (ADOTable1DSDesigner2->AsInteger() <= 100) {
        if (ADOTable1DSDesigner2->AsInteger() >= 0) {
            return;
        }
    }
    throw base::Exception(ADOTable1DSDesigner2->DisplayLabel() + "分数超过范围");
}

void TForm1::ADOTable1DSDesigner3Validate(db::TField&) {
    if (ADOTable1DSDesigner3->AsInteger() <= 100) {
        if (ADOTable1DSDesigner3->AsInteger() >= 0) {
            return;
        }
    }
    // Reached only when one of the two tests failed; the label in the message tells the user which
    // score was refused.
    throw base::Exception(ADOTable1DSDesigner3->DisplayLabel() + "分数超过范围");
}

void TForm1::ADOTable1DSDesigner4Validate(db::TField&) {
    if (ADOTable1DSDesigner4->AsInteger() <= 100) {
        if (ADOTable1DSDesigner4->AsInteger() >= 0) {
            return;
        }
    }
    throw base::Exception(ADOTable1DSDesigner4->DisplayLabel() + "分数超过范围");
}

// The names here are matched as text, so renaming a method means keeping its string equal to the
// one in the form definition.
std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {
                                    {"ADOTable1DSDesigner2Validate",
                                     forms::Bind(this, &TForm1::ADOTable1DSDesigner2Validate)},
                                    {"ADOTable1DSDesigner3Validate",
                                     forms::Bind(this, &TForm1::ADOTable1DSDesigner3Validate)},
                                    {"ADOTable1DSDesigner4Validate",
                                     forms::Bind(this, &TForm1::ADOTable1DSDesigner4Validate)},
                                });
}
