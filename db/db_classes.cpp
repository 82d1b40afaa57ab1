// The property tables of the data components, as the window definitions store them.
#include <algorithm>

#include "base/component.h"
#include "db/ado_components.h"

namespace db {

namespace {

using base::PropertyDef;
using base::PropKind;
using base::PropValue;
using base::TComponent;

// Builds the definition of a value property from a function written against class C. The component
// is cast by reference, so one that is not a C ends in std::bad_cast before `apply` runs. `kind`
// is only recorded here; picking the accessor that fits it (AsBool, AsInt, AsText) is up to
// `apply`, so the two have to be kept in step at each use.
template <class C, class F>
PropertyDef Prop(PropKind kind, F apply) {
    PropertyDef d;
    d.kind = kind;
    d.set = [apply](TComponent& c, const PropValue& v) { apply(dynamic_cast<C&>(c), v); };
    return d;
}

// Builds a property that points at another component. C is the class that has the property and R
// the class the target must have or derive from; both are named by the caller, while F is deduced
// from the setter.
template <class C, class R, class F>
PropertyDef Ref(F apply) {
    PropertyDef d;
    d.kind = PropKind::Reference;
    d.setRef = [apply](TComponent& c, TComponent* target) {
        R* r = dynamic_cast<R*>(target);
        // A failed pointer cast and a null target both leave `r` null, so `target` is tested as
        // well. Null passes on to the setter as a null reference; a component of another class
        // raises with both names in the message. A TADOConnection given as a MasterSource ends
        // here, for example.
        if (target && !r) {
            throw base::EReadError("Component " + target->Name() + " is of the wrong kind for " +
                                   c.Name());
        }
        apply(dynamic_cast<C&>(c), r);
    };
    return d;
}

// Builds an event property that stores a handler in the member `member` of C. Fn has to be spelled
// out by the caller because it cannot be deduced from the arguments, and it must be the exact type
// of that member.
template <class C, class Fn, class Member>
PropertyDef Event(Member member) {
    PropertyDef d;
    d.kind = PropKind::Event;
    d.setEvent = [member](TComponent& c, const std::any& handler) {
        // The pointer form of any_cast gives null on a mismatch instead of throwing, which leaves
        // room for an error that names the component. It matches the exact type only: a bare
        // lambda put into the std::any does not count as a std::function and is refused, as is an
        // empty std::any.
        const Fn* fn = std::any_cast<Fn>(&handler);
        if (!fn) {
            throw base::EReadError("The handler does not fit the event of " + c.Name());
        }
        // The handler is copied out of the std::any and replaces the one the component had;
        // handlers do not add up.
        dynamic_cast<C&>(c).*member = *fn;
    };
    return d;
}

// Makes a property that is accepted and has no effect. The value is not looked at, so nothing
// about it can raise here.
PropertyDef Ignored(PropKind kind) {
    PropertyDef d;
    d.kind = kind;
    d.set = [](TComponent&, const PropValue&) {};
    return d;
}

// Matches the stored identifier exactly, case included, so "ctstatic" raises. There is no fallback
// to a default cursor: a name that is not in the list stops with an error that quotes it.
ado::CursorType CursorTypeOf(const std::string& s) {
    if (s == "ctOpenForwardOnly") {
        return ado::CursorType::ForwardOnly;
    }
    if (s == "ctKeyset") {
        return ado::CursorType::Keyset;
    }
    if (s == "ctDynamic") {
        return ado::CursorType::Dynamic;
    }
    if (s == "ctStatic") {
        return ado::CursorType::Static;
    }
    throw base::EReadError("Invalid property value: " + s);
}

// Works as CursorTypeOf does, but also knows a name for "unspecified", which the cursor names
// lack.
ado::LockType LockTypeOf(const std::string& s) {
    if (s == "ltReadOnly") {
        return ado::LockType::ReadOnly;
    }
    if (s == "ltPessimistic") {
        return ado::LockType::Pessimistic;
    }
    if (s == "ltOptimistic") {
        return ado::LockType::Optimistic;
    }
    if (s == "ltBatchOptimistic") {
        return ado::LockType::BatchOptimistic;
    }
    if (s == "ltUnspecified") {
        return ado::LockType::Unspecified;
    }
    throw base::EReadError("Invalid property value: " + s);
}

// Exact match again. "cmdUnknown" is a valid setting with its own value, not the result for a name
// that was not recognised; such a name raises.
TCommandType CommandTypeOf(const std::string& s) {
    if (s == "cmdText") {
        return TCommandType::cmdText;
    }
    if (s == "cmdTable") {
        return TCommandType::cmdTable;
    }
    if (s == "cmdUnknown") {
        return TCommandType::cmdUnknown;
    }
    if (s == "cmdStoredProc") {
        return TCommandType::cmdStoredProc;
    }
    if (s == "cmdTableDirect") {
        return TCommandType::cmdTableDirect;
    }
    throw base::EReadError("Invalid property value: " + s);
}

// Turns the stored name of a field type into its value. The table has a row for each value of
// TFieldType, so a value added to the enumeration needs a row here too, or its name raises.
// "ftUnknown" is found like the others and does not count as an error.
TFieldType FieldTypeByName(const std::string& s) {
    static const std::pair<const char*, TFieldType> names[] = {
        {"ftWideString", TFieldType::ftWideString}, {"ftString", TFieldType::ftString},
        {"ftFixedChar", TFieldType::ftFixedChar},   {"ftSmallint", TFieldType::ftSmallint},
        {"ftInteger", TFieldType::ftInteger},       {"ftFloat", TFieldType::ftFloat},
        {"ftCurrency", TFieldType::ftCurrency},     {"ftDateTime", TFieldType::ftDateTime},
        {"ftBoolean", TFieldType::ftBoolean},       {"ftWideMemo", TFieldType::ftWideMemo},
        {"ftUnknown", TFieldType::ftUnknown}};
    for (const auto& [name, type] : names) {
        if (s == name) {
            return type;
        }
    }
    throw base::EReadError("Invalid property value: " + s);
}

// Replaces the whole parameter list with the stored one, keeping the stored order. Each item is an
// object whose settings may come in any order, since none of them depends on another; a setting
// that is left out keeps the default of a new TParameter.
void ReadParameters(TParameters& params, const PropValue& v) {
    // On a query the list may already hold the parameters made from the markers in SQL. Without
    // clearing, the stored ones would be appended after them and each parameter would be there
    // twice.
    params.Clear();
    for (const PropValue& item : v.list) {
        // The parameter is added first and filled in place. An error in one of its settings
        // therefore leaves it partly filled, with the earlier items already in and the old list
        // gone.
        TParameter& p = params.Add();
        for (const auto& [key, value] : item.object) {
            if (base::SameText(key, "Name")) {
                p.Name = value.AsText();
            } else if (base::SameText(key, "Attributes")) {
                p.Attributes = value.AsTextList();
            } else if (base::SameText(key, "DataType")) {
                p.DataType = FieldTypeByName(value.AsText());
            } else if (base::SameText(key, "Size")) {
                p.Size = value.AsInt();
            } else if (base::SameText(key, "NumericScale")) {
                p.NumericScale = value.AsInt();
            } else if (base::SameText(key, "Precision")) {
                p.Precision = value.AsInt();
            } else if (base::SameText(key, "Direction")) {
                p.Direction = value.AsText();
            } else if (base::SameText(key, "Value")) {
                // The value is kept as a text variant whatever DataType says, so a parameter of
                // type ftInteger also holds text at this point.
                p.Value = base::Variant(value.AsText());
            } else {
                // An unknown setting raises instead of being skipped, so a new parameter setting
                // has to be added to this chain before definitions can use it.
                throw base::EReadError("Unknown parameter setting " + key);
            }
        }
    }
}

void AddDesignPosition(base::ClassRegistry& r, const std::string& cls) {
    // Non-visible components keep a design position that nothing draws.
    r.AddProperty(cls, "Left", Ignored(PropKind::Number));
    r.AddProperty(cls, "Top", Ignored(PropKind::Number));
}

// Adds the properties that the three data set classes have in common. The setters cast to TDataSet
// for general behaviour and to TCustomADODataSet for the rest, so `cls` must name a class derived
// from the latter. A wrong class is not noticed here but only when a property is set, as
// std::bad_cast.
void AddDataSetProperties(base::ClassRegistry& r, const std::string& cls) {
    using DS = TDataSet;
    // The value goes straight to SetActive. This table does not hold it back until the connection
    // or the command is set, so the order in which properties are applied matters to it.
    r.AddProperty(cls, "Active", Prop<DS>(PropKind::Boolean, [](DS& d, const PropValue& v) {
                      d.SetActive(v.AsBool());
                  }));
    r.AddProperty(cls, "Filtered", Prop<DS>(PropKind::Boolean, [](DS& d, const PropValue& v) {
                      d.SetFiltered(v.AsBool());
                  }));
    r.AddProperty(cls, "OnFilterRecord", Event<DS, TFilterRecordEvent>(&DS::OnFilterRecord));
    r.AddProperty(cls, "BeforePost", Event<DS, TDataSetNotifyEvent>(&DS::BeforePost));
    r.AddProperty(cls, "AfterPost", Event<DS, TDataSetNotifyEvent>(&DS::AfterPost));
    r.AddProperty(cls, "BeforeOpen", Event<DS, TDataSetNotifyEvent>(&DS::BeforeOpen));
    r.AddProperty(cls, "AfterOpen", Event<DS, TDataSetNotifyEvent>(&DS::AfterOpen));
    r.AddProperty(cls, "BeforeDelete", Event<DS, TDataSetNotifyEvent>(&DS::BeforeDelete));
    r.AddProperty(cls, "AfterScroll", Event<DS, TDataSetNotifyEvent>(&DS::AfterScroll));
    r.AddProperty(cls, "OnNewRecord", Event<DS, TDataSetNotifyEvent>(&DS::OnNewRecord));
    using A = TCustomADODataSet;
    r.AddProperty(cls, "Connection",
                  Ref<A, TADOConnection>([](A& d, TADOConnection* c) { d.SetConnection(c); }));
    r.AddProperty(cls, "ConnectionString", Prop<A>(PropKind::Text, [](A& d, const PropValue& v) {
                      d.SetConnectionString(v.AsText());
                  }));
    r.AddProperty(cls, "CursorType", Prop<A>(PropKind::Ident, [](A& d, const PropValue& v) {
                      d.SetCursorType(CursorTypeOf(v.AsText()));
                  }));
    r.AddProperty(cls, "LockType", Prop<A>(PropKind::Ident, [](A& d, const PropValue& v) {
                      d.SetLockType(LockTypeOf(v.AsText()));
                  }));
    r.AddProperty(cls, "CursorLocation", Prop<A>(PropKind::Ident, [](A& d, const PropValue& v) {
                      d.SetCursorLocation(v.AsText());
                  }));
    r.AddProperty(cls, "CacheSize", Prop<A>(PropKind::Number, [](A& d, const PropValue& v) {
                      d.SetCacheSize(v.AsInt());
                  }));
    // Works on the data set's own list through the reference that Parameters() returns; there is
    // no separate setter call afterwards.
    r.AddProperty(cls, "Parameters", Prop<A>(PropKind::ObjectList, [](A& d, const PropValue& v) {
                      ReadParameters(d.Parameters(), v);
                  }));
    AddDesignPosition(r, cls);
}

// Registers one field class. F is used only to create the object; the setters all cast to TField,
// so they fit every field class, and a property that only one class has must be added separately.
template <class F>
void RegisterField(base::ClassRegistry& r, const std::string& cls) {
    r.Register(cls, "", [](TComponent* owner) -> std::unique_ptr<TComponent> {
        return std::make_unique<F>(owner);
    });
    r.AddProperty(cls, "FieldName", Prop<TField>(PropKind::Text, [](TField& f, const PropValue& v) {
                      f.SetFieldName(v.AsText());
                  }));
    r.AddProperty(cls, "DisplayLabel",
                  Prop<TField>(PropKind::Text, [](TField& f, const PropValue& v) {
                      f.SetDisplayLabel(v.AsText());
                  }));
    r.AddProperty(cls, "Size", Prop<TField>(PropKind::Number, [](TField& f, const PropValue& v) {
                      f.SetSize(v.AsInt());
                  }));
    r.AddProperty(cls, "ReadOnly",
                  Prop<TField>(PropKind::Boolean,
                               [](TField& f, const PropValue& v) { f.SetReadOnly(v.AsBool()); }));
    r.AddProperty(cls, "OnValidate", Event<TField, TFieldNotifyEvent>(&TField::OnValidate));
    r.AddProperty(cls, "OnChange", Event<TField, TFieldNotifyEvent>(&TField::OnChange));
}

}  // namespace

void RegisterDbClasses() {
    auto& r = base::ClassRegistry::Instance();
    // TADOTable stands for the whole set: once it is registered, a further call returns without
    // adding anything twice. The entries made above its own registration are not covered if an
    // error breaks off the first call before that point.
    if (r.Find("TADOTable")) {
        return;
    }

    r.Register("TADOConnection", "", [](TComponent* o) -> std::unique_ptr<TComponent> {
        return std::make_unique<TADOConnection>(o);
    });
    using C = TADOConnection;
    r.AddProperty(
        "TADOConnection", "Connected",
        Prop<C>(PropKind::Boolean, [](C& c, const PropValue& v) { c.SetConnected(v.AsBool()); }));
    r.AddProperty("TADOConnection", "ConnectionString",
                  Prop<C>(PropKind::Text,
                          [](C& c, const PropValue& v) { c.SetConnectionString(v.AsText()); }));
    r.AddProperty(
        "TADOConnection", "LoginPrompt",
        Prop<C>(PropKind::Boolean, [](C& c, const PropValue& v) { c.SetLoginPrompt(v.AsBool()); }));
    r.AddProperty("TADOConnection", "Mode", Prop<C>(PropKind::Ident, [](C& c, const PropValue& v) {
                      c.SetMode(v.AsText());
                  }));
    r.AddProperty(
        "TADOConnection", "Provider",
        Prop<C>(PropKind::Text, [](C& c, const PropValue& v) { c.SetProvider(v.AsText()); }));
    AddDesignPosition(r, "TADOConnection");

    r.Register("TDataSource", "", [](TComponent* o) -> std::unique_ptr<TComponent> {
        return std::make_unique<TDataSource>(o);
    });
    using S = TDataSource;
    // Accepts any TDataSet, not just the ADO ones, because the cast is to the base class.
    r.AddProperty("TDataSource", "DataSet",
                  Ref<S, TDataSet>([](S& s, TDataSet* d) { s.SetDataSet(d); }));
    r.AddProperty(
        "TDataSource", "Enabled",
        Prop<S>(PropKind::Boolean, [](S& s, const PropValue& v) { s.SetEnabled(v.AsBool()); }));
    r.AddProperty(
        "TDataSource", "AutoEdit",
        Prop<S>(PropKind::Boolean, [](S& s, const PropValue& v) { s.SetAutoEdit(v.AsBool()); }));
    AddDesignPosition(r, "TDataSource");

    r.Register("TADODataSet", "", [](TComponent* o) -> std::unique_ptr<TComponent> {
        return std::make_unique<TADODataSet>(o);
    });
    AddDataSetProperties(r, "TADODataSet");
    using D = TADODataSet;
    r.AddProperty(
        "TADODataSet", "CommandText",
        Prop<D>(PropKind::Text, [](D& d, const PropValue& v) { d.SetCommandText(v.AsText()); }));
    r.AddProperty("TADODataSet", "CommandType",
                  Prop<D>(PropKind::Ident, [](D& d, const PropValue& v) {
                      d.SetCommandType(CommandTypeOf(v.AsText()));
                  }));

    r.Register("TADOTable", "", [](TComponent* o) -> std::unique_ptr<TComponent> {
        return std::make_unique<TADOTable>(o);
    });
    AddDataSetProperties(r, "TADOTable");
    using T = TADOTable;
    r.AddProperty("TADOTable", "TableName", Prop<T>(PropKind::Text, [](T& t, const PropValue& v) {
                      t.SetTableName(v.AsText());
                  }));
    r.AddProperty("TADOTable", "IndexFieldNames",
                  Prop<T>(PropKind::Text,
                          [](T& t, const PropValue& v) { t.SetIndexFieldNames(v.AsText()); }));
    r.AddProperty(
        "TADOTable", "MasterFields",
        Prop<T>(PropKind::Text, [](T& t, const PropValue& v) { t.SetMasterFields(v.AsText()); }));
    // The master is reached through a data source. Naming the master table itself here raises the
    // wrong-kind error, since a TADOTable is not a TDataSource.
    r.AddProperty("TADOTable", "MasterSource",
                  Ref<T, TDataSource>([](T& t, TDataSource* s) { t.SetMasterSource(s); }));

    r.Register("TADOQuery", "", [](TComponent* o) -> std::unique_ptr<TComponent> {
        return std::make_unique<TADOQuery>(o);
    });
    AddDataSetProperties(r, "TADOQuery");
    using Q = TADOQuery;
    // The lines are handed over as one list, which takes the place of the former statement.
    r.AddProperty("TADOQuery", "SQL", Prop<Q>(PropKind::TextList, [](Q& q, const PropValue& v) {
                      q.SQL().Assign(v.AsTextList());
                  }));
    r.AddProperty("TADOQuery", "DataSource",
                  Ref<Q, TDataSource>([](Q& q, TDataSource* s) { q.SetDataSource(s); }));
    r.AddProperty("TADOQuery", "Prepared", Prop<Q>(PropKind::Boolean, [](Q& q, const PropValue& v) {
                      q.SetPrepared(v.AsBool());
                  }));
    // The stored parameters are read after SQL has built the list from its markers.

    RegisterField<TWideStringField>(r, "TWideStringField");
    RegisterField<TSmallintField>(r, "TSmallintField");
    RegisterField<TIntegerField>(r, "TIntegerField");
    // The factory passes the owner alone, so a field created by this name gets the constructor's
    // default type, ftFloat. The currency variant of the same class is made by CreateField.
    RegisterField<TFloatField>(r, "TFloatField");
    RegisterField<TDateTimeField>(r, "TDateTimeField");
    RegisterField<TBooleanField>(r, "TBooleanField");
    RegisterField<TWideMemoField>(r, "TWideMemoField");
}

}  // namespace db
