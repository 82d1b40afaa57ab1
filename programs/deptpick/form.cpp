// The window of deptpick; see form.h.
#include "form.h"

#include "forms/bind.h"

// Fills the member pointers from the form definition, then reopens a one-parameter query whenever
// the combo box changes. FindHandler supplies the change handler by name.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/deptpick/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ComboBox1 = Field<forms::TComboBox>("ComboBox1");
        Connection1 = Field<db::TADOConnection>("Connection1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

void TForm1::ComboBox1Change(base::TComponent*) {
    // Closed before the parameter changes, so that the reopening below runs the statement with the
    // new value.
    ADOQuery1->SetActive(false);
    const std::string code = ComboBox1->Text();
    ADOQuery1->Parameters()[0].Value = base::Variant(code);
    ADOQuery1->SetActive(true);
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {{"ComboBox1Change", forms::Bind(this, &TForm1::ComboBox1Change)}});
}
