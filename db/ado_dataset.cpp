// TCustomADODataSet and TADODataSet: a data set over a client-side static cursor.
#include "base/component.h"
#include "base/exceptions.h"
#include "db/ado_components.h"

namespace db {

// Opens a source named by the subclass (text, kind, parameters) as a recordset, over either a
// shared connection component or a private connection made from the data set's own string. The
// component wins when both are set. Opening gets the connection first and then asks for the
// source, because a query's text and parameters depend on the rules of the open session. Closing
// drops the recordset and the private connection but leaves the shared one open for its other data
// sets.
TParameter& TParameters::operator[](int index) {
    // Tested while still signed: with two items, 2 and -1 both throw, whereas a cast -1 would
    // become a huge index.
    if (index < 0 || index >= Count()) {
        throw base::EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return items_[static_cast<size_t>(index)];
}

// Returns the first match, or null. The pointer leads into the vector, so adding or clearing
// parameters can invalidate it.
TParameter* TParameters::FindParam(const std::string& name) {
    for (auto& p : items_) {
        if (base::SameText(p.Name, name)) {
            return &p;
        }
    }
    return nullptr;
}

TParameter& TParameters::ParamByName(const std::string& name) {
    if (TParameter* p = FindParam(name)) {
        return *p;
    }
    throw base::EDatabaseError("Parameter '" + name + "' not found");
}

TCustomADODataSet::TCustomADODataSet(base::TComponent* owner) : TDataSet(owner) {}

TCustomADODataSet::~TCustomADODataSet() {
    Close();
    // Takes this object off the connection's list, which would otherwise keep a dangling pointer.
    SetConnection(nullptr);
}

void TCustomADODataSet::SetConnection(TADOConnection* connection) {
    if (connection_ == connection) {
        return;
    }
    // Closes while connection_ still names the old connection, as the open records came through
    // it.
    if (Active()) {
        Close();
    }
    if (connection_) {
        connection_->UnregisterDataSet(this);
    }
    connection_ = connection;
    if (connection_) {
        connection_->RegisterDataSet(this);
    }
}

void TCustomADODataSet::Notification(base::TComponent* component, base::Operation operation) {
    TDataSet::Notification(component, operation);
    if (operation == base::Operation::Remove && component == connection_) {
        // Calls UnregisterDataSet on the component, so it must still be alive here.
        SetConnection(nullptr);
    }
}

std::shared_ptr<ado::Connection> TCustomADODataSet::OpenConnection() {
    if (connection_) {
        return connection_->Handle();
    }
    if (connectionString_.empty()) {
        DatabaseError("Missing Connection or ConnectionString");
    }
    auto connection = std::make_shared<ado::Connection>();
    connection->Open(connectionString_);
    // Kept so that ConnectedSession() can find the session; InternalClose() releases it.
    ownConnection_ = connection;
    return connection;
}

provider::Session* TCustomADODataSet::ConnectedSession() const {
    if (connection_) {
        // Handle() would connect if needed, so Connected() is tested first and asking for the
        // session never opens anything.
        return connection_->Connected() ? &connection_->Handle()->Session() : nullptr;
    }
    return ownConnection_ && ownConnection_->Connected() ? &ownConnection_->Session() : nullptr;
}

provider::StatementEffect TCustomADODataSet::OpenEffect() {
    if (Kind() == provider::SourceKind::Table) {
        return provider::StatementEffect::None;
    }
    try {
        // The connection is opened before Source() is evaluated, which a query relies on to read
        // its markers by the session's rules.
        return OpenConnection()->Session().Effect(Source());
    } catch (const base::Exception&) {
        return provider::StatementEffect::None;
    }
}

std::vector<provider::Param> TCustomADODataSet::SourceParams() {
    return {};
}

void TCustomADODataSet::InternalOpen() {
    auto connection = OpenConnection();
    // Becomes recordset_ only once rows are there; a failed open leaves the member untouched.
    auto recordset = std::make_unique<ado::Recordset>();
    if (!recordset->Open(connection, Source(), Kind(), SourceParams(), cursorType_, lockType_)) {
        // The statement was carried out; it just brought no rows back.
        DatabaseError("CommandText does not return a result set");
    }
    recordset_ = std::move(recordset);
}

void TCustomADODataSet::InternalClose() {
    recordset_.reset();
    ownConnection_.reset();
}

void TADODataSet::SetCommandText(std::string text) {
    if (Active()) {
        DatabaseError("Cannot perform this operation on an open dataset");
    }
    commandText_ = std::move(text);
}

// Both table types give Table, for which OpenEffect() answers None without connecting. Unknown,
// stored procedure and file types all fall to Auto.
provider::SourceKind TADODataSet::Kind() const {
    switch (commandType_) {
        case TCommandType::cmdTable:
        case TCommandType::cmdTableDirect:
            return provider::SourceKind::Table;
        case TCommandType::cmdText:
            return provider::SourceKind::Statement;
        default:
            return provider::SourceKind::Auto;
    }
}

}  // namespace db
