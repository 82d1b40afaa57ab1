// TForm; see form.h.
#include "forms/form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "base/exceptions.h"
#include "forms/application.h"
#include "forms/button.h"
#include "forms/program_icon.h"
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
    // Each program's window shows the program's own icon, known by the program's name.
    const std::string program = QCoreApplication::applicationName().toStdString();
    if (HasProgramIcon(program)) {
        Widget()->setWindowIcon(ProgramIcon(program));
    }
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
    return Widget()->width() + frame_.width();
}
int TForm::Height() const {
    return Widget()->height() + frame_.height();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    keepClientWidth_ = keepClientWidth_ && width == Width();
    keepClientHeight_ = keepClientHeight_ && height == Height();
    Widget()->move(left, top);
    Widget()->resize(std::max(width - frame_.width(), 0), std::max(height - frame_.height(), 0));
}

int TForm::ClientWidth() const {
    return Widget()->width();
}
int TForm::ClientHeight() const {
    return Widget()->height();
}
void TForm::SetClientWidth(int width) {
    keepClientWidth_ = true;
    Widget()->resize(std::max(width, 0), Widget()->height());
}
void TForm::SetClientHeight(int height) {
    keepClientHeight_ = true;
    Widget()->resize(Widget()->width(), std::max(height, 0));
}

QSize TForm::ControlsExtent() const {
    QSize extent(0, 0);
    for (const TControl* c : Controls()) {
        if (c->Visible()) {
            extent = extent.expandedTo(QSize(c->Left() + c->Width(), c->Top() + c->Height()));
        }
    }
    return extent;
}

void TForm::FitClientToControls() {
    const QSize client = Widget()->size();
    const QSize fitting = client.expandedTo(ControlsExtent());
    if (fitting != client) {
        Widget()->resize(fitting);
    }
}

void TForm::TakeRealFrame() {
    QWindow* window = Widget()->windowHandle();
    // A maximised or full-screen window is the window manager's to size.
    if (!window || !Widget()->isVisible() ||
        (Widget()->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    const QMargins margins = window->frameMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // No frame reported: none is drawn, or the window manager has not framed the window yet.
    if (margins.isNull() || frame == frame_) {
        return;
    }
    // The outer size stays what it was (the client's, for a window defined by its client size).
    QSize client = Widget()->size();
    if (!keepClientWidth_) {
        client.setWidth(std::max(client.width() + frame_.width() - frame.width(), 0));
    }
    if (!keepClientHeight_) {
        client.setHeight(std::max(client.height() + frame_.height() - frame.height(), 0));
    }
    frame_ = frame;
    Widget()->resize(client);
    FitClientToControls();
    KeepOnScreen();
}

void TForm::KeepOnScreen() {
    const QPoint place = Widget()->pos();
    QScreen* screen = QGuiApplication::screenAt(place + QPoint(Width() / 2, Height() / 2));
    if (!screen) {
        screen = Widget()->screen();
    }
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // Past the right or bottom edge the window moves back; a window larger than the screen keeps
    // its top left corner on it, where the title bar and the first controls are.
    int x = std::min(place.x(), available.x() + available.width() - Width());
    int y = std::min(place.y(), available.y() + available.height() - Height());
    x = std::max(x, available.x());
    y = std::max(y, available.y());
    if (x != place.x() || y != place.y()) {
        Widget()->move(x, y);
    }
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
    KeepOnScreen();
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
    FitClientToControls();
}

void TForm::ReadDefinition(const std::string& resourcePath,
                           const std::function<void()>& bindFields) {
    LoadDefinitionResource(*this, resourcePath, bindFields);
}

void TForm::ReadDefinitionText(const std::string& json, const std::function<void()>& bindFields) {
    LoadDefinition(*this, json, bindFields);
}

void TForm::FocusNextControl(bool forward) {
    std::vector<TWinControl*> list = TabList();
    std::erase_if(list, [](TWinControl* c) { return !c->TabStop() || !c->CanFocus(); });
    if (list.empty()) {
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    const auto at = std::find(list.begin(), list.end(), ActiveControl()) - list.begin();
    // From no control (or one Tab does not reach) the first or the last one takes the focus.
    std::ptrdiff_t next = 0;
    if (at < n) {
        next = (at + (forward ? 1 : n - 1)) % n;
    } else if (!forward) {
        next = n - 1;
    }
    list[static_cast<size_t>(next)]->Widget()->setFocus(forward ? Qt::TabFocusReason
                                                                : Qt::BacktabFocusReason);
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
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
        // The window manager's frame is known once it has framed the window, which it reports
        // by moving the window into the frame.
        TakeRealFrame();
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
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (key->modifiers() & Qt::ControlModifier)) {
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        FocusNextControl(!back);
        return true;
    }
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
