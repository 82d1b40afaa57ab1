// Driving real widgets as a user does, on Qt's offscreen platform.
#pragma once

#include <QPoint>
#include <QWidget>
#include <string>

namespace forms {
class TForm;
}

namespace testsupport {

// Types `utf8` into `widget` one character at a time: a key press and release each, carrying the
// character as its text, so that Chinese characters are typed too (QTest::keyClicks cannot).
void TypeText(QWidget* widget, const std::string& utf8);
// Presses and releases `key` with `modifiers` on `widget`.
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click (press and release) at `pos`, in `widget`'s coordinates.
void ClickAt(QWidget* widget, QPoint pos);
// Shows `form` and waits until its window is active, so that focus and keys work; false when it
// did not become active within five seconds.
bool ShowActive(forms::TForm& form);

}  // namespace testsupport
