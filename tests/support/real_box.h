// The application's real boxes answered from the keyboard: while a RealBoxKeys lives, every box
// is a real modal QMessageBox (the recorder is set aside), and keys reach it as a user's do.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <vector>

class QMessageBox;

namespace testsupport {

class RealBoxKeys {
public:
    struct Key {
        int afterMs = 0;  // after the box appeared
        Qt::Key key = Qt::Key_Return;
        bool autoRepeat = false;  // the repeat of a key held down
    };
    struct Shown {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        std::string focused;  // the button that has the focus as it opens
    };

    // The first box shown gets `keys`, each sent to the widget that has the focus in the box; a
    // later box is closed at once, and a first box still open a while after its last key, as Esc
    // closes a box.
    explicit RealBoxKeys(std::vector<Key> keys);
    ~RealBoxKeys();  // the recorder answers again
    RealBoxKeys(const RealBoxKeys&) = delete;
    RealBoxKeys& operator=(const RealBoxKeys&) = delete;

    // Every box that appeared, in order.
    const std::vector<Shown>& Boxes() const { return shown_; }
    // For each key sent: whether the first box was still open when it came.
    const std::vector<bool>& OpenAtKey() const { return openAtKey_; }
    // A box had to be closed because the keys did not close it.
    bool ClosedForTheTest() const { return closedForTheTest_; }

private:
    void Look();

    std::vector<Key> keys_;
    size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer since_;
    QMessageBox* current_ = nullptr;
    std::vector<Shown> shown_;
    std::vector<bool> openAtKey_;
    bool closedForTheTest_ = false;
};

}  // namespace testsupport
