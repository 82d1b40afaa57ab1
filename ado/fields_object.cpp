// The Fields collection and Field automation objects; their members are listed in
// ado/automation.h.
#include "ado/automation_objects.h"
#include "ado/dispatch.h"
#include "ado/errors.h"

namespace ado::automation {

namespace {

// The data type numbers that a field's Type reports.
std::int32_t TypeNumber(provider::ColumnType type) {
    switch (type) {
        case provider::ColumnType::Text:
            return 202;
        case provider::ColumnType::Memo:
            return 203;
        case provider::ColumnType::SmallInt:
            return 2;
        case provider::ColumnType::Integer:
            return 3;
        case provider::ColumnType::Double:
            return 5;
        case provider::ColumnType::Currency:
            return 6;
        case provider::ColumnType::DateTime:
            return 7;
        case provider::ColumnType::Boolean:
            return 11;
    }
    // Every case above returns, so only a value outside those listed gets here.
    return 0;
}

base::Variant Count(FieldsObject& self, Call& call) {
    call.RequireCount(0, 0);
    // Columns raises on a closed recordset, so Count gives an error there and not 0.
    return static_cast<std::int32_t>(self.Columns().size());
}

base::Variant Item(FieldsObject& self, Call& call) {
    call.RequireCount(1, 1);
    return self.Item(call.Arg(0));
}

const MemberTable<FieldsObject> kFieldsMembers = {
    {"Count", MemberKind::Property, Count},
    {"Item", MemberKind::Property, Item},
    {"", MemberKind::Property, Item},
};

base::Variant Value(FieldObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.Value();
}

base::Variant Name(FieldObject& self, Call& call) {
    call.RequireCount(0, 0);
    return self.Meta().name;
}

base::Variant Type(FieldObject& self, Call& call) {
    call.RequireCount(0, 0);
    return TypeNumber(self.Meta().type);
}

const MemberTable<FieldObject> kFieldMembers = {
    {"Value", MemberKind::Property, Value},
    {"", MemberKind::Property, Value},
    {"Name", MemberKind::Property, Name},
    {"Type", MemberKind::Property, Type},
};

}  // namespace

base::Variant FieldsObject::Invoke(const std::string& name, base::InvokeKind kind,
                                   std::vector<base::Variant>& args) {
    return InvokeMember(*this, kFieldsMembers, name, kind, args);
}

const std::vector<provider::Column>& FieldsObject::Columns() const {
    return recordset_->Columns();
}

base::Variant FieldsObject::Item(const base::Variant& index) {
    // Fetched before the index is looked at, so that a closed recordset raises its own error:
    // ColumnIndex gives -1 when closed, which would be reported as an unknown name.
    const std::vector<provider::Column>& columns = Columns();
    size_t column = 0;
    // Text is taken as a name even when it is all digits: "0" looks for a field called 0, not for
    // the first one.
    if (index.Type() == base::VarType::String) {
        // The first match regardless of case wins, so of two columns with the same name the later
        // one can be reached by number only.
        const int found = recordset_->ColumnIndex(index.String());
        if (found < 0) {
            throw base::EOleError(msg::NoFieldNamed(index.String()));
        }
        column = static_cast<size_t>(found);
    } else {
        const std::int32_t i =
            index.Type() == base::VarType::Integer ? index.Integer() : index.AsInteger();
        if (i < 0 || static_cast<size_t>(i) >= columns.size()) {
            throw base::EOleError(msg::FieldIndexOutOfRange(i, columns.size()));
        }
        column = static_cast<size_t>(i);
    }
    // The cache follows a reopen that brings more columns: with 3 slots and 5 columns, index 4
    // grows it to 5 and keeps the objects already made. It does not shrink; slots beyond a smaller
    // column count stay unused, because the column was checked against the current columns above.
    if (column >= items_.size()) {
        items_.resize(columns.size());
    }
    std::shared_ptr<base::IDispatch>& item = items_[column];
    if (!item) {
        // The field shares the engine and not this collection, so it outlives the collection and
        // no cycle of references arises.
        item = std::make_shared<FieldObject>(recordset_, column);
    }
    return base::Variant(item);
}

base::Variant FieldObject::Invoke(const std::string& name, base::InvokeKind kind,
                                  std::vector<base::Variant>& args) {
    return InvokeMember(*this, kFieldMembers, name, kind, args);
}

const provider::Column& FieldObject::Meta() const {
    const std::vector<provider::Column>& columns = recordset_->Columns();
    // The number was in range when the field was made, but a reopen may leave fewer columns: field
    // 4 of 5 raises once there are 3. A number still in range describes whichever column now
    // stands there.
    if (column_ >= columns.size()) {
        throw base::EOleError(msg::FieldGone(columns.size()));
    }
    return columns[column_];
}

}  // namespace ado::automation
