// Real key presses and a real input method for the tests; see ime_fcitx.h.
#include "tests/desktop/ime_fcitx.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace fcitxtest {

namespace {

// Runs a tool to its end while the event loop goes on, so that the window takes the keys as
// they come, as it does from a user.
void Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(5000)) << program.toStdString() << " did not start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        << program.toStdString() << " did not end";
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

}  // namespace

Log::Log() {
    QCoreApplication::instance()->installEventFilter(this);
}

Log::~Log() {
    QCoreApplication::instance()->removeEventFilter(this);
}

void Log::Clear() {
    committed_.clear();
    composition_.clear();
}

bool Log::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod && watched == QGuiApplication::focusObject()) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        committed_ += input->commitString();
        composition_ = input->preeditString();
    }
    return false;
}

void Keys(const std::vector<std::string>& keys) {
    QStringList arguments{"key", "--delay", "60"};
    for (const std::string& key : keys) {
        arguments << QString::fromStdString(key);
    }
    Run("xdotool", arguments);
}

void Type(const std::string& letters) {
    Run("xdotool", {"type", "--delay", "80", QString::fromStdString(letters)});
}

void Click(QWidget* widget, QPoint pos) {
    const QPoint at = widget->mapTo(widget->window(), pos);
    Run("xdotool", {"mousemove", "--sync", "--window", QString::number(widget->window()->winId()),
                    QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

int State() {
    QProcess remote;
    remote.start("fcitx5-remote", {});
    if (!remote.waitForFinished(5000)) {
        return -1;
    }
    bool ok = false;
    const int state = remote.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? state : -1;
}

bool SwitchOn() {
    // The input context reaches fcitx5 only after the window has the focus, over D-Bus; keys
    // before that pass it by.
    if (!WaitFor([] { return State() > 0; })) {
        return false;
    }
    if (State() != 2) {
        Keys({"ctrl+space"});
    }
    return WaitFor([] { return State() == 2; });
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

bool AllChinese(const std::string& text) {
    const QString s = QString::fromStdString(text);
    for (QChar c : s) {
        if (c.script() != QChar::Script_Han) {
            return false;
        }
    }
    return !s.isEmpty();
}

std::string Unspaced(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

}  // namespace fcitxtest
