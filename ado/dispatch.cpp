// The late binding shared by the automation objects; the rules are in ado/dispatch.h.
#include "ado/dispatch.h"

#include "ado/errors.h"

namespace ado::automation {

// Holds the parts of late binding that do not depend on the object's class: optional integer
// arguments, the throwing helpers and the trimming of error texts. A base::Exception raised inside
// a member ends in ThrowAsOleError, which throws its trimmed message anew as EOleError.
void Call::ThrowArgumentCount(size_t min, size_t max) const {
    throw base::EOleError(msg::ArgumentCount(name_, min, max, args_.size()));
}

std::int32_t Call::IntArg(size_t i, std::int32_t fallback) const {
    return Has(i) ? args_[i].AsInteger() : fallback;
}

std::string ErrorDescription(const std::string& text) {
    size_t end = text.size();
    // Cuts from the end alone, in any mix: "Bad value 1.5. ." becomes "Bad value 1.5", its inner
    // stop kept.
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '.' || text[end - 1] == '\t' ||
                       text[end - 1] == '\r' || text[end - 1] == '\n')) {
        --end;
    }
    if (end == 0) {
        return msg::kUnspecified;
    }
    return text.substr(0, end);
}

void ThrowNotSupported(const std::string& name) {
    throw base::EOleError(msg::NotSupported(name));
}

void ThrowNotAProperty(const std::string& name) {
    throw base::EOleError(msg::NotAProperty(name));
}

void ThrowReadOnly(const std::string& name) {
    throw base::EOleError(msg::ReadOnlyProperty(name));
}

void ThrowAsOleError(const base::Exception& e) {
    throw base::EOleError(ErrorDescription(e.Message()));
}

}  // namespace ado::automation
