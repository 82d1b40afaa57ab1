// The application object; see application.h.
#include "forms/application.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "ado/recordset.h"
#include "base/events.h"
#include "base/exceptions.h"
#include "forms/message_text.h"
#include "forms/registry.h"

namespace forms {

TApplication& Application() {
    static TApplication application;
    return application;
}

TApplication::~TApplication() {
    // This runs during static destruction, when Qt's own globals may already be gone: windows
    // still held (Run() was never called) and a QApplication made here are left to the process's
    // end rather than destroyed against a half-torn-down Qt.
    for (auto& form : forms_) {
        (void)form.release();
    }
    (void)ownApp_.release();
}

void TApplication::Initialize(int& argc, char** argv) {
    if (!QApplication::instance()) {
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    }
    // The main window's closing ends the loop (see TForm), not the last box's.
    QApplication::setQuitOnLastWindowClosed(false);
    if (exeName_.empty() && argc > 0 && argv && argv[0]) {
        exeName_ = argv[0];
    }
    // The desktop entry installed for the program is "dbsuite-<program>.desktop". Naming it lets
    // the desktop show the entry's name and icon for the running window: a Wayland window carries
    // it as its app id; an X11 window is matched by its WM_CLASS, the program's file name, which
    // the entry's StartupWMClass repeats.
    const std::string desktopFile = "dbsuite-" + ProgramStem(ExeName());
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopFile));
    RegisterClasses();
    base::SetExceptionHook([this](const base::Exception& e) { ShowException(e); });
    if (!reader_) {
        reader_ = new QTimer(QCoreApplication::instance());
        QObject::connect(reader_, &QTimer::timeout, [this] { ReadPendingRows(); });
    }
    ado::SetPendingRowsHook([this] { StartReading(); });
    if (ado::ReadPendingRows(0)) {
        StartReading();
    }
}

namespace {

// The moment the window that opened a table has to show itself before the reading starts.
constexpr int kSettleMs = 50;
// How often, and how long at most, the reading looks again for a window shown but not yet on the
// screen.
constexpr int kScreenPollMs = 5;
constexpr int kScreenWaitMs = 1000;

// True while a window has been shown but is not on the screen yet: the window manager has still
// to map it, and the window paints as soon as it is exposed. A minimised window is not waited for.
bool AWindowAwaitsTheScreen() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
        return window->isVisible() && !window->isExposed() &&
               !(window->windowStates() & Qt::WindowMinimized);
    });
}

// Since when the reading has been waiting to start.
QElapsedTimer& WaitingSince() {
    static QElapsedTimer since;
    return since;
}

}  // namespace

void TApplication::StartReading() {
    // The reading starts once the window that opened the table has had a moment to show itself;
    // from then on a zero timer, which fires once the events waiting have been handled, reads in
    // the time that the window does not need. The moment counts from the loop's next turn: a table
    // opened while the window is made may be followed by more of its making (another table's
    // open, a scan for a master's detail) that outlasts the moment itself. A window that is still
    // not on the screen after the moment (on a loaded machine the window manager may take longer
    // to map it) is waited for too, up to kScreenWaitMs: the reading would otherwise take turns
    // between the steps of the window's showing and put off its first paint.
    if (reader_ && !reader_->isActive()) {
        WaitingSince().start();
        reader_->start(kSettleMs);
        QTimer::singleShot(0, reader_, [this] {
            if (reader_->isActive() && reader_->interval() == kSettleMs) {
                reader_->start(kSettleMs);
            }
        });
    }
}

void TApplication::ReadPendingRows() {
    if (reader_->interval() != 0 && AWindowAwaitsTheScreen() &&
        WaitingSince().elapsed() < kScreenWaitMs) {
        reader_->start(kScreenPollMs);
        return;
    }
    // A few milliseconds a turn of the loop, so that keys and paints are not kept waiting.
    constexpr auto kTurn = std::chrono::milliseconds(4);
    constexpr size_t kRowsAStep = 1024;
    const auto until = std::chrono::steady_clock::now() + kTurn;
    bool more = true;
    SafeCall([&] {
        do {
            more = ado::ReadPendingRows(kRowsAStep);
        } while (more && std::chrono::steady_clock::now() < until);
    });
    if (more) {
        reader_->setInterval(0);
    } else {
        reader_->stop();
    }
}

void TApplication::RegisterClasses() {
    forms::RegisterClasses();
}

TForm* TApplication::MainForm() const {
    return forms_.empty() ? nullptr : forms_.front().get();
}

