// TFieldDataLink: the data link of a control that shows and edits one field of the current record
// (the data-aware edit box, the text label, the lookup combo box). It binds the field by the
// control's DataField name whenever the data set opens, closes or changes its fields, keeps the
// control's "changed since last shown" mark, and turns the data set's events into a handful of
// callbacks, so that a control only says how to show the value and how to write its own.
//
// The life of one edit, as the link sees it:
//
// clang-format off
//   | step                         | the control does | the link does                                 |
//   |------------------------------|------------------|-----------------------------------------------|
//   | the user is about to change  | Edit()           | puts the data set into editing (an empty      |
//   |                              |                  | table gets a new record); false when it       |
//   |                              |                  | cannot: the change is dropped                 |
//   | the user changed the value   | Modified()       | marks the control as changed                  |
//   | the focus leaves the control | UpdateRecord()   | if marked: OnUpdateData, then unmarks         |
//   | the data set saves or leaves | (nothing)        | the same, on the data set's request           |
//   | the user gives up (Escape)   | Reset()          | OnDataChange, unmarks                         |
// clang-format on
//
// OnUpdateData writes the control's value into Field(); when it throws, the mark stays, so that
// the next attempt writes and checks the value again, and the error goes on to whoever asked
// (the focus change, or the data set's save or move, which then does not happen).
//
// OnDataChange runs whenever the control must show the field anew: the record moved or was
// re-read, editing was cancelled, the field was bound or unbound, or the field's value was
// written by anyone but this link's own OnUpdateData (a handler's SetAsInteger, another control
// bound to the same field). Unlike Qt's signals it also runs on Reset(), which the control asks
// for itself.
//
// No Qt here: the link is plain C++ over db/.
#pragma once

#include <functional>
#include <string>

#include "db/datasource.h"

namespace db {
class TField;
}

namespace forms {

class TFieldDataLink : public db::TDataLink {
public:
    TFieldDataLink() = default;

    // The name of the field the control shows (matched regardless of ASCII case, as field names
    // are). Setting it binds the field at once when the data set is open.
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string name);

    // The bound field, or null: no data source, the data set closed, or no field of that name
    // (a missing field is not an error here: the control is then empty and takes no input).
    db::TField* Field() const;

    // The control's own ReadOnly: with it on, CanModify() is false whatever the data set allows.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // The control may change the field: a field is bound, the control is not read-only, and the
    // field and its data set can be changed.
    bool CanModify() const;

    // Prepares a change by the user: when CanModify(), puts the data set into editing through the
    // data source (which does it only with AutoEdit on). True when the data set is editing now.
    // An error of the data set (its BeforeEdit, the provider) propagates.
    bool Edit();

    // The control's value was changed by the user since the field was last shown.
    bool IsModified() const { return modified_; }
    // Marks the control's value as changed.
    void Modified() { modified_ = true; }
    // Shows the field's value again (OnDataChange) and drops the mark.
    void Reset();

    // The callbacks; any may be empty.
    std::function<void()> OnDataChange;     // show Field()'s value (or nothing when null)
    std::function<void()> OnEditingChange;  // the data set began or ended editing
    std::function<void()> OnUpdateData;     // write the control's value into Field(); may throw
    std::function<void()> OnActiveChange;   // opened, closed, or Field() bound anew
    std::function<void()> OnFocusRequest;   // the field asked for its control (FocusControl)

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(db::TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void FocusControl(db::TField* field) override;

private:
    // Looks the field up anew; true when it is another than the one last bound.
    bool BindField();

    std::string fieldName_;
    // The field as last bound, only to tell whether a rebinding changed it; never dereferenced,
    // since a field removed from an open data set does not tell the links. Field() looks the
    // field up by name each time instead (a data set has a handful of fields).
    const db::TField* bound_ = nullptr;
    bool readOnly_ = false;
    bool modified_ = false;
};

}  // namespace forms
