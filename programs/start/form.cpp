// The window of start; see form.h.
#include "form.h"

// Builds the window from its form definition; once that is read, the callback fetches the four
// components by name.
TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/start/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        Connection1 = Field<db::TADOConnection>("Connection1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
    });
}
