// The window of paramlink; see form.h.
#include "form.h"

// Fills the member pointers from the form definition; the link between the two queries is not made
// here. Each string must match a component name there.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/paramlink/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        DBGrid2 = Field<forms::TDBGrid>("DBGrid2");
        Connection1 = Field<db::TADOConnection>("Connection1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
        ADOQuery2 = Field<db::TADOQuery>("ADOQuery2");
        DataSource2 = Field<db::TDataSource>("DataSource2");
    });
}
