// The window of querylist; see form.h.
#include "form.h"

#include "forms/application.h"
#include "forms/bind.h"

const std::string TForm1::kConfirmChange = "这条语句会修改数据库。要执行吗？\n\n";
const std::string TForm1::kConfirmFile = "这条语句会写入数据库以外的文件。要执行吗？\n\n";

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/querylist/form.json", [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        ComboBox1 = Field<forms::TComboBox>("ComboBox1");
        ADOQuery1 = Field<db::TADOQuery>("ADOQuery1");
        DataSource1 = Field<db::TDataSource>("DataSource1");
    });
}

void TForm1::ComboBox1Change(base::TComponent*) {
    // 1.
    ADOQuery1->SetActive(false);
    // 2.
    ADOQuery1->SQL().Clear();
    // 3.
    const std::string statement = ComboBox1->Text();
    // 4.
    ADOQuery1->SQL().Add(statement);
    // Every change of the text runs it, so a statement that changes the database would be
    // carried out at the keystroke that first makes it complete ("delete from 成绩单" before its
    // where clause is typed). Such a statement runs only once the user has said so, and the
    // question says what it would do.
    const provider::StatementEffect effect = ADOQuery1->OpenEffect();
    if (effect != provider::StatementEffect::None) {
        const std::string& question =
            effect == provider::StatementEffect::WritesFile ? kConfirmFile : kConfirmChange;
        if (!forms::MessageDlgConfirm(question + statement, forms::ConfirmDefault::Cancel)) {
            return;
        }
    }
    // 5.
    ADOQuery1->SetActive(true);
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {{"ComboBox1Change", forms::Bind(this, &TForm1::ComboBox1Change)}});
}
