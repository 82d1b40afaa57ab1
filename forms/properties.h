// Building the property tables of component classes (base::ClassInfo) from member functions, so
// that a class's table names each setter once and the JSON kind follows the setter's type.
//
//   AddProperties(info, {
//       {"Caption", props::Value(&TButton::SetCaption)},    // std::string -> Text
//       {"TabOrder", props::Value(&TButton::SetTabOrder)},  // int -> Number
//       {"Default", props::Value(&TButton::SetDefault)},    // bool -> Boolean
//       {"Color", props::Ident(&TButton::SetColor)},        // std::string -> Ident
//       {"Items", props::Lines(&TComboBox::Items)},         // TextList into a base::TStrings
//       {"Font", props::Object(&TButton::SetFontProperty)}, // Object
//       {"OnClick", props::Event(&TButton::OnClick)},       // Event into a std::function member
//   });
//
// A setter may throw base::EReadError (or any base::Exception) to refuse a value; the reader adds
// the component's and the property's names to the message.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/component.h"
#include "base/strings.h"

namespace forms {

// Adds `table` to `info`; names are kept lower case as ClassInfo expects.
void AddProperties(base::ClassInfo& info,
                   std::initializer_list<std::pair<const char*, base::PropertyDef>> table);

namespace props {

// `component` as a C, or EReadError when a property table was given to the wrong class.
template <class C>
C& As(base::TComponent& component) {
    C* c = dynamic_cast<C*>(&component);
    if (!c) {
        throw base::EReadError("the property does not belong to class " + component.ClassName());
    }
    return *c;
}

template <class T>
T Convert(const base::PropValue& v) {
    if constexpr (std::is_same_v<T, int>) {
        return v.AsInt();
    } else if constexpr (std::is_same_v<T, bool>) {
        return v.AsBool();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v.AsText();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return v.AsTextList();
    } else {
        static_assert(!sizeof(T*), "no property kind for this setter's parameter type");
    }
}

template <class T>
constexpr base::PropKind KindOf() {
    if constexpr (std::is_same_v<T, int>) {
        return base::PropKind::Number;
    } else if constexpr (std::is_same_v<T, bool>) {
        return base::PropKind::Boolean;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return base::PropKind::Text;
    } else {
        return base::PropKind::TextList;
    }
}

template <class C, class V>
base::PropertyDef WithKind(base::PropKind kind, void (C::*setter)(V)) {
    using T = std::remove_cvref_t<V>;
    base::PropertyDef def;
    def.kind = kind;
    def.set = [setter](base::TComponent& c, const base::PropValue& v) {
        (As<C>(c).*setter)(Convert<T>(v));
    };
    return def;
}

// A value property: int -> Number, bool -> Boolean, std::string -> Text,
// std::vector<std::string> -> TextList.
template <class C, class V>
base::PropertyDef Value(void (C::*setter)(V)) {
    return WithKind(KindOf<std::remove_cvref_t<V>>(), setter);
}

// An identifier property (clBtnFace, taCenter, csDropDown) given to a text setter.
template <class C, class V>
base::PropertyDef Ident(void (C::*setter)(V)) {
    return WithKind(base::PropKind::Ident, setter);
}

// A set of identifiers ([fsBold], [dgEditing, dgTitles]) given to a list setter.
template <class C, class V>
base::PropertyDef Set(void (C::*setter)(V)) {
    return WithKind(base::PropKind::Set, setter);
}

// A list of lines assigned to the base::TStrings that `items` returns.
template <class C>
base::PropertyDef Lines(base::TStrings& (C::*items)()) {
    base::PropertyDef def;
    def.kind = base::PropKind::TextList;
    def.set = [items](base::TComponent& c, const base::PropValue& v) {
        (As<C>(c).*items)().Assign(v.AsTextList());
    };
    return def;
}

// An object property ({"Name": ..., "Height": ...}) given whole to `setter`.
template <class C>
base::PropertyDef Object(void (C::*setter)(const base::PropValue&)) {
    base::PropertyDef def;
    def.kind = base::PropKind::Object;
    def.set = [setter](base::TComponent& c, const base::PropValue& v) { (As<C>(c).*setter)(v); };
    return def;
}

// An event: the handler, a std::function of exactly the member's type F, is stored in the member.
// A handler of another type makes std::any_cast throw, which the reader reports.
template <class C, class F>
base::PropertyDef Event(F C::*member) {
    base::PropertyDef def;
    def.kind = base::PropKind::Event;
    def.setEvent = [member](base::TComponent& c, const std::any& handler) {
        As<C>(c).*member = std::any_cast<F>(handler);
    };
    return def;
}

// A reference to another component, which must be a T.
template <class C, class T>
base::PropertyDef Reference(void (C::*setter)(T*)) {
    base::PropertyDef def;
    def.kind = base::PropKind::Reference;
    def.setRef = [setter](base::TComponent& c, base::TComponent* target) {
        T* typed = dynamic_cast<T*>(target);
        if (target && !typed) {
            throw base::EReadError("component " + target->Name() + " of class " +
                                   target->ClassName() + " does not fit the property");
        }
        (As<C>(c).*setter)(typed);
    };
    return def;
}

}  // namespace props
}  // namespace forms
