// The late binding shared by the automation objects; the rules are in ado/dispatch.h.
#include "ado/dispatch.h"

namespace ado::automation {

namespace {

std::string ArgumentsText(size_t count) {
    if (count == 0) {
        return "no arguments";
    }
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

}  // namespace

void Call::RequireCount(size_t min, size_t max) const {
    if (args_.size() >= min && args_.size() <= max) {
        return;
    }
    std::string expected =
        min == max ? ArgumentsText(min) : std::to_string(min) + " to " + ArgumentsText(max);
    throw base::EOleError("'" + name_ + "' takes " + expected + ", " +
                          std::to_string(args_.size()) + " given");
}

std::int32_t Call::IntArg(size_t i, std::int32_t fallback) const {
    return Has(i) ? args_[i].AsInteger() : fallback;
}

std::string ErrorDescription(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '.' || text[end - 1] == '\t' ||
                       text[end - 1] == '\r' || text[end - 1] == '\n')) {
        --end;
    }
    if (end == 0) {
        return "OLE error 80004005";  // the unspecified failure, as the fallback names it
    }
    return text.substr(0, end);
}

void ThrowNotSupported(const std::string& name) {
    throw base::EOleError("Method '" + name + "' not supported by automation object");
}

void ThrowNotAProperty(const std::string& name) {
    throw base::EOleError("'" + name + "' is a method: it cannot be read or written as a property");
}

void ThrowReadOnly(const std::string& name) {
    throw base::EOleError("The property '" + name + "' is read-only");
}

void ThrowAsOleError(const base::Exception& e) {
    throw base::EOleError(ErrorDescription(e.Message()));
}

}  // namespace ado::automation
