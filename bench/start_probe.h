// The end of a start: the first paint of a window. A program started by start_bench installs this
// probe right after its QApplication exists; when the first paint event has been handled and the
// window flushed (the next turn of the event loop), it writes "painted" to its standard output
// and ends at once, so that the time to the line is the time to the first painted window.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace bench {

class FirstPaintProbe : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

inline void InstallFirstPaintProbe() {
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe());
}

}  // namespace bench
