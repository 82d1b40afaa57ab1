/*
 * Implements the component tree and the class registry through which stored properties reach it.
 * Registry and property-table keys are lowered before storing and lookup, while component names
 * and object members are compared with SameText, so both routes ignore ASCII case. PropValue's
 * accessors check the stored kind and throw EReadError on a mismatch. Each TComponent owns its
 * children in owned_ and mirrors them in order_; the two vectors must grow and shrink together,
 * because destruction pops both from the back.
 */
#include "base/component.h"

#include <algorithm>
#include <cmath>

namespace base {

// Only A to Z are folded; other bytes, including those of multi-byte characters, must be
// identical. "Name" equals "NAME", but an accented capital differs from its small letter.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

int PropValue::AsInt() const {
    // Comparing with the floor rejects fractions of either sign: 3.0 passes as 3, while -2.5 has
    // floor -3 and throws.
    if (kind != Kind::Number || std::floor(number) != number) {
        throw EReadError("Invalid property value: a whole number was expected");
    }
    return static_cast<int>(number);
}

const std::string& PropValue::AsText() const {
    if (kind != Kind::Text && kind != Kind::Ident) {
        throw EReadError("Invalid property value: a text was expected");
    }
    return text;
}

bool PropValue::AsBool() const {
    if (kind != Kind::Boolean) {
        throw EReadError("Invalid property value: True or False was expected");
    }
    return boolean;
}

// Every item goes through AsText, so a single number or nested list among the items makes the
// whole call throw.
std::vector<std::string> PropValue::AsTextList() const {
    if (kind != Kind::List) {
        throw EReadError("Invalid property value: a list was expected");
    }
    std::vector<std::string> out;
    for (const auto& item : list) {
        out.push_back(item.AsText());
    }
    return out;
}

// The first matching key wins if there are duplicates. The pointer refers into this value's own
// storage, so it lasts only while `object` is unchanged.
const PropValue* PropValue::Find(const std::string& key) const {
    for (const auto& [k, v] : object) {
        if (SameText(k, key)) {
            return &v;
        }
    }
    return nullptr;
}

// The search runs from the class itself up through its parents, so a property declared in a
// derived class hides one of the same name above it.
const PropertyDef* ClassInfo::FindProperty(const std::string& prop) const {
    std::string key = LowerAscii(prop);
    for (const ClassInfo* c = this; c; c = c->parent) {
        auto it = c->properties.find(key);
        if (it != c->properties.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

ClassInfo& ClassRegistry::Register(const std::string& name, const std::string& parent,
                                   std::function<std::unique_ptr<TComponent>(TComponent*)> create) {
    // Registering a name again reuses its ClassInfo, so parent pointers held by derived classes
    // stay valid and properties already added are kept.
    auto& slot = classes_[LowerAscii(name)];
    if (!slot) {
        slot = std::make_unique<ClassInfo>();
    }
    slot->name = name;
    slot->create = std::move(create);
    // A parent has to be registered before its children. An empty parent name leaves the slot's
    // parent as it was, null for a new class.
    if (!parent.empty()) {
        const ClassInfo* p = Find(parent);
        if (!p) {
            throw EReadError("Class " + parent + " not found");
        }
        slot->parent = p;
    }
    return *slot;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) const {
    auto it = classes_.find(LowerAscii(name));
    return it == classes_.end() ? nullptr : it->second.get();
}

void ClassRegistry::AddProperty(const std::string& className, const std::string& prop,
                                PropertyDef def) {
    auto it = classes_.find(LowerAscii(className));
    if (it == classes_.end()) {
        throw EReadError("Class " + className + " not found");
    }
    // Adding a property that the class already has replaces its definition.
    it->second->properties[LowerAscii(prop)] = std::move(def);
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

// The derived parts of this object are already gone here, but owned_ and order_ still exist, so
// the children can be taken down in order.
TComponent::~TComponent() {
    DestroyComponents();
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    TComponent* raw = component.get();
    raw->owner_ = this;
    owned_.push_back(std::move(component));
    order_.push_back(raw);
    return raw;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Without this check, an empty name would match the first unnamed component.
    if (name.empty()) {
        return nullptr;
    }
    for (TComponent* c : order_) {
        if (SameText(c->Name(), name)) {
            return c;
        }
    }
    return nullptr;
}

// Nesting is refused by default; a class that can sit under another component overrides this.
void TComponent::SetParentComponent(TComponent* parent) {
    (void)parent;
    throw EReadError("Component " + name_ + " cannot be nested under another component");
}

std::any TComponent::FindHandler(const std::string& name) const {
    (void)name;
    return {};
}

void TComponent::Notification(TComponent* component, Operation operation) {
    (void)component;
    (void)operation;
}

// Recurses through the whole subtree, so every component in it reports Destroying() before the
// first one is deleted.
void TComponent::BeginDestroy() {
    destroying_ = true;
    for (TComponent* c : order_) {
        c->BeginDestroy();
    }
}

void TComponent::DestroyComponents() {
    BeginDestroy();
    while (!owned_.empty()) {
        std::unique_ptr<TComponent> last = std::move(owned_.back());
        // The component leaves both vectors before the notices go out, so it gets none about
        // itself and FindComponent no longer returns it. With A, B and C owned, C goes first and A
        // and B are told, then B goes and only A is told.
        owned_.pop_back();
        order_.pop_back();
        for (TComponent* c : order_) {
            c->Notification(last.get(), Operation::Remove);
        }
        // Deletion comes after the notices, so the siblings still receive a pointer to a live
        // object and can drop their references to it.
        last.reset();
    }
}

}  // namespace base
