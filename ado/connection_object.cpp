// The Connection automation object; its members are listed in ado/automation.h.
#include "ado/automation_objects.h"
#include "ado/dispatch.h"
#include "ado/errors.h"

namespace ado::automation {

namespace {

// Turns late-bound calls on a connection into calls on the engine that the object holds for its
// whole life. Handlers from the member table check the argument count first, and what the engine
// throws leaves through InvokeMember as an EOleError. ConnectionOf goes the other way, taking the
// object back out of a variant.
base::Variant Open(ConnectionObject& self, Call& call) {
    call.RequireCount(0, 1);
    Connection& connection = *self.Engine();
    // A missing argument or an empty variant falls back to the stored string. The engine stores
    // the string it is given even when opening fails, so a later Open without an argument tries
    // that one again.
    const std::string text = call.Has(0) ? call.Arg(0).AsString() : connection.ConnectionString();
    connection.Open(text);
    return {};
}

base::Variant Close(ConnectionObject& self, Call& call) {
    call.RequireCount(0, 0);
    // The engine's own Close does nothing when already closed, so the error for a second Close has
    // to be raised here.
    if (!self.Engine()->Connected()) {
        throw base::EOleError(msg::kConnectionClosed);
    }
    self.Engine()->Close();
    return {};
}

base::Variant State(ConnectionObject& self, Call& call) {
    call.RequireCount(0, 0);
    return std::int32_t{self.Engine()->Connected() ? 1 : 0};
}

base::Variant GetConnectionString(ConnectionObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.Engine()->ConnectionString();
}

void PutConnectionString(ConnectionObject& self, Call& call) {
    call.RequireCount(1, 1);
    self.Engine()->SetConnectionString(call.Arg(0).AsString());
}

const MemberTable<ConnectionObject> kMembers = {
    {"Open", MemberKind::Method, Open},
    {"Close", MemberKind::Method, Close},
    {"State", MemberKind::Property, State},
    {"ConnectionString", MemberKind::Property, GetConnectionString, PutConnectionString},
};

}  // namespace

base::Variant ConnectionObject::Invoke(const std::string& name, base::InvokeKind kind,
                                       std::vector<base::Variant>& args) {
    return InvokeMember(*this, kMembers, name, kind, args);
}

std::shared_ptr<ConnectionObject> ConnectionOf(const base::Variant& v) {
    std::shared_ptr<ConnectionObject> connection;
    if (v.Type() == base::VarType::Dispatch) {
        // The cast gives null for an object of another class, so a recordset passed here gets the
        // same error as a number or a text.
        connection = std::dynamic_pointer_cast<ConnectionObject>(v.Dispatch());
    }
    if (!connection) {
        throw base::EOleError(msg::kNotAConnection);
    }
    return connection;
}

}  // namespace ado::automation
