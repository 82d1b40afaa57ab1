// TFieldDataLink; see field_data_link.h.
#include "forms/field_data_link.h"

#include "db/dataset.h"
#include "db/fields.h"

namespace forms {

void TFieldDataLink::SetFieldName(std::string name) {
    if (name == fieldName_) {
        return;
    }
    fieldName_ = std::move(name);
    // Binding comes before the callbacks, so that bound_ already matches the new name and a later
    // LayoutChanged() reports only a further change.
    BindField();
    if (OnActiveChange) {
        OnActiveChange();
    }
    Reset();
}

db::TField* TFieldDataLink::Field() const {
    if (fieldName_.empty() || !Active()) {
        return nullptr;
    }
    return DataSet()->FindField(fieldName_);
}

void TFieldDataLink::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

bool TFieldDataLink::CanModify() const {
    const db::TField* field = Field();
    return !readOnly_ && field && field->CanModify();
}

bool TFieldDataLink::Edit() {
    if (CanModify()) {
        // The qualified name is needed: a plain Edit() would call this method again without end.
        db::TDataLink::Edit();
    }
    return Editing();
}

void TFieldDataLink::Reset() {
    // Null stands for the whole record and passes the field check in RecordChanged(), so the
    // control is refreshed even when no field is bound.
    RecordChanged(nullptr);
}

bool TFieldDataLink::BindField() {
    const db::TField* now = Field();
    const bool changed = now != bound_;
    bound_ = now;
    return changed;
}

void TFieldDataLink::ActiveChanged() {
    BindField();
    if (OnActiveChange) {
        OnActiveChange();
    }
    Reset();
}

void TFieldDataLink::LayoutChanged() {
    // BindField() stands first because it also updates bound_; behind an empty OnActiveChange it
    // would be skipped and bound_ would go stale.
    if (BindField() && OnActiveChange) {
        OnActiveChange();
    }
    Reset();
}

void TFieldDataLink::RecordChanged(db::TField* field) {
    if (field && field != Field()) {
        return;
    }
    if (OnDataChange) {
        OnDataChange();
    }
    // Cleared after the callback, so a Modified() set off by showing the value does not survive.
    modified_ = false;
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) {
        OnEditingChange();
    }
}

void TFieldDataLink::UpdateData() {
    if (!modified_) {
        return;
    }
    // A throwing write leaves the mark set: the value is written and checked again next time.
    if (Field() && OnUpdateData) {
        OnUpdateData();
    }
    modified_ = false;
}

void TFieldDataLink::FocusControl(db::TField* field) {
    if (field && field == Field() && OnFocusRequest) {
        OnFocusRequest();
    }
}

}  // namespace forms
