// TForm; see form.h.
#include "forms/form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "base/exceptions.h"
#include "forms/application.h"
#include "forms/button.h"
#include "forms/properties.h"
#include "forms/reader.h"

namespace forms {

namespace {

std::string RegisteredWindowClass(std::string className) {
    auto& registry = base::ClassRegistry::Instance();
    if (!registry.Find("TForm")) {
        throw base::EReadError("The application is not initialised: class TForm is not registered");
    }
    if (!registry.Find(className)) {
        registry.Register(className, "TForm", nullptr);
    }
    return className;
}

}  // namespace

TForm::TForm(std::string className)
    : TWinControl(nullptr, new QWidget), className_(RegisteredWindowClass(std::move(className))) {
    Widget()->setFocusPolicy(Qt::NoFocus);
    Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    // Assistive tools know a program's windows by this role; Qt gives a plain widget none.
    SetAccessibleRole(QAccessible::Window);
    WatchEvents(Widget());
}

TForm::~TForm() {
    // The controls' widgets are children of this window's widget: they go first, last created
    // first, while the window still stands.
    DestroyComponents();
}

int TForm::Left() const {
    return Widget()->x();
}
int TForm::Top() const {
    return Widget()->y();
}
int TForm::Width() const {
    return Widget()->width() + kFrameWidth;
}
int TForm::Height() const {
    return Widget()->height() + kFrameHeight;
}

void TForm::SetBounds(int left, int top, int width, int height) {
    Widget()->move(left, top);
    Widget()->resize(std::max(width - kFrameWidth, 0), std::max(height - kFrameHeight, 0));
}

int TForm::ClientWidth() const {
    return Widget()->width();
}
int TForm::ClientHeight() const {
    return Widget()->height();
}
void TForm::SetClientWidth(int width) {
    Widget()->resize(std::max(width, 0), Widget()->height());
}
void TForm::SetClientHeight(int height) {
    Widget()->resize(Widget()->width(), std::max(height, 0));
}

void TForm::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Widget()->setWindowTitle(QString::fromStdString(caption_));
}

bool TForm::Visible() const {
    return Widget()->isVisible();
}

void TForm::SetVisible(bool visible) {
    if (Loading()) {
        // A window stored visible is shown once it is created, after OnCreate.
        showWhenCreated_ = visible;
        return;
    }
    if (visible) {
        Show();
    } else {
        Widget()->hide();
    }
}

void TForm::Show() {
    if (Widget()->isVisible()) {
        return;
    }
    Application().SafeCall([&] {
        if (OnShow) {
            OnShow(this);
        }
    });
    Widget()->show();
    Widget()->activateWindow();
    if (activated_) {
        return;
    }
    activated_ = true;
    for (TWinControl* control : TabList()) {
        if (control->TabStop() && control->CanFocus()) {
            control->Widget()->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    Application().SafeCall([&] {
        if (OnActivate) {
            OnActivate(this);
        }
    });
}

void TForm::Close() {
    Widget()->close();
}

TWinControl* TForm::ActiveControl() const {
    QWidget* focus = Widget()->focusWidget();
    if (!focus) {
        return nullptr;
    }
    for (TControl* c : Controls()) {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w && (w->Widget() == focus || w->Widget()->isAncestorOf(focus))) {
            return w;
        }
    }
    return nullptr;
}

void TForm::AfterConstruction() {
    if (created_) {
        return;
    }
    created_ = true;
    Application().SafeCall([&] {
        if (OnCreate) {
            OnCreate(this);
        }
    });
    if (showWhenCreated_) {
        Show();
    }
}

void TForm::BeforeDestruction() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    Application().SafeCall([&] {
        if (OnDestroy) {
            OnDestroy(this);
        }
    });
}

void TForm::Loaded() {
    TWinControl::Loaded();
    UpdateTabOrder();
}

void TForm::ReadDefinition(const std::string& resourcePath,
                           const std::function<void()>& bindFields) {
    LoadDefinitionResource(*this, resourcePath, bindFields);
}

void TForm::ReadDefinitionText(const std::string& json, const std::function<void()>& bindFields) {
    LoadDefinition(*this, json, bindFields);
}

TButton* TForm::FindButton(bool defaultButton) const {
    for (base::TComponent* c : Components()) {
        auto* button = dynamic_cast<TButton*>(c);
        if (!button || !button->Widget()->isVisible() || !button->Widget()->isEnabled()) {
            continue;
        }
        if (defaultButton ? button->Default() : button->Cancel()) {
            return button;
        }
    }
    return nullptr;
}

bool TForm::FilterEvent(QObject* watched, QEvent* event) {
    if (watched != Widget()) {
        return false;
    }
    if (event->type() == QEvent::Close) {
        // Runs after the close is decided; the main window's closing ends the message loop.
        if (Application().MainForm() == this) {
            Application().Terminate();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    // Keys reach the window only when the focused control did not take them: Enter then presses
    // the default button, Esc the cancel button.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) {
        return false;
    }
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    bool escape = key->key() == Qt::Key_Escape;
    if (!enter && !escape) {
        return false;
    }
    TButton* button = FindButton(enter);
    if (!button) {
        return false;
    }
    button->Click();
    return true;
}

void TForm::Register() {
    auto& info = base::ClassRegistry::Instance().Register("TForm", "TWinControl", nullptr);
    AddProperties(info, {
                            {"Caption", props::Value(&TForm::SetCaption)},
                            {"ClientWidth", props::Value(&TForm::SetClientWidth)},
                            {"ClientHeight", props::Value(&TForm::SetClientHeight)},
                            {"OldCreateOrder", props::Value(&TForm::SetOldCreateOrder)},
                            {"AutoScroll", props::Value(&TForm::SetAutoScroll)},
                            {"PixelsPerInch", props::Value(&TForm::SetPixelsPerInch)},
                            {"TextHeight", props::Value(&TForm::SetTextHeight)},
                            {"OnCreate", props::Event(&TForm::OnCreate)},
                            {"OnActivate", props::Event(&TForm::OnActivate)},
                            {"OnShow", props::Event(&TForm::OnShow)},
                            {"OnDestroy", props::Event(&TForm::OnDestroy)},
                        });
}

void FormDeleter::operator()(TForm* form) const {
    form->BeforeDestruction();
    delete form;
}

}  // namespace forms
