// The window of static; see form.h.
#include "form.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/static/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ADODataSet1 = Field<db::TADODataSet>("ADODataSet1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}
