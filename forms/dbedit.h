// TDBEdit: a one-line edit box bound to one field of the current record of its data source.
//
// What it shows: the field's text (DisplayText; the editable Text while it holds the focus), and
// nothing while no field is bound (no data source, the data set closed, no field of DataField's
// name); then it takes no input at all.
//
// How an edit goes (the link's table in field_data_link.h gives the data side):
//   - a printable character that the field refuses (TField::IsValidChar: a whole-number field
//     takes only "+", "-" and "0".."9") beeps and is dropped;
//   - typing, Backspace, Delete, cutting, pasting, undoing, and any other change by the user
//     (the context menu, the mouse's paste, a drop, an input method) first puts the record into
//     editing; an empty table gets a new record; when the record cannot be edited the change
//     is dropped;
//   - the text is written (TField::SetText: conversion, then OnValidate) only if it was changed
//     since the box last showed the field and does not end as it was shown, when the focus leaves
//     the box and when the data set saves or leaves the record;
//   - a write that fails as the focus leaves keeps the typed text, selects all of it, keeps the
//     focus in the box and shows the error in the error box; the text stays marked as changed,
//     so the next attempt (leaving again, Post, a move) writes and checks it again;
//   - Escape shows the field's value again (the record stays in editing) and selects it;
//   - once the focus has left, the box shows the value as stored ("+080" reads "80").
// A field's focus request (TField::FocusControl) gives this box the focus when it can take it.
// On a window with a navigator the box's keys press its buttons (Page Down: Next, ...; the
// table is in dbnavigator.h), as pressing them with the mouse does.
//
// Unlike TEdit it has no OnChange: the program's code meets the edit at the field.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "forms/control.h"

class QLineEdit;
class QInputMethodEvent;
class QKeyEvent;

namespace db {
class TDataSource;
class TField;
}  // namespace db

namespace forms {

class TFieldDataLink;

class TDBEdit : public TWinControl {
public:
    explicit TDBEdit(base::TComponent* owner);
    ~TDBEdit() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    const std::string& DataField() const;
    void SetDataField(const std::string& name);
    // The bound field, or null (see above).
    db::TField* Field() const;

    // With ReadOnly on the box shows the field and takes no changes.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The most characters the user may enter; 0 (the default) is no limit. A text field's Size
    // limits the box too (a paste is cut there); a longer value already stored is shown whole.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);
    // Names an input method of the original platform; kept, with no effect on this desktop.
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(std::string imeName) { imeName_ = std::move(imeName); }

    // The text as the box shows it now (typed or shown).
    std::string Text() const;
    // The text was changed by the user since the box last showed the field.
    bool Modified() const;

    // The selection, in characters.
    void SelectAll();
    int SelStart() const;
    int SelLength() const;
    std::string SelText() const;

    std::string ClassName() const override { return "TDBEdit"; }
    // Registers TDBEdit (parent TWinControl): DataSource, DataField, ReadOnly, MaxLength, ImeName.
    static void Register();

protected:
    bool FilterEvent(QObject* watched, QEvent* event) override;
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    QLineEdit* Line() const;
    // The link's callbacks.
    void ShowField();
    void WriteField();
    // Sets the edit field's limit (edit_limit.h) for a shown text of `shown` characters.
    void ApplyLimit(int shown);
    void UpdateAccess();
    void TakeFocusRequest();
    // Input, in the order Qt delivers it.
    bool KeyPressed(QKeyEvent* key);
    bool InputMethodCommitted(QInputMethodEvent* input);
    void Entered();
    bool Left();
    void TextEdited();

    std::unique_ptr<TFieldDataLink> link_;
    int maxLength_ = 0;
    std::string imeName_;
    // The text the box last showed from the field; a text that ends as this is not written.
    QString shown_;
    // Between the focus coming in and leaving successfully: the box shows the editable text.
    bool focused_ = false;
    // While the record is put into editing for a change already made: the box keeps the change.
    bool keepText_ = false;
};

}  // namespace forms
