// TDBEdit; see dbedit.h.
#include "forms/dbedit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <algorithm>
#include <exception>

#include "db/datasource.h"
#include "db/fields.h"
#include "forms/application.h"
#include "forms/beep_observer.h"
#include "forms/dbnavigator.h"
#include "forms/edit_limit.h"
#include "forms/field_data_link.h"
#include "forms/properties.h"

namespace forms {

namespace {

// Keys that change the text without typing a character.
bool IsChangingKey(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) {
        return true;
    }
    for (auto standard :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (key.matches(standard)) {
            return true;
        }
    }
    return false;
}

// The characters a key types, or an empty text when it types none (a command, a control key).
QString TypedText(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    const QString text = key.text();
    for (QChar c : text) {
        if (!c.isPrint() && !c.isSurrogate()) {
            return {};
        }
    }
    return text;
}

}  // namespace

TDBEdit::TDBEdit(base::TComponent* owner)
    : TWinControl(owner, new QLineEdit), link_(std::make_unique<TFieldDataLink>()) {
    ApplyLimit(0);
    link_->OnDataChange = [this] { ShowField(); };
    link_->OnEditingChange = [this] { UpdateAccess(); };
    link_->OnActiveChange = [this] { UpdateAccess(); };
    link_->OnUpdateData = [this] { WriteField(); };
    link_->OnFocusRequest = [this] { TakeFocusRequest(); };
    WatchEvents(Line());
    // textEdited, unlike textChanged, is emitted for the user's changes only.
    QObject::connect(Line(), &QLineEdit::textEdited, Context(),
                     [this] { Application().SafeCall([this] { TextEdited(); }); });
    UpdateAccess();
}

TDBEdit::~TDBEdit() = default;

QLineEdit* TDBEdit::Line() const {
    return static_cast<QLineEdit*>(Widget());
}

db::TDataSource* TDBEdit::DataSource() const {
    return link_->DataSource();
}

void TDBEdit::SetDataSource(db::TDataSource* source) {
    link_->SetDataSource(source);
}

const std::string& TDBEdit::DataField() const {
    return link_->FieldName();
}

void TDBEdit::SetDataField(const std::string& name) {
    link_->SetFieldName(name);
}

db::TField* TDBEdit::Field() const {
    return link_->Field();
}

bool TDBEdit::ReadOnly() const {
    return link_->ReadOnly();
}

void TDBEdit::SetReadOnly(bool readOnly) {
    link_->SetReadOnly(readOnly);
    UpdateAccess();
}

void TDBEdit::SetMaxLength(int maxLength) {
    maxLength_ = std::max(maxLength, 0);
    ApplyLimit(static_cast<int>(Line()->text().size()));
}

void TDBEdit::ApplyLimit(int shown) {
    // Setting the limit sets the text again, which loses the caret and the selection.
    const int limit = EditLimit(link_->Field(), maxLength_, shown);
    if (Line()->maxLength() != limit) {
        Line()->setMaxLength(limit);
    }
}

std::string TDBEdit::Text() const {
    return Line()->text().toStdString();
}

bool TDBEdit::Modified() const {
    return link_->IsModified();
}

void TDBEdit::SelectAll() {
    Line()->selectAll();
}

int TDBEdit::SelStart() const {
    return Line()->hasSelectedText() ? Line()->selectionStart() : Line()->cursorPosition();
}

int TDBEdit::SelLength() const {
    return Line()->hasSelectedText() ? Line()->selectionLength() : 0;
}

std::string TDBEdit::SelText() const {
    return Line()->selectedText().toStdString();
}

void TDBEdit::ShowField() {
    if (keepText_) {
        return;
    }
    std::string text;
    if (const db::TField* field = link_->Field()) {
        text = focused_ && link_->CanModify() ? field->Text() : field->DisplayText();
    }
    const QString shown = QString::fromStdString(text);
    shown_ = shown;
    // The limit first: a text longer than the limit would be cut as it is set.
    ApplyLimit(static_cast<int>(shown.size()));
    // Setting the same text again would lose the caret and the selection, which the key about
    // to be typed (after the record went into editing) must still find.
    if (Line()->text() != shown) {
        Line()->setText(shown);
    }
    UpdateAccess();
}

void TDBEdit::WriteField() {
    // A text taken back to what the box showed is no change: writing it would store the box's
    // reading of the value rather than the value (bytes that are no UTF-8 come back as U+FFFD).
    if (Line()->text() == shown_) {
        return;
    }
    link_->Field()->SetText(Text());
}

