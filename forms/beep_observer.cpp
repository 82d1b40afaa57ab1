// The controls' beep; see beep_observer.h.
#include "forms/beep_observer.h"

#include <utility>

#include "forms/application.h"

namespace forms {

namespace {
// Keeps one observer for the whole process, empty until one is set, and calls it before each beep
// of a control.
std::function<void()>& Observer() {
    static std::function<void()> observer;
    return observer;
}
}  // namespace

void ControlBeep() {
    if (Observer()) {
        Observer()();
    }
    Application().Beep();
}

void SetBeepObserver(std::function<void()> observer) {
    Observer() = std::move(observer);
}

}  // namespace forms
