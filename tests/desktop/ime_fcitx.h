// Driving a real input method (fcitx5 and its pinyin engine, reached through Qt's fcitx input
// context) with real key presses: xdotool's keys go to the X server, from there to the focused
// window, where the input context hands them to fcitx5 over D-Bus and fcitx5 answers with the
// composition and the committed text. The tests run under ime_fcitx.sh, which starts the X
// server, the D-Bus session and fcitx5 for them.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace fcitxtest {

// Everything the input method sends to the application's focus object: the texts committed, in
// order, and the composition last shown. Copies a control hands on to a widget inside it are
// not counted again.
class Log : public QObject {
public:
    Log();
    ~Log() override;
    std::string Committed() const { return committed_.toStdString(); }
    std::string Composition() const { return composition_.toStdString(); }
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString committed_;
    QString composition_;
};

// Presses and releases each key (X key names: "space", "Return", "F2", "ctrl+space").
void Keys(const std::vector<std::string>& keys);
// Types `letters` (ASCII) key by key.
void Type(const std::string& letters);
// A left click at `pos` in `widget`'s coordinates, through the X server.
void Click(QWidget* widget, QPoint pos);
// fcitx5's state for the focused window: 0 no input context has the focus, 1 the input method
// is off, 2 it is on.
int State();
// Switches the input method on for the focused window with Ctrl+Space, as a user does; false
// when fcitx5 does not report it on.
bool SwitchOn();
// Runs the event loop until `done` holds, at most `ms` milliseconds; whether it held.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);
// Whether `text` is not empty and holds Chinese characters only.
bool AllChinese(const std::string& text);
// `text` without its spaces (fcitx5 shows the syllables of a composition apart).
std::string Unspaced(const std::string& text);

}  // namespace fcitxtest
