// The window of subquery; see form.h.
#include "form.h"

// Has the window's definition read, then points the four fields at the components found under
// those names.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/subquery/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        Connection1 = Field<db::TADOConnection>("Connection1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}
