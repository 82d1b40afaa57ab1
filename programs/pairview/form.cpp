// The window of pairview; see form.h.
#include "form.h"

// Fills the member pointers from the form definition; no code here acts on the data sets
// afterwards. Each string must match a component name in the definition.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/pairview/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        DBGrid2 = Field<forms::TDBGrid>("DBGrid2");
        Connection1 = Field<db::TADOConnection>("Connection1");
        ADODataSet1 = Field<db::TADODataSet>("ADODataSet1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
        ADODataSet2 = Field<db::TADODataSet>("ADODataSet2");
        DataSource2 = Field<db::TDataSource>("DataSource2");
    });
}
