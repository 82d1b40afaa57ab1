// The window of sieve; see form.h.
#include "form.h"

#include <string_view>

#include "base/variant.h"
#include "forms/bind.h"

using namespace std::string_view_literals;

namespace {

// The condition, as "筛选" last captured it (see form.h).
std::string FilterField;
std::string FilterSign;
std::string FilterValue;

// The value of the field FilterField of the record under test against FilterValue taken as a
// text: null is less than any text, a number meets the text converted to a number (a text that
// is none raises), a text meets it byte by byte in GBK.
base::VarCompare CompareRecordWithCondition(db::TDataSet& dataSet) {
    const base::Variant fieldValue = dataSet.FieldValues(FilterField);
    const base::Variant valueText(FilterValue);
    return base::CompareWithText(fieldValue, valueText.String());
}

}  // namespace

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/sieve/form.json", [this] {
        Label1 = Field<forms::TLabel>("Label1");
        Label2 = Field<forms::TLabel>("Label2");
        Label3 = Field<forms::TLabel>("Label3");
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        Button1 = Field<forms::TButton>("Button1");
        Button2 = Field<forms::TButton>("Button2");
        Button3 = Field<forms::TButton>("Button3");
        ComboBox1 = Field<forms::TComboBox>("ComboBox1");
        ComboBox2 = Field<forms::TComboBox>("ComboBox2");
        Edit1 = Field<forms::TEdit>("Edit1");
        Button4 = Field<forms::TButton>("Button4");
        DataSource1 = Field<db::TDataSource>("DataSource1");
        ADOTable1 = Field<db::TADOTable>("ADOTable1");
    });
}

void TForm1::FormActivate(base::TComponent*) {
    for (const db::TField* field : ADOTable1->Fields()) {
        ComboBox1->Items().Add(field->FieldName());
    }
}

void TForm1::Button1Click(base::TComponent*) {
    ADOTable1->SetFiltered(false);
    FilterField = ComboBox1->Text();
    FilterSign = ComboBox2->Text();
    FilterValue = Edit1->Text();
    ADOTable1->SetFiltered(true);
}

void TForm1::Button2Click(base::TComponent*) {
    ADOTable1->Next();
    if (ADOTable1->Eof()) {
        ADOTable1->Last();
    }
}

void TForm1::Button3Click(base::TComponent*) {
    ADOTable1->Prior();
    if (ADOTable1->Bof()) {
        ADOTable1->First();
    }
}

void TForm1::Button4Click(base::TComponent*) {
    ADOTable1->SetFiltered(false);
}

// Six separate tests, one a sign, each an exact comparison of the whole text; at most one
// matches. The signs are views of known length, so that a test is a length and a byte or two
// compared in place rather than a call to compare texts.
void TForm1::ADOTable1FilterRecord(db::TDataSet& DataSet, bool& Accept) {
    if (FilterSign == "="sv) {
        Accept = CompareRecordWithCondition(DataSet) == base::VarCompare::Equal;
    }
    if (FilterSign == ">"sv) {
        Accept = CompareRecordWithCondition(DataSet) == base::VarCompare::Greater;
    }
    if (FilterSign == "<"sv) {
        Accept = CompareRecordWithCondition(DataSet) == base::VarCompare::Less;
    }
    if (FilterSign == ">="sv) {
        Accept = CompareRecordWithCondition(DataSet) != base::VarCompare::Less;
    }
    if (FilterSign == "<="sv) {
        Accept = CompareRecordWithCondition(DataSet) != base::VarCompare::Greater;
    }
    if (FilterSign == "<>"sv) {
        Accept = CompareRecordWithCondition(DataSet) != base::VarCompare::Equal;
    }
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(
        name, {
                  {"FormActivate", forms::Bind(this, &TForm1::FormActivate)},
                  {"Button1Click", forms::Bind(this, &TForm1::Button1Click)},
                  {"Button2Click", forms::Bind(this, &TForm1::Button2Click)},
                  {"Button3Click", forms::Bind(this, &TForm1::Button3Click)},
                  {"Button4Click", forms::Bind(this, &TForm1::Button4Click)},
                  {"ADOTable1FilterRecord", forms::Bind(this, &TForm1::ADOTable1FilterRecord)},
              });
}
