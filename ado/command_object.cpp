// The Command automation object; its members are listed in ado/automation.h.
#include "ado/automation_objects.h"
#include "ado/dispatch.h"
#include "ado/errors.h"

namespace ado::automation {

namespace {

// Answers late-bound calls on a command: the name is looked up in a member table, whose handlers
// check the argument count and then read or set the connection, text and type. These settings may
// be given in any order, since nothing is opened until Execute, which opens a new recordset object
// each time.
base::Variant GetActiveConnection(CommandObject& self, Call& call) {
    call.RequireCount(0, 0);
    if (!self.ActiveConnection()) {
        return {};
    }
    return base::Variant(std::shared_ptr<base::IDispatch>(self.ActiveConnection()));
}

void PutActiveConnection(CommandObject& self, Call& call) {
    call.RequireCount(1, 1);
    const base::Variant& v = call.Arg(0);
    // Empty and null both detach. Any other value must hold a Connection object, or ConnectionOf
    // raises before the old connection is replaced.
    self.SetActiveConnection(v.IsEmpty() || v.IsNull() ? nullptr : ConnectionOf(v));
}

base::Variant GetCommandText(CommandObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.CommandText();
}

void PutCommandText(CommandObject& self, Call& call) {
    call.RequireCount(1, 1);
    self.SetCommandText(call.Arg(0).AsString());
}

base::Variant GetCommandType(CommandObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.CommandType();
}

void PutCommandType(CommandObject& self, Call& call) {
    call.RequireCount(1, 1);
    self.SetCommandType(call.Arg(0).AsInteger());
}

base::Variant Execute(CommandObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.Execute();
}

const MemberTable<CommandObject> kMembers = {
    {"ActiveConnection", MemberKind::Property, GetActiveConnection, PutActiveConnection},
    {"CommandText", MemberKind::Property, GetCommandText, PutCommandText},
    {"CommandType", MemberKind::Property, GetCommandType, PutCommandType},
    {"Execute", MemberKind::Method, Execute},
};

}  // namespace

base::Variant CommandObject::Invoke(const std::string& name, base::InvokeKind kind,
                                    std::vector<base::Variant>& args) {
    return InvokeMember(*this, kMembers, name, kind, args);
}

void CommandObject::SetCommandType(std::int32_t type) {
    // Called only for its check: it raises for an unknown number before type_ changes, so the
    // stored type stays one that Execute can convert.
    SourceKindOf(type);
    type_ = type;
}

base::Variant CommandObject::Execute() {
    if (!connection_) {
        throw base::EOleError(msg::kCommandNoConnection);
    }
    if (text_.empty()) {
        throw base::EOleError(msg::kCommandNoText);
    }
    auto recordset = std::make_shared<RecordsetObject>();
    // For an action statement this carries it out and leaves the recordset closed; the object is
    // returned all the same, so a caller tells the two cases apart by its State.
    recordset->OpenOn(connection_, text_, SourceKindOf(type_), CursorType::Static,
                      LockType::ReadOnly);
    return base::Variant(std::shared_ptr<base::IDispatch>(std::move(recordset)));
}

}  // namespace ado::automation