void TDBEdit::UpdateAccess() {
    Line()->setReadOnly(!link_->CanModify());
}

void TDBEdit::TakeFocusRequest() {
    if (CanFocus()) {
        SetFocus();
    }
}

bool TDBEdit::FilterEvent(QObject* watched, QEvent* event) {
    if (watched != Line()) {
        return false;
    }
    switch (event->type()) {
        case QEvent::KeyPress:
            return KeyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::InputMethod:
            return InputMethodCommitted(static_cast<QInputMethodEvent*>(event));
        case QEvent::FocusIn:
            Entered();
            return false;
        case QEvent::FocusOut: {
            // The window losing the focus to a box or a menu is no leaving of the box.
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
                return false;
            }
            return Left();
        }
        default:
            return false;
    }
}

bool TDBEdit::KeyPressed(QKeyEvent* key) {
    if (TDBNavigator* navigator = TDBNavigator::ForEditBox(*this, link_->DataSource())) {
        if (navigator->PressForKey(*key)) {
            return true;
        }
    }
    if (key->key() == Qt::Key_Escape) {
        link_->Reset();
        SelectAll();
        return true;
    }
    bool changing = IsChangingKey(*key);
    const QString typed = TypedText(*key);
    if (!typed.isEmpty()) {
        if (const db::TField* field = link_->Field()) {
            for (char32_t c : typed.toUcs4()) {
                if (!field->IsValidChar(c)) {
                    ControlBeep();
                    return true;
                }
            }
        }
        changing = true;
    }
    if (!changing) {
        return false;
    }
    try {
        // A change the record cannot take is dropped.
        return !link_->Edit();
    } catch (const std::exception& e) {
        Application().ShowException(e);
        return true;
    }
}

bool TDBEdit::InputMethodCommitted(QInputMethodEvent* input) {
    const db::TField* field = link_->Field();
    const QString committed = input->commitString();
    if (!field || committed.isEmpty()) {
        return false;
    }
    // The characters an input method commits pass the field's test as typed ones do: each one
    // refused beeps and is dropped, the others go in.
    QString kept;
    for (char32_t c : committed.toUcs4()) {
        if (field->IsValidChar(c)) {
            kept += QString::fromUcs4(&c, 1);
        } else {
            ControlBeep();
        }
    }
    if (kept == committed) {
        return false;
    }
    QInputMethodEvent filtered(input->preeditString(), input->attributes());
    filtered.setCommitString(kept, input->replacementStart(), input->replacementLength());
    QCoreApplication::sendEvent(Line(), &filtered);
    return true;
}

void TDBEdit::Entered() {
    if (focused_) {
        return;
    }
    focused_ = true;
    link_->Reset();
}

bool TDBEdit::Left() {
    try {
        link_->UpdateRecord();
    } catch (const std::exception& e) {
        SelectAll();
        if (CanFocus()) {
            SetFocus();
        }
        Application().ShowException(e);
        // Qt's own handling of the leaving (which drops the selection) does not run.
        return true;
    }
    focused_ = false;
    link_->Reset();
    return false;
}

void TDBEdit::TextEdited() {
    if (!link_->Editing()) {
        // A change that came another way than a key this box watches (the context menu, the
        // mouse's paste, a drop, an input method): the record goes into editing now, and the
        // box keeps the change, or drops it when the record cannot be edited.
        const QString changed = Line()->text();
        const int cursor = Line()->cursorPosition();
        bool editing = false;
        keepText_ = true;
        try {
            editing = link_->Edit();
        } catch (...) {
            keepText_ = false;
            link_->Reset();
            throw;
        }
        keepText_ = false;
        if (!editing) {
            link_->Reset();
            return;
        }
        if (Line()->text() != changed) {
            Line()->setText(changed);
            Line()->setCursorPosition(cursor);
        }
    }
    link_->Modified();
}

void TDBEdit::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TDBEdit", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TDBEdit(owner));
        });
    AddProperties(info, {
                            {"DataSource", props::Reference(&TDBEdit::SetDataSource)},
                            {"DataField", props::Value(&TDBEdit::SetDataField)},
                            {"ReadOnly", props::Value(&TDBEdit::SetReadOnly)},
                            {"MaxLength", props::Value(&TDBEdit::SetMaxLength)},
                            {"ImeName", props::Value(&TDBEdit::SetImeName)},
                        });
}

}  // namespace forms
