// Input helpers of the tests; see input.h.
#include "tests/support/input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "forms/form.h"

namespace testsupport {

namespace {

// The key code a keyboard would send with `ch`: printable ASCII keys have their upper-case code,
// other characters come from an input method and carry no key code.
int KeyFor(const QString& ch) {
    if (ch.size() != 1) {
        return 0;
    }
    char16_t c = ch.at(0).unicode();
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 'A';
    }
    if (c >= 0x20 && c < 0x7F) {
        return c;
    }
    return 0;
}

}  // namespace

void TypeText(QWidget* widget, const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString ch = text.mid(i, length);
        i += length;
        int key = KeyFor(ch);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
        QApplication::sendEvent(widget, &release);
    }
}

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(widget, key, modifiers);
}

void ClickAt(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

bool ShowActive(forms::TForm& form) {
    form.Show();
    return QTest::qWaitForWindowActive(form.Widget(), 5000);
}

}  // namespace testsupport
