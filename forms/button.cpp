// TButton; see button.h.
#include "forms/button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "forms/application.h"
#include "forms/properties.h"

namespace forms {

// Turns a press of the wrapped QPushButton into OnClick. A mouse click, Space and Enter all end in
// Qt's clicked signal, whose slot runs Click() inside SafeCall, so a handler's exception ends in
// the error box and does not pass through Qt's event loop. Code that calls Click() directly has no
// such guard.
TButton::TButton(base::TComponent* owner) : TWinControl(owner, new QPushButton) {
    // Enter is handled here, not by Qt's dialog-only default-button logic.
    Button()->setAutoDefault(false);
    QObject::connect(Button(), &QPushButton::clicked, Context(),
                     [this] { Application().SafeCall([this] { Click(); }); });
    WatchEvents(Button());
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Button()->setText(QString::fromStdString(caption_));
}

void TButton::SetDefault(bool value) {
    default_ = value;
    Button()->setDefault(value);
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

bool TButton::FilterEvent(QObject* watched, QEvent* event) {
    if (watched != Button() || event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked out before the test. Ctrl+Enter,
    // and the repeats of a key held down, are not taken as a press.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat()) {
        return false;
    }
    // Qt's click() emits clicked, which keeps the guarded path, and does nothing on a disabled
    // button.
    Button()->click();
    return true;
}

void TButton::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TButton", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TButton(owner));
        });
    AddProperties(info, {
                            {"Caption", props::Value(&TButton::SetCaption)},
                            {"Default", props::Value(&TButton::SetDefault)},
                            {"Cancel", props::Value(&TButton::SetCancel)},
                            {"OnClick", props::Event(&TButton::OnClick)},
                        });
}

}  // namespace forms
