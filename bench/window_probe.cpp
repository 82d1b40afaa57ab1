// A probe preloaded into a program that desktop_bench starts as a user does (LD_PRELOAD): it
// changes nothing the program does, and tells the benchmark, on the descriptor named by
// $DBSUITE_PROBE_FD, one line an observation, each with the monotonic clock in nanoseconds:
//   paint T            a paint has been handled and the window flushed (the next turn of the
//                      event loop after one or more paint events)
//   window X Y         the first painted window's client area, in screen coordinates, when it
//                      is first painted and whenever it moves
//   block T D          the event loop could not take an event for D nanoseconds from T: a
//                      watcher thread posts an event every 2 ms and waits for its delivery
// A preloaded library runs its startup routine when the program makes its QApplication, so the
// program needs no hook of its own.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int ProbeFd() {
    static const int fd = [] {
        const char* text = std::getenv("DBSUITE_PROBE_FD");
        return text != nullptr ? std::atoi(text) : -1;
    }();
    return fd;
}

// One line in one write, so that the two threads' lines never mix (a pipe keeps writes of less
// than PIPE_BUF whole).
void Say(const char* format, ...) {
    char line[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0 && ProbeFd() >= 0) {
        [[maybe_unused]] const ssize_t written = write(ProbeFd(), line, static_cast<size_t>(n));
    }
}

std::atomic<std::int64_t> answered{0};
int pingType = 0;

class PingReceiver : public QObject {
protected:
    bool event(QEvent* e) override {
        if (e->type() == pingType) {
            answered.store(Now());
            answered.notify_one();
            return true;
        }
        return QObject::event(e);
    }
};

void Watch(PingReceiver* receiver) {
    for (;;) {
        answered.store(0);
        const std::int64_t sent = Now();
        QCoreApplication::postEvent(receiver, new QEvent(static_cast<QEvent::Type>(pingType)));
        answered.wait(0);
        const std::int64_t waited = answered.load() - sent;
        if (waited > 2000000) {
            Say("block %lld %lld\n", static_cast<long long>(sent), static_cast<long long>(waited));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class PaintProbe : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!quiet_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
            // A blinking caret would paint twice a second while nothing happens.
            QGuiApplication::styleHints()->setCursorFlashTime(0);
            quiet_ = true;
        }
        if (event->type() == QEvent::Paint && !pending_) {
            pending_ = true;
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && !main_) {
                main_ = widget->window();
            }
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                Say("paint %lld\n", static_cast<long long>(Now()));
                Place();
            });
        }
        if (event->type() == QEvent::Move && watched == main_) {
            Place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window manager places the window after its first paint: its place is told again
    // whenever it moves.
    void Place() {
        if (!main_) {
            return;
        }
        const QPoint origin = main_->mapToGlobal(QPoint(0, 0));
        if (origin != placed_) {
            placed_ = origin;
            Say("window %d %d\n", origin.x(), origin.y());
        }
    }

    bool pending_ = false;
    bool quiet_ = false;
    QPointer<QWidget> main_;
    QPoint placed_{-1, -1};
};

void StartProbe() {
    if (ProbeFd() < 0) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new PaintProbe());
    pingType = QEvent::registerEventType();
    auto* receiver = new PingReceiver();
    std::thread(Watch, receiver).detach();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