int TApplication::Run() {
    TForm* main = MainForm();
    if (!main) {
        DestroyForms();
        ownApp_.reset();
        return 1;
    }
    main->Show();
    QApplication::exec();
    DestroyForms();
    ownApp_.reset();
    return 0;
}

void TApplication::Terminate() {
    QCoreApplication::quit();
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        forms_.pop_back();
    }
}

std::string TApplication::ExeName() const {
    if (!exeName_.empty()) {
        return exeName_;
    }
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath().toStdString();
    }
    return {};
}

void TApplication::SetExeName(std::string path) {
    exeName_ = std::move(path);
}

std::string TApplication::Title() const {
    return title_.empty() ? ProgramStem(ExeName()) : title_;
}

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
}

void TApplication::ShowException(const std::exception& e) {
    if (dynamic_cast<const base::EAbort*>(&e)) {
        return;
    }
    auto* ours = dynamic_cast<const base::Exception*>(&e);
    std::string message = ours ? ours->Message() : std::string(e.what());
    ShowBox({ErrorBoxTitle(ExeName()), WithClosingFullStop(message), BoxIcon::Error, {"OK"}});
}

void TApplication::ShowMessage(const std::string& text) {
    ShowBox({Title(), text, BoxIcon::None, {"OK"}});
}

bool TApplication::MessageDlgConfirm(const std::string& text, ConfirmDefault byDefault) {
    const int defaultButton = byDefault == ConfirmDefault::Cancel ? 1 : 0;
    return ShowBox({"Confirm", text, BoxIcon::Question, {"OK", "Cancel"}, defaultButton}).button ==
           0;
}

void TApplication::Beep() {
    QApplication::beep();
}

void TApplication::SetBoxHook(BoxHook hook) {
    boxHook_ = std::move(hook);
}

namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Keeps from a question the keys that were not pressed for it: every key until it has been open
// a moment (a key typed ahead arrives in that moment), a key's automatic repeat (a key held down
// since before it opened), and the release of a key whose press it did not take (a button
// answers Space on the release).
class EarlyKeyFilter : public QObject {
public:
    explicit EarlyKeyFilter(QWidget& box) : box_(box) { opened_.start(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &box_) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            // A release that climbs on to the box after its button has seen it is no answer.
            return key->isAutoRepeat() || pressed_.erase(key->key()) == 0;
        }
        if (key->isAutoRepeat() || opened_.elapsed() < TApplication::kQuestionSettleMs) {
            return true;
        }
        if (type == QEvent::KeyPress) {
            pressed_.insert(key->key());
        }
        return false;
    }

private:
    QWidget& box_;
    QElapsedTimer opened_;
    std::set<int> pressed_;
};

BoxResult ShowQtBox(const BoxRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(request.title));
    // The text is shown as it stands: a message is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(request.text));
    box.setIcon(QtIcon(request.icon));
    std::vector<QAbstractButton*> buttons;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.push_back(box.addButton(QString::fromStdString(request.buttons[i]), role));
    }
    if (buttons.empty()) {
        buttons.push_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    }
    const size_t defaultButton =
        std::min(static_cast<size_t>(std::max(request.defaultButton, 0)), buttons.size() - 1);
    box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultButton]));
    box.setEscapeButton(buttons.back());
    EarlyKeyFilter early(box);
    if (buttons.size() > 1) {
        QCoreApplication::instance()->installEventFilter(&early);
    }
    box.exec();
    QCoreApplication::instance()->removeEventFilter(&early);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return {static_cast<int>(i)};
        }
    }
    return {static_cast<int>(buttons.size()) - 1};
}

}  // namespace

BoxResult TApplication::ShowBox(const BoxRequest& request) {
    if (boxHook_) {
        return boxHook_(request);
    }
    return ShowQtBox(request);
}

namespace {

// Showing an error must not fail in turn: what the box cannot show goes to standard error.
template <class F>
void ShowSafely(F&& show, const char* fallback) {
    try {
        show();
    } catch (...) {
        std::fprintf(stderr, "%s\n", fallback);
    }
}

}  // namespace

void TApplication::SafeCall(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ShowSafely([&] { ShowException(e); }, e.what());
    } catch (...) {
        ShowSafely(
            [&] {
                ShowBox({ErrorBoxTitle(ExeName()), "Unknown error.", BoxIcon::Error, {"OK"}});
            },
            "Unknown error.");
    }
}

void ShowMessage(const std::string& text) {
    Application().ShowMessage(text);
}

bool MessageDlgConfirm(const std::string& text, ConfirmDefault byDefault) {
    return Application().MessageDlgConfirm(text, byDefault);
}

}  // namespace forms
