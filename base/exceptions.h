// The exception family of the suite. Every failure that reaches the user is one of these; the
// application object catches base::Exception at the top of every handler and shows Message().
#pragma once

#include <stdexcept>
#include <string>

namespace base {

// The root: carries the message the user sees, exactly as it will be shown (the error box adds
// the closing full stop, not the thrower).
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that does not convert (text to integer, text to number, format arguments).
class EConvertError : public Exception {
    using Exception::Exception;
};

// A variant operation that is not defined for the kinds involved ("Invalid variant type
// conversion", "Invalid variant operation").
class EVariantError : public Exception {
    using Exception::Exception;
};

// An error a data component raises about itself: the message starts with its name and ": ".
class EDatabaseError : public Exception {
    using Exception::Exception;
};

// An error reported by the database provider, with the provider's own text.
class EProviderError : public Exception {
    using Exception::Exception;
};

// An error raised by an automation object call.
class EOleError : public Exception {
    using Exception::Exception;
};

// An error raised by the window-definition reader or the class registry.
class EReadError : public Exception {
    using Exception::Exception;
};

// The silent exception: ends the current operation and shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// The messages that the class library itself raises, in one place.
namespace msg {
inline constexpr const char* kInvalidVariantConversion = "Invalid variant type conversion";
inline constexpr const char* kInvalidVariantOperation = "Invalid variant operation";
inline constexpr const char* kNotValidInteger = "'%s' is not a valid integer value";
inline constexpr const char* kNotValidFloat = "'%s' is not a valid floating point value";
}  // namespace msg

}  // namespace base
