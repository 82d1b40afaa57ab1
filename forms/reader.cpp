// The window-definition reader; the format and the passes are described in reader.h.
#include "forms/reader.h"

#include <QFile>
#include <any>
#include <typeinfo>
#include <vector>

#include "base/exceptions.h"
#include "forms/json.h"

namespace forms {

namespace {

using base::EReadError;
using base::PropKind;
using base::PropValue;
using json::Value;

// One component of the definition (or the root), with what pass 1 made of it.
struct Entry {
    // Not owned here: the root itself, or a component that was moved into the root by
    // InsertComponent.
    base::TComponent* component = nullptr;
    const base::ClassInfo* info = nullptr;
    // Points into the parsed document, which therefore has to outlive the Reader.
    const Value* properties = nullptr;  // null when the definition gives none
};

// Each error is built here, with the place first: "Error reading Edit1.Width: the property cannot
// be set". Because it never returns, callers need no return value after it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw EReadError("Error reading " + where + ": " + what);
}

// Only ASCII letters, digits and "_" pass, with no digit in front: "Edit1" and "_x" pass, "1Edit",
// "a.b" and the empty text do not.
bool IsIdentifier(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

// A member of an Object property, mapped by its JSON type.
PropValue GenericValue(const Value& v, const std::string& where) {
    PropValue out;
    switch (v.type) {
        case Value::Type::Null:
            Fail(where, "null is no value; leave the member out instead");
        case Value::Type::Boolean:
            out.kind = PropValue::Kind::Boolean;
            out.boolean = v.boolean;
            break;
        case Value::Type::Number:
            out.kind = PropValue::Kind::Number;
            out.number = v.number;
            break;
        case Value::Type::String:
            out.kind = PropValue::Kind::Text;
            // Members of an object have no declared kind, so a string becomes Text here and never
            // Ident; the setter that gets the object has to interpret it.
            out.text = v.string;
            break;
        case Value::Type::Array:
            out.kind = PropValue::Kind::List;
            for (const Value& item : v.array) {
                out.list.push_back(GenericValue(item, where));
            }
            break;
        case Value::Type::Object:
            out.kind = PropValue::Kind::Object;
            // The place grows with each level, so an error inside a nested object names its full
            // path, such as "Label1.Font.Height". Items of an array keep the place of the array
            // itself.
            for (const auto& [key, member] : v.object) {
                out.object.emplace_back(key, GenericValue(member, where + "." + key));
            }
            break;
    }
    return out;
}

[[noreturn]] void WrongKind(const std::string& where, const char* expected, const Value& v) {
    Fail(where, std::string(expected) + " expected, found " + v.TypeName());
}

// Only the JSON type is checked. `kind` is just recorded, so an Ident with an unknown spelling
// gets through and is left for the setter to refuse.
PropValue TextValue(const Value& v, PropValue::Kind kind, const std::string& where,
                    const char* expected) {
    if (v.type != Value::Type::String) {
        WrongKind(where, expected, v);
    }
    PropValue out;
    out.kind = kind;
    out.text = v.string;
    return out;
}

// A value property's JSON, checked against the kind its class declares.
PropValue ValueOfKind(const Value& v, PropKind kind, const std::string& where) {
    PropValue out;
    switch (kind) {
        case PropKind::Number:
            if (v.type != Value::Type::Number) {
                WrongKind(where, "a number", v);
            }
            out.kind = PropValue::Kind::Number;
            out.number = v.number;
            return out;
        case PropKind::Boolean:
            if (v.type != Value::Type::Boolean) {
                WrongKind(where, "true or false", v);
            }
            out.kind = PropValue::Kind::Boolean;
            out.boolean = v.boolean;
            return out;
        case PropKind::Text:
            return TextValue(v, PropValue::Kind::Text, where, "a text");
        case PropKind::Ident:
            return TextValue(v, PropValue::Kind::Ident, where, "an identifier in a text");
        case PropKind::TextList:
        // Both kinds arrive as a List and differ in the kind given to their items. One wrong item
        // refuses the whole list, and the error names the property without the item's position.
        case PropKind::Set: {
            bool isSet = kind == PropKind::Set;
            const char* expected = isSet ? "a list of identifiers" : "a list of texts";
            if (v.type != Value::Type::Array) {
                WrongKind(where, expected, v);
            }
            out.kind = PropValue::Kind::List;
            for (const Value& item : v.array) {
                out.list.push_back(TextValue(
                    item, isSet ? PropValue::Kind::Ident : PropValue::Kind::Text, where, expected));
            }
            return out;
        }
        case PropKind::Object:
            if (v.type != Value::Type::Object) {
                WrongKind(where, "an object", v);
            }
            return GenericValue(v, where);
        case PropKind::ObjectList:
            if (v.type != Value::Type::Array) {
                WrongKind(where, "a list of objects", v);
            }
            out.kind = PropValue::Kind::List;
            for (const Value& item : v.array) {
                if (item.type != Value::Type::Object) {
                    WrongKind(where, "a list of objects", item);
                }
                out.list.push_back(GenericValue(item, where));
            }
            return out;
        // Links need the other components or the root's handlers, so SetLinks deals with them and
        // SetValues skips them before it gets here.
        case PropKind::Reference:
        case PropKind::Event:
            break;
    }
    Fail(where, "not a value property");
}

// Keys are compared exactly, so "Name" does not pass for "name". A misspelt member stops the
// reading instead of being silently ignored.
void CheckMembers(const Value& object, std::initializer_list<const char*> allowed,
                  const std::string& where) {
    for (const auto& [key, value] : object.object) {
        bool known = false;
        for (const char* a : allowed) {
            known = known || key == a;
        }
        if (!known) {
            Fail(where, "unknown member \"" + key + "\"");
        }
    }
}

// The result refers to the string inside the document and is valid as long as that is. An empty
// text is accepted here; for names, IsIdentifier refuses it afterwards.
const std::string& RequiredText(const Value& object, const char* key, const std::string& where) {
    const Value* v = object.Find(key);
    if (!v) {
        Fail(where, std::string("\"") + key + "\" missing");
    }
    if (v->type != Value::Type::String) {
        WrongKind(where + "." + key, "a text", *v);
    }
    return v->string;
}

// Builds one window in passes over `entries_`: create all components, set plain values, connect
// references and events, then report Loaded. The list is filled once and not cleared, so each
// Reader serves a single Read.
class Reader {
public:
    explicit Reader(base::TComponent& root) : root_(root) {}

    void Read(const Value& doc, const std::function<void()>& created) {
        if (doc.type != Value::Type::Object) {
            WrongKind("the window definition", "an object", doc);
        }
        CheckMembers(doc, {"class", "name", "properties", "components"}, "the window definition");
        ReadRoot(doc);
        // Comes after the root's own checks, so a definition for the wrong class fails before the
        // root is changed, and before the first child is created. Create marks each child in the
        // same way.
        root_.SetLoading(true);
        if (const Value* list = doc.Find("components")) {
            CreateAll(*list, nullptr);
        }
        // Runs when all components exist but no property is set yet, so whatever the callback
        // prepares is in place before the setters run and before FindHandler is asked. An empty
        // function is skipped.
        if (created) {
            created();
        }
        // All values go in before the first link, so a setter that receives another component
        // finds that component's plain properties already set, wherever it stands in the
        // definition.
        for (Entry& e : entries_) {
            SetValues(e);
        }
        for (Entry& e : entries_) {
            SetLinks(e);
        }
        // Starts at 1 to leave out the root, whose Loaded comes last, when all its components have
        // had theirs. Among the components a parent comes before its children.
        for (size_t i = 1; i < entries_.size(); ++i) {
            entries_[i].component->Loaded();
        }
        root_.Loaded();
    }

private:
    // The root already exists, so its class is compared rather than created. The name is read
    // first because the later messages use it as their place.
    void ReadRoot(const Value& doc) {
        const std::string& name = RequiredText(doc, "name", "the window definition");
        if (!IsIdentifier(name)) {
            Fail("the window definition", "\"" + name + "\" is no valid name");
        }
        const std::string& cls = RequiredText(doc, "class", name);
        if (!base::SameText(cls, root_.ClassName())) {
            Fail(name,
                 "the definition is of class " + cls + ", the window is a " + root_.ClassName());
        }
        const base::ClassInfo* info = base::ClassRegistry::Instance().Find(root_.ClassName());
        if (!info) {
            Fail(name, "class " + root_.ClassName() + " is not registered");
        }
        // Has to happen before CreateAll, since Create compares each new name with the root's.
        root_.SetName(name);
        entries_.push_back({&root_, info, Properties(doc, name)});
    }

    // Returns null when the member is absent, which both setting passes take as nothing to do.
    const Value* Properties(const Value& object, const std::string& where) {
        const Value* props = object.Find("properties");
        if (props && props->type != Value::Type::Object) {
            WrongKind(where + ".properties", "an object", *props);
        }
        return props;
    }

    // `parent` is null for the top level. An item is located by position, such as
    // "Panel1.components[2]", until its name is known.
    void CreateAll(const Value& list, base::TComponent* parent) {
        std::string listWhere = parent ? parent->Name() + ".components" : "components";
        if (list.type != Value::Type::Array) {
            WrongKind(listWhere, "a list of components", list);
        }
        for (size_t i = 0; i < list.array.size(); ++i) {
            const Value& item = list.array[i];
            std::string itemWhere = listWhere + "[" + std::to_string(i) + "]";
            if (item.type != Value::Type::Object) {
                WrongKind(itemWhere, "an object", item);
            }
            Create(item, parent, itemWhere);
        }
    }

    // Works depth first: a component is entered before its children, and these before its next
    // sibling. A holding B, followed by C, gives the entries root, A, B, C.
    void Create(const Value& item, base::TComponent* parent, const std::string& itemWhere) {
        CheckMembers(item, {"name", "class", "properties", "components"}, itemWhere);
        const std::string& name = RequiredText(item, "name", itemWhere);
        if (!IsIdentifier(name)) {
            Fail(itemWhere, "\"" + name + "\" is no valid component name");
        }
        // The search goes through the root, not the parent, so a name must be unique in the whole
        // window, even between different panels. The root's own name is tested separately.
        if (root_.FindComponent(name) || base::SameText(name, root_.Name())) {
            Fail(name, "a component named " + name + " already exists");
        }
        const std::string& cls = RequiredText(item, "class", name);
        const base::ClassInfo* info = base::ClassRegistry::Instance().Find(cls);
        if (!info) {
            Fail(name, "class " + cls + " not found");
        }
        if (!info->create) {
            Fail(name, "class " + cls + " cannot be created (it is abstract)");
        }

        std::unique_ptr<base::TComponent> made;
        try {
            // The root is passed to the factory for nested components too; nesting is expressed
            // only by SetParentComponent below.
            made = info->create(&root_);
        } catch (const base::Exception& e) {
            Fail(name, e.Message());
        }
        if (!made) {
            Fail(name, "class " + cls + " made no component");
        }
        // Name and loading mark are set while `made` still owns the component, so it is inserted
        // with both in place. After the move `made` is empty and only the returned pointer may be
        // used.
        made->SetName(name);
        made->SetLoading(true);
        base::TComponent* component = root_.InsertComponent(std::move(made));
        entries_.push_back({component, info, Properties(item, name)});
        if (parent) {
            // Comes before the children are created, so a child is attached to a parent that
            // already has its own place. Top-level components get no such call.
            try {
                component->SetParentComponent(parent);
            } catch (const base::Exception& e) {
                Fail(name, e.Message());
            }
        }
        if (const Value* children = item.Find("components")) {
            CreateAll(*children, component);
        }
    }

    // Both passes look properties up here, but an unknown name already fails in the first, before
    // any link is made.
    const base::PropertyDef& Property(const Entry& e, const std::string& prop,
                                      const std::string& where) {
        const base::PropertyDef* def = e.info->FindProperty(prop);
        if (!def) {
            Fail(where, "property " + prop + " does not exist in class " + e.info->name);
        }
        return *def;
    }

    static bool IsLink(PropKind kind) {
        return kind == PropKind::Reference || kind == PropKind::Event;
    }

    void SetValues(Entry& e) {
        if (!e.properties) {
            return;
        }
        for (const auto& [prop, value] : e.properties->object) {
            std::string where = e.component->Name() + "." + prop;
            const base::PropertyDef& def = Property(e, prop, where);
            // SetLinks makes the opposite choice, so each property is applied in exactly one of
            // the two passes.
            if (IsLink(def.kind)) {
                continue;
            }
            PropValue v = ValueOfKind(value, def.kind, where);
            if (!def.set) {
                Fail(where, "the property cannot be set");
            }
            Apply(where, [&] { def.set(*e.component, v); });
        }
    }

    // By now each component exists, so a reference may name one that is defined further down, or
    // the component itself.
    void SetLinks(Entry& e) {
        if (!e.properties) {
            return;
        }
        for (const auto& [prop, value] : e.properties->object) {
            std::string where = e.component->Name() + "." + prop;
            const base::PropertyDef& def = Property(e, prop, where);
            if (def.kind == PropKind::Reference) {
                SetReference(e, def, value, where);
            } else if (def.kind == PropKind::Event) {
                SetEvent(e, def, value, where);
            }
        }
    }

    void SetReference(Entry& e, const base::PropertyDef& def, const Value& value,
                      const std::string& where) {
        if (value.type != Value::Type::String) {
            WrongKind(where, "a component name", value);
        }
        base::TComponent* target = root_.FindComponent(value.string);
        // The root is no result of its own search, so its name is tried second; this lets a
        // component refer to the window.
        if (!target && base::SameText(value.string, root_.Name())) {
            target = &root_;
        }
        // An unknown name is an error, so setRef is never called from here with a null target.
        if (!target) {
            Fail(where, "component " + value.string + " not found");
        }
        if (!def.setRef) {
            Fail(where, "the property cannot be set");
        }
        Apply(where, [&] { def.setRef(*e.component, target); });
    }

    void SetEvent(Entry& e, const base::PropertyDef& def, const Value& value,
                  const std::string& where) {
        if (value.type != Value::Type::String) {
            WrongKind(where, "a handler name", value);
        }
        // Handlers are looked up on the root alone, also for nested components; an empty std::any
        // means that there is none of that name.
        std::any handler = root_.FindHandler(value.string);
        if (!handler.has_value()) {
            Fail(where, "handler " + value.string + " not found in " + root_.ClassName());
        }
        if (!def.setEvent) {
            Fail(where, "the property cannot be set");
        }
        // Does not use Apply, because a failed cast here means a wrong handler signature and gets
        // its own message. std::any_cast needs the exact type, so a std::function with other
        // parameters is refused even if it could be converted.
        try {
            def.setEvent(*e.component, handler);
        } catch (const std::bad_any_cast&) {
            Fail(where, "handler " + value.string + " does not fit the event (its parameters " +
                            "differ from the event's)");
        } catch (const base::Exception& ex) {
            Fail(where, ex.Message());
        }
    }

    // Adds the component and property to what a setter throws. Exceptions of other types pass
    // through unchanged.
    template <class F>
    static void Apply(const std::string& where, F&& set) {
        try {
            set();
        } catch (const base::Exception& ex) {
            Fail(where, ex.Message());
        } catch (const std::bad_any_cast&) {
            Fail(where, "the value does not fit the property");
        }
    }

    base::TComponent& root_;
    std::vector<Entry> entries_;  // [0] is the root, then every component in definition order
};

}  // namespace

void LoadDefinition(base::TComponent& root, const std::string& json,
                    const std::function<void()>& created) {
    // Parsing comes first, so a syntax error leaves the root untouched. `doc` has to stay alive
    // through Read, as the entries point into it.
    Value doc = json::Parse(json);
    Reader(root).Read(doc, created);
}

void LoadDefinitionResource(base::TComponent& root, const std::string& path,
                            const std::function<void()>& created) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw EReadError("Window definition " + path + " not found");
    }
    QByteArray bytes = file.readAll();
    // The length is passed along, so the text is not cut off at a zero byte.
    std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    Value doc;
    // Only syntax errors get the path in front; errors from Read name the component instead.
    try {
        doc = json::Parse(text);
    } catch (const EReadError& e) {
        throw EReadError(path + ": " + e.Message());
    }
    Reader(root).Read(doc, created);
}

}  // namespace forms
