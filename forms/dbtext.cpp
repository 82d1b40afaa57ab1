// TDBText; see dbtext.h.
#include "forms/dbtext.h"

#include <QLabel>

#include "db/datasource.h"
#include "db/fields.h"
#include "forms/field_data_link.h"
#include "forms/properties.h"

namespace forms {

// Shows one field of the current record in a plain label. The data link holds the source and the
// field name, and when it reports a data change ShowField copies the field's display text into the
// label. The setters only pass their value to the link, so the text is refreshed through that
// callback alone.
TDBText::TDBText(base::TComponent* owner)
    : TControl(owner, new QLabel), link_(std::make_unique<TFieldDataLink>()) {
    // Keeps markup in the data literal; by default QLabel would render a value such as <b>x</b> as
    // rich text.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setFocusPolicy(Qt::NoFocus);
    Label()->setMargin(0);
    Label()->setIndent(0);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    link_->OnDataChange = [this] { ShowField(); };
}

// Defined here because the header only declares TFieldDataLink, and unique_ptr needs the full type
// to delete it.
TDBText::~TDBText() = default;

QLabel* TDBText::Label() const {
    return static_cast<QLabel*>(Widget());
}

db::TDataSource* TDBText::DataSource() const {
    return link_->DataSource();
}

void TDBText::SetDataSource(db::TDataSource* source) {
    link_->SetDataSource(source);
}

const std::string& TDBText::DataField() const {
    return link_->FieldName();
}

void TDBText::SetDataField(const std::string& name) {
    link_->SetFieldName(name);
}

db::TField* TDBText::Field() const {
    return link_->Field();
}

std::string TDBText::Caption() const {
    return Label()->text().toStdString();
}

void TDBText::ShowField() {
    const db::TField* field = link_->Field();
    // With no field bound the label is emptied, so the previous record's text does not linger.
    Label()->setText(field ? QString::fromStdString(field->DisplayText()) : QString());
}

void TDBText::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TDBText", "TControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TDBText(owner));
        });
    AddProperties(info, {
                            {"DataSource", props::Reference(&TDBText::SetDataSource)},
                            {"DataField", props::Value(&TDBText::SetDataField)},
                        });
}

}  // namespace forms
