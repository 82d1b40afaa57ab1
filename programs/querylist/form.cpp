// The window of querylist; see form.h.
#include "form.h"

#include "forms/bind.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/querylist/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ComboBox1 = Field<forms::TComboBox>("ComboBox1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

void TForm1::ComboBox1Change(base::TComponent*) {
    ADOQuery1->SetActive(false);
    ADOQuery1->SQL().Clear();
    const std::string statement = ComboBox1->Text();
    ADOQuery1->SQL().Add(statement);
    ADOQuery1->SetActive(true);
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {{"ComboBox1Change", forms::Bind(this, &TForm1::ComboBox1Change)}});
}
