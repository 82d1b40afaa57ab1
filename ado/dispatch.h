// The late binding shared by the automation objects: a table of members per class, looked up by
// name regardless of case, and the rules of how each kind of member may be called:
//
//   member     Method / MethodOrGet   PropertyGet           PropertyPut
//   method     runs it                error: not a property error: not a property
//   property   reads it               reads it              writes it (error when read-only)
//
// A name the table lacks raises "Method '%s' not supported by automation object" with the name as
// the caller wrote it. The empty name is the object's default member (a collection's Item, a
// field's Value), as when an object is called with an index and no member name. Every error a
// member raises reaches the caller as base::EOleError with the component's description, less
// trailing blanks and full stops.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/component.h"
#include "base/exceptions.h"
#include "base/variant.h"

namespace ado::automation {

// One call as the member sees it.
class Call {
public:
    Call(const std::string& name, std::vector<base::Variant>& args) : name_(name), args_(args) {}
    const std::string& Name() const { return name_; }  // as the caller spelled it
    size_t Count() const { return args_.size(); }
    // Raises unless between `min` and `max` arguments were passed.
    void RequireCount(size_t min, size_t max) const {
        if (args_.size() < min || args_.size() > max) {
            ThrowArgumentCount(min, max);
        }
    }
    // True when argument `i` was passed and is not empty (an empty variant stands for a missing
    // optional argument).
    bool Has(size_t i) const { return i < args_.size() && !args_[i].IsEmpty(); }
    const base::Variant& Arg(size_t i) const { return args_.at(i); }
    // The argument as a signed 32-bit number, or `fallback` when it is missing.
    std::int32_t IntArg(size_t i, std::int32_t fallback) const;

private:
    [[noreturn]] void ThrowArgumentCount(size_t min, size_t max) const;

    const std::string& name_;
    std::vector<base::Variant>& args_;
};

enum class MemberKind { Method, Property };

template <class Self>
struct Member {
    std::string name;
    MemberKind kind;
    base::Variant (*get)(Self&, Call&);   // the method, or the property's read
    void (*put)(Self&, Call&) = nullptr;  // the property's write; null: read-only
};

// A class's members, found by name: names of one length are chained together, so a lookup
// compares the name with those of its length alone, first spelled as the table spells it (as
// programs mostly write it), then regardless of case. No two names of a table differ in case
// alone, so at most one of them matches either way.
template <class Self>
class MemberTable {
public:
    MemberTable(std::initializer_list<Member<Self>> members) : members_(members) {
        assert(members_.size() < kNone);
        first_.fill(kNone);
        next_.assign(members_.size(), kNone);
        // Chained in the table's order, each length's chain from its first member on.
        for (size_t i = members_.size(); i-- > 0;) {
            const size_t slot = Slot(members_[i].name.size());
            next_[i] = first_[slot];
            first_[slot] = static_cast<std::uint8_t>(i);
        }
    }

    // The member named `name`, or null.
    const Member<Self>* Find(const std::string& name) const {
        const size_t length = name.size();
        const std::uint8_t first = first_[Slot(length)];
        for (std::uint8_t i = first; i != kNone; i = next_[i]) {
            const std::string& candidate = members_[i].name;
            if (base::SameBytes(candidate, name)) {
                return &members_[i];
            }
        }
        for (std::uint8_t i = first; i != kNone; i = next_[i]) {
            const std::string& candidate = members_[i].name;
            if (base::SameText(candidate, name)) {
                return &members_[i];
            }
        }
        return nullptr;
    }

private:
    static constexpr std::uint8_t kNone = 0xff;
    static constexpr size_t kSlots = 32;  // a longer name shares the last length's chain
    static size_t Slot(size_t length) { return length < kSlots ? length : kSlots - 1; }

    std::vector<Member<Self>> members_;
    std::array<std::uint8_t, kSlots> first_{};  // the first member of each length, or kNone
    std::vector<std::uint8_t> next_;            // the next member of the same length, or kNone
};

// The description an automation error carries: the text less trailing blanks and full stops;
// when nothing is left, the generic failure code's text.
std::string ErrorDescription(const std::string& text);
[[noreturn]] void ThrowNotSupported(const std::string& name);
[[noreturn]] void ThrowNotAProperty(const std::string& name);
[[noreturn]] void ThrowReadOnly(const std::string& name);
[[noreturn]] void ThrowAsOleError(const base::Exception& e);

template <class Self>
base::Variant InvokeMember(Self& self, const MemberTable<Self>& members, const std::string& name,
                           base::InvokeKind kind, std::vector<base::Variant>& args) {
    const Member<Self>* member = members.Find(name);
    if (member == nullptr) {
        ThrowNotSupported(name);
    }
    const bool isPut = kind == base::InvokeKind::PropertyPut;
    if (member->kind == MemberKind::Method && (isPut || kind == base::InvokeKind::PropertyGet)) {
        ThrowNotAProperty(name);
    }
    if (isPut && member->put == nullptr) {
        ThrowReadOnly(name);
    }
    Call call(name, args);
    try {
        if (isPut) {
            member->put(self, call);
            return {};
        }
        return member->get(self, call);
    } catch (const base::Exception& e) {
        ThrowAsOleError(e);
    }
}

}  // namespace ado::automation
