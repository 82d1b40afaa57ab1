// Event types shared by every layer, and the hook by which a layer without a window shows an
// error in the application's error box (a data set catching an error in its filter test).
#pragma once

#include <functional>

#include "base/exceptions.h"

namespace base {

class TComponent;

// The plain event: the component that raised it.
using TNotifyEvent = std::function<void(TComponent* sender)>;

// Shows `e` in the application's error box (title, icon, closing full stop as the application
// object does) and returns when the user has answered. The application object installs it;
// until then the message goes to standard error.
void ShowException(const Exception& e);
using ExceptionHook = std::function<void(const Exception&)>;
void SetExceptionHook(ExceptionHook hook);

}  // namespace base
