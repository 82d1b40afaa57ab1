// The window of sortcolumn; see form.h.
#include "form.h"

#include <array>

#include "forms/bind.h"

namespace {

// The score fields of 成绩单, the only texts ever joined into the statement.
constexpr std::array<const char*, 3> kSortColumns = {"语文", "英语", "数学"};

// The fixed part of the sorted statement; the column's name goes at its end.
constexpr const char* kSortedStatement = "select * from 成绩单 order by ";

// The sort column that `text` names exactly (no blank before or after), or null.
const char* SortColumnNamed(const std::string& text) {
    for (const char* column : kSortColumns) {
        if (text == column) {
            return column;
        }
    }
    return nullptr;
}

}  // namespace

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/sortcolumn/form.json", [this] {
        Label1 = Field<forms::TLabel>("Label1");
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ComboBox1 = Field<forms::TComboBox>("ComboBox1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
    });
}

void TForm1::ComboBox1Change(base::TComponent*) {
    const std::string text = ComboBox1->Text();
    // The statement takes the list's own text, never the typed one, even though they are equal.
    const char* column = SortColumnNamed(text);
    if (!column) {
        return;
    }
    ADOQuery1->Close();
    ADOQuery1->SQL().Clear();
    const std::string statement = std::string(kSortedStatement) + column;
    ADOQuery1->SQL().Add(statement);
    ADOQuery1->Open();
    SetCaption(ADOQuery1->SQL().Text());
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {{"ComboBox1Change", forms::Bind(this, &TForm1::ComboBox1Change)}});
}
