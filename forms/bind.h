// Binding a window class's handlers by name, for the reader's third pass.
//
// A window class lists its handlers in one table in its FindHandler:
//
//   std::any TForm1::FindHandler(const std::string& name) const {
//       return forms::LookupHandler(name, {
//           {"Button1Click", forms::Bind(this, &TForm1::Button1Click)},
//           {"ADOTable1FilterRecord", forms::Bind(this, &TForm1::ADOTable1FilterRecord)},
//       });
//   }
//
// Bind wraps a member function into the std::function of exactly its own signature, inside a
// std::any: void Button1Click(base::TComponent*) gives a base::TNotifyEvent, and
// void ADOTable1FilterRecord(db::TDataSet&, bool&) gives std::function<void(db::TDataSet&, bool&)>.
// An event's setter any_casts to its own type, so a handler of another signature is refused with
// a clear error when the window is read.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace forms {

// The std::function of `handler`'s own signature, calling it on `self`, inside a std::any.
// `self` must outlive every use of the result (a window and the events of its own components).
template <class C, class R, class... Args>
std::any Bind(const C* self, R (C::*handler)(Args...)) {
    C* target = const_cast<C*>(self);  // FindHandler is const; the handlers change the window
    return std::function<R(Args...)>([target, handler](Args... args) -> R {
        return (target->*handler)(std::forward<Args>(args)...);
    });
}

// One row of a handler table.
struct Handler {
    const char* name;
    std::any handler;
};

// The handler named `name` in `table` (names match regardless of case), or an empty std::any when
// there is none: the reader then reports the handler as not found.
std::any LookupHandler(const std::string& name, std::initializer_list<Handler> table);

}  // namespace forms
