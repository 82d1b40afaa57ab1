// TComponent and the loading protocol.
//
// A component has a name and an owner; the owner holds its components for its whole life and
// destroys them, last created first, when it is destroyed itself. A window definition is loaded
// in four passes, in this order (the reader in forms/ drives them):
//   1. create every component, in definition order, with the owner's loading flag set;
//   2. set the stored value properties of each, as they come;
//   3. resolve references (by component name) and bind events (by handler name);
//   4. call Loaded() on each component in definition order: components stored active open here.
// Each component class declares its properties in one table (ClassInfo), so that the reader can
// tell a name, a reference or an event apart and refuse an unknown one.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"

namespace base {

struct PropMember;

// A stored property value, as the window definition gives it.
struct PropValue {
    enum class Kind { Number, Boolean, Text, Ident, List, Object };
    Kind kind = Kind::Text;
    double number = 0;
    bool boolean = false;
    std::string text;                // Text and Ident
    std::vector<PropValue> list;     // List (also sets of idents)
    std::vector<PropMember> object;  // Object, keys in order

    int AsInt() const;                  // a Number that is whole, else EReadError
    const std::string& AsText() const;  // Text or Ident
    bool AsBool() const;
    std::vector<std::string> AsTextList() const;          // a List of texts or idents
    const PropValue* Find(const std::string& key) const;  // an Object's member, case-insensitive
};

// One member of an Object value. (A struct, not std::pair: a pair cannot hold the type that is
// still being declared.)
struct PropMember {
    PropMember(std::string k, PropValue v) : key(std::move(k)), value(std::move(v)) {}
    std::string key;
    PropValue value;
};

class TComponent;

// How the reader must treat a property.
enum class PropKind {
    Number,
    Boolean,
    Text,
    Ident,
    TextList,
    Set,
    Object,
    ObjectList,
    Reference,
    Event
};

struct PropertyDef {
    PropKind kind = PropKind::Text;
    std::function<void(TComponent&, const PropValue&)> set;  // value kinds
    std::function<void(TComponent&, TComponent*)> setRef;    // Reference
    std::function<void(TComponent&, const std::any&)>
        setEvent;  // Event: the handler (std::function)
};

// A component class as the reader sees it: its name, its parent class, how to make one, and its
// property table. Names are matched regardless of case, as the definitions are.
struct ClassInfo {
    std::string name;
    const ClassInfo* parent = nullptr;
    std::function<std::unique_ptr<TComponent>(TComponent* owner)> create;  // null: abstract
    std::map<std::string, PropertyDef> properties;                         // keys lower case

    const PropertyDef* FindProperty(const std::string& name) const;  // searches the parents too
};

// The registry of component classes by name.
class ClassRegistry {
public:
    static ClassRegistry& Instance();
    ClassInfo& Register(const std::string& name, const std::string& parent,
                        std::function<std::unique_ptr<TComponent>(TComponent*)> create);
    const ClassInfo* Find(const std::string& name) const;
    // Adds one property to a registered class.
    void AddProperty(const std::string& className, const std::string& prop, PropertyDef def);

private:
    std::map<std::string, std::unique_ptr<ClassInfo>> classes_;  // keys lower case
};

enum class Operation { Insert, Remove };

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TComponent* Owner() const { return owner_; }
    // The class name used by the registry, e.g. "TADOTable".
    virtual std::string ClassName() const { return "TComponent"; }

    // Takes ownership of `component`, which must have this as its owner; returns it.
    TComponent* InsertComponent(std::unique_ptr<TComponent> component);
    // The owned component with this name (regardless of case), or null.
    TComponent* FindComponent(const std::string& name) const;
    const std::vector<TComponent*>& Components() const { return order_; }

    bool Loading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }
    bool Destroying() const { return destroying_; }
    // Pass 4 of loading: the component may now act on its stored properties.
    virtual void Loaded() { loading_ = false; }
    // A component nested under another in the definition (a field under its data set).
    virtual void SetParentComponent(TComponent* parent);

    // Event handlers by name; the window class overrides it with its handler table.
    virtual std::any FindHandler(const std::string& name) const;

    // Told when a component owned by the same owner is removed, so that references to it are
    // dropped before it goes.
    virtual void Notification(TComponent* component, Operation operation);
    // Begins destruction: sets the destroying flag on this and every owned component.
    void BeginDestroy();
    // Destroys the owned components, last created first.
    void DestroyComponents();

private:
    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> owned_;
    std::vector<TComponent*> order_;  // owned_ in creation order, for lookups
    bool loading_ = false;
    bool destroying_ = false;
};

// Case-insensitive comparison of ASCII letters, as every name lookup of the system uses.
bool SameText(const std::string& a, const std::string& b);
std::string LowerAscii(std::string s);

}  // namespace base
