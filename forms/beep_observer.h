// The beep of the data-aware controls (a character an edit box refuses), through one place that a
// test can watch: ControlBeep() tells the observer, when one is installed, and then beeps through
// the application object. It stands apart until the application object has a beep hook of its own
// beside its box hook; then the controls call that and this file goes.
#pragma once

#include <functional>

namespace forms {

// Beeps (TApplication::Beep) after telling the observer.
void ControlBeep();
// Installs `observer` for every later ControlBeep; an empty one removes it.
void SetBeepObserver(std::function<void()> observer);

}  // namespace forms
