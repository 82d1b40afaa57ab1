// The window of sortpattern; see form.h.
#include "form.h"

#include <array>

#include "base/format.h"
#include "forms/bind.h"

namespace {

// The score fields of 成绩单, the only texts ever filled into the pattern.
constexpr std::array<const char*, 3> kSortColumns = {"语文", "英语", "数学"};

// Every record of 成绩单 sorted ascending by one column, whose name fills the one place.
constexpr const char* kSortedPattern = "select * from 成绩单 order by %s";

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
    ReadDefinition(":/sortpattern/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ComboBox1 = Field<forms::TComboBox>("ComboBox1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

void TForm1::ComboBox1Change(base::TComponent*) {
    const std::string text = ComboBox1->Text();
    // The pattern takes the list's own text, never the typed one, even though they are equal.
    const char* column = SortColumnNamed(text);
    if (!column) {
        return;
    }
    ADOQuery1->SetActive(false);
    ADOQuery1->SQL().Clear();
    const std::string statement = base::Format(kSortedPattern, {base::Variant(column)});
    ADOQuery1->SQL().Add(statement);
    ADOQuery1->SetActive(true);
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {{"ComboBox1Change", forms::Bind(this, &TForm1::ComboBox1Change)}});
}
