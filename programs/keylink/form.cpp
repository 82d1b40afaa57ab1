// The window of keylink; see form.h.
#include "form.h"

// Fills the member pointers from the form definition and does nothing more. The names are looked
// up as text, so renaming a component in the definition means changing its string here as well.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/keylink/form.json", [this] {
        Label1 = Field<forms::TLabel>("Label1");
        Label2 = Field<forms::TLabel>("Label2");
        DBLookupComboBox1 = Field<forms::TDBLookupComboBox>("DBLookupComboBox1");
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        Connection1 = Field<db::TADOConnection>("Connection1");
        ADOTable1 = Field<db::TADOTable>("ADOTable1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
        ADOTable2 = Field<db::TADOTable>("ADOTable2");
        DataSource2 = Field<db::TDataSource>("DataSource2");
    });
}
