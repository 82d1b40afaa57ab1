// The window of leap; see form.h.
#include "form.h"

#include "base/convert.h"
#include "forms/bind.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/leap/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        Edit1 = Field<forms::TEdit>("Edit1");
        Button1 = Field<forms::TButton>("Button1");
        ADOTable1 = Field<db::TADOTable>("ADOTable1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

// The number of records actually moved is not used: the grid shows where the move stopped.
void TForm1::Button1Click(base::TComponent*) {
    const std::string text = Edit1->Text();
    const int count = base::StrToInt(text);
    ADOTable1->MoveBy(count);
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {
                                    {"Button1Click", forms::Bind(this, &TForm1::Button1Click)},
                                });
}
