// TEdit; see edit.h.
#include "forms/edit.h"

#include <QLineEdit>
#include <algorithm>

#include "forms/application.h"
#include "forms/properties.h"

namespace forms {

namespace {
// QLineEdit's own ceiling, which stands for "no limit".
constexpr int kNoLimit = 32767;
}  // namespace

// Makes the line edit and forwards the user's typing to OnChange through SafeCall, which keeps a
// handler's exception out of Qt's signal code.
TEdit::TEdit(base::TComponent* owner) : TWinControl(owner, new QLineEdit) {
    Line()->setMaxLength(kNoLimit);
    // textEdited, unlike textChanged, is emitted for the user's changes only.
    QObject::connect(Line(), &QLineEdit::textEdited, Context(), [this] {
        Application().SafeCall([this] {
            if (OnChange) {
                OnChange(this);
            }
        });
    });
}

QLineEdit* TEdit::Line() const {
    return static_cast<QLineEdit*>(Widget());
}

std::string TEdit::Text() const {
    return Line()->text().toStdString();
}

void TEdit::SetText(const std::string& text) {
    // Does not run OnChange, because setText emits textChanged but not textEdited.
    Line()->setText(QString::fromStdString(text));
}

bool TEdit::ReadOnly() const {
    return Line()->isReadOnly();
}

void TEdit::SetReadOnly(bool readOnly) {
    Line()->setReadOnly(readOnly);
}

// Zero or less means no limit. A value above the ceiling is kept in maxLength_ but capped for the
// widget: 50000 is stored, 32767 applied.
void TEdit::SetMaxLength(int maxLength) {
    maxLength_ = std::max(maxLength, 0);
    Line()->setMaxLength(maxLength_ == 0 ? kNoLimit : std::min(maxLength_, kNoLimit));
}

void TEdit::SelectAll() {
    Line()->selectAll();
}

int TEdit::SelStart() const {
    return Line()->hasSelectedText() ? Line()->selectionStart() : Line()->cursorPosition();
}

void TEdit::SetSelStart(int start) {
    // Drops the selection first, since SelStart reports the selection's start for as long as there
    // is one.
    Line()->deselect();
    Line()->setCursorPosition(start);
}

int TEdit::SelLength() const {
    return Line()->hasSelectedText() ? Line()->selectionLength() : 0;
}

// Counts from the current SelStart, so set the start first: in "abcdef", start 2 and length 3
// select "cde". A negative length counts as 0.
void TEdit::SetSelLength(int length) {
    Line()->setSelection(SelStart(), std::max(length, 0));
}

std::string TEdit::SelText() const {
    return Line()->selectedText().toStdString();
}

void TEdit::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TEdit", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TEdit(owner));
        });
    AddProperties(info, {
                            {"Text", props::Value(&TEdit::SetText)},
                            {"ReadOnly", props::Value(&TEdit::SetReadOnly)},
                            {"MaxLength", props::Value(&TEdit::SetMaxLength)},
                            {"OnChange", props::Event(&TEdit::OnChange)},
                        });
}

}  // namespace forms
