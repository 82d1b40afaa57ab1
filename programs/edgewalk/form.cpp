// The window of edgewalk; see form.h.
#include "form.h"

#include "forms/application.h"
#include "forms/bind.h"

// Fills the member pointers from the form definition and answers two buttons that step the table
// and report an end. FindHandler maps handler names to the bound methods.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/edgewalk/form.json", [this] {
        Button1 = Field<forms::TButton>("Button1");
        Button2 = Field<forms::TButton>("Button2");
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ADOTable1 = Field<db::TADOTable>("ADOTable1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

// Only this direction's flag is tested; the record is left where the step stopped.
void TForm1::Button1Click(base::TComponent*) {
    ADOTable1->Prior();
    // Read after the step, because the step sets the flag. Going from the second record to the
    // first is an ordinary move; a further press runs into the start and shows the message.
    if (ADOTable1->Bof()) {
        forms::ShowMessage("移过第一笔了");
    }
}

void TForm1::Button2Click(base::TComponent*) {
    ADOTable1->Next();
    if (ADOTable1->Eof()) {
        forms::ShowMessage("移过最后一笔了");
    }
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {
                                    {"Button1Click", forms::Bind(this, &TForm1::Button1Click)},
                                    {"Button2Click", forms::Bind(this, &TForm1::Button2Click)},
                                });
}
