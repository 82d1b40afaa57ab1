// The Recordset automation object; its members are listed in ado/automation.h, its moves follow
// the table at the top of ado/recordset.h.
#include "ado/automation_objects.h"
#include "ado/dispatch.h"
#include "ado/errors.h"

namespace ado::automation {

namespace {

// Implements the script-facing members of a RecordsetObject as free functions gathered in
// kMembers, which Invoke hands to InvokeMember together with the call's name and arguments. Each
// handler checks its argument count first, then turns automation integers into engine enums or
// passes the call on to the engine recordset. Open translates its arguments and goes through
// OpenOn, which also decides how long the connection object is held. Close, and Fields without an
// argument, go through OpenEngine and so refuse a closed recordset; the moves, Eof, Bof and
// RecordCount call the engine directly.
CursorType CursorTypeOf(std::int32_t value) {
    if (value == -1) {
        return CursorType::ForwardOnly;
    }
    if (value < 0 || value > 3) {
        throw base::EOleError(msg::InvalidCursorType(value));
    }
    return static_cast<CursorType>(value);
}

// Accepts 1 to 4, plus -1, which means ReadOnly. Unlike the cursor type, 0 is refused:
// LockTypeOf(0) throws.
LockType LockTypeOf(std::int32_t value) {
    if (value == -1) {
        return LockType::ReadOnly;
    }
    if (value < 1 || value > 4) {
        throw base::EOleError(msg::InvalidLockType(value));
    }
    return static_cast<LockType>(value);
}

base::Variant Open(RecordsetObject& self, Call& call) {
    call.RequireCount(2, 5);
    // Every argument is checked before the recordset closes for the new source.
    const std::string source = call.Arg(0).AsString();
    std::shared_ptr<ConnectionObject> connection = ConnectionOf(call.Arg(1));
    // An omitted cursor type counts as 0, an omitted lock type as 1, and an omitted command type
    // as -1, which SourceKindOf maps to Auto.
    const CursorType cursor = CursorTypeOf(call.IntArg(2, 0));
    const LockType lock = LockTypeOf(call.IntArg(3, 1));
    const provider::SourceKind kind = SourceKindOf(call.IntArg(4, -1));
    self.OpenOn(std::move(connection), source, kind, cursor, lock);
    return {};
}

// The returned reference belongs to the engine recordset held by `self`, so use it only while that
// object lives.
Recordset& OpenEngine(RecordsetObject& self) {
    Recordset& rs = *self.Engine();
    if (!rs.Active()) {
        throw base::EOleError(msg::kRecordsetClosed);
    }
    return rs;
}

base::Variant Close(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 0);
    OpenEngine(self).Close();
    return {};
}

// The move is a template argument, so each instantiation is a plain function with the signature
// the member table takes.
template <void (Recordset::*move)()>
base::Variant Step(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 0);
    (self.Engine().get()->*move)();
    return {};
}

base::Variant Move(RecordsetObject& self, Call& call) {
    call.RequireCount(1, 2);
    const std::int32_t count = call.Arg(0).AsInteger();
    // Only a start of 0, which is also the default, is accepted. Any other start throws before the
    // position changes.
    if (call.IntArg(1, 0) != 0) {
        throw base::EOleError(msg::kMoveFromBookmark);
    }
    self.Engine()->Move(count);
    return {};
}

base::Variant Eof(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.Engine()->Eof();
}

base::Variant Bof(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.Engine()->Bof();
}

base::Variant Fields(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 1);
    // With an argument the lookup goes straight to Item, with no open check here; without one the
    // recordset must be active before the collection is handed out.
    const std::shared_ptr<FieldsObject>& fields = self.Fields();
    if (call.Count() == 1) {
        return fields->Item(call.Arg(0));
    }
    OpenEngine(self);
    // The variant shares ownership, so a script can keep the collection after this call returns.
    return base::Variant(std::shared_ptr<base::IDispatch>(fields));
}

base::Variant RecordCount(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 0);
    return static_cast<std::int32_t>(self.Engine()->RecordCount());
}

base::Variant State(RecordsetObject& self, Call& call) {
    call.RequireCount(0, 0);
    return std::int32_t{self.Engine()->Active() ? 1 : 0};
}

const MemberTable<RecordsetObject> kMembers = {
    {"Open", MemberKind::Method, Open},
    {"Close", MemberKind::Method, Close},
    {"MoveFirst", MemberKind::Method, Step<&Recordset::MoveFirst>},
    {"MoveLast", MemberKind::Method, Step<&Recordset::MoveLast>},
    {"MoveNext", MemberKind::Method, Step<&Recordset::MoveNext>},
    {"MovePrevious", MemberKind::Method, Step<&Recordset::MovePrevious>},
    {"Move", MemberKind::Method, Move},
    {"EOF", MemberKind::Property, Eof},
    {"BOF", MemberKind::Property, Bof},
    {"Fields", MemberKind::Property, Fields},
    {"", MemberKind::Property, Fields},
    {"RecordCount", MemberKind::Property, RecordCount},
    {"State", MemberKind::Property, State},
};

}  // namespace

base::Variant RecordsetObject::Invoke(const std::string& name, base::InvokeKind kind,
                                      std::vector<base::Variant>& args) {
    return InvokeMember(*this, kMembers, name, kind, args);
}

// The collection is built on first use and then reused, so repeated calls hand out the same
// object.
const std::shared_ptr<FieldsObject>& RecordsetObject::Fields() {
    if (!fields_) {
        fields_ = std::make_shared<FieldsObject>(recordset_);
    }
    return fields_;
}

void RecordsetObject::OpenOn(std::shared_ptr<ConnectionObject> connection,
                             const std::string& source, provider::SourceKind kind,
                             CursorType cursor, LockType lock) {
    // The previous connection is released before the new open, so if Open throws, connection_
    // stays empty. The parameter keeps the new connection alive during the call.
    connection_.reset();
    recordset_->Open(connection->Engine(), source, kind, {}, cursor, lock);
    // The connection is kept only for a recordset that came out active; otherwise the reference
    // ends with this call.
    if (recordset_->Active()) {
        connection_ = std::move(connection);
    }
}

// Several command types share one kind: 2, 4 and 512 all give Table, while 8 and -1 give Auto. A
// value outside the list, such as 3, throws.
provider::SourceKind SourceKindOf(std::int32_t commandType) {
    switch (commandType) {
        case 1:
            return provider::SourceKind::Statement;
        case 2:    // a table
        case 4:    // a stored query
        case 512:  // a table, directly
            return provider::SourceKind::Table;
        case 8:
        case -1:
            return provider::SourceKind::Auto;
        default:
            throw base::EOleError(msg::InvalidCommandType(commandType));
    }
}

}  // namespace ado::automation
