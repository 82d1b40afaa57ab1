/*
 * Passes an exception to the installed hook, or prints its message to standard error while the
 * hook is empty.
 */
#include "base/events.h"

#include <cstdio>

namespace base {

namespace {
// A function-local static is built on the first call, so a hook can be set even during static
// initialisation.
ExceptionHook& Hook() {
    static ExceptionHook hook;
    return hook;
}
}  // namespace

void ShowException(const Exception& e) {
    if (Hook()) {
        Hook()(e);
    } else {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
    }
}

void SetExceptionHook(ExceptionHook hook) {
    Hook() = std::move(hook);
}

}  // namespace base
