// The automation object classes behind ado/automation.h's factory; their members are listed there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "base/variant.h"

namespace ado::automation {

class ConnectionObject : public base::IDispatch {
public:
    ConnectionObject() : connection_(std::make_shared<Connection>()) {}
    base::Variant Invoke(const std::string& name, base::InvokeKind kind,
                         std::vector<base::Variant>& args) override;
    const std::shared_ptr<Connection>& Engine() const { return connection_; }

private:
    std::shared_ptr<Connection> connection_;  // never null
};

// The Connection object a variant refers to; raises when it holds anything else.
std::shared_ptr<ConnectionObject> ConnectionOf(const base::Variant& v);

class FieldsObject;

class RecordsetObject : public base::IDispatch {
public:
    RecordsetObject() : recordset_(std::make_shared<Recordset>()) {}
    base::Variant Invoke(const std::string& name, base::InvokeKind kind,
                         std::vector<base::Variant>& args) override;
    // Opens `source` through the connection object; stays closed on failure, and for an action
    // statement (carried out).
    void OpenOn(std::shared_ptr<ConnectionObject> connection, const std::string& source,
                provider::SourceKind kind, CursorType cursor, LockType lock);
    const std::shared_ptr<Recordset>& Engine() const { return recordset_; }
    // The Fields collection, made when first asked for and handed out again after (it refers to
    // the engine alone, which stays this object's across every reopen).
    const std::shared_ptr<FieldsObject>& Fields();

private:
    std::shared_ptr<Recordset> recordset_;          // never null
    std::shared_ptr<ConnectionObject> connection_;  // the one it was opened on, kept alive
    std::shared_ptr<FieldsObject> fields_;          // null until first asked for
};

// The kind of source that a command type or the options of Recordset.Open name; raises for a
// value that is none of them.
provider::SourceKind SourceKindOf(std::int32_t commandType);

class FieldsObject : public base::IDispatch {
public:
    explicit FieldsObject(std::shared_ptr<Recordset> recordset)
        : recordset_(std::move(recordset)) {}
    base::Variant Invoke(const std::string& name, base::InvokeKind kind,
                         std::vector<base::Variant>& args) override;
    // The Field object at `index` (a number from 0 or a field name); raises when there is none.
    // The object of a column number is made once and handed out again: it refers to the engine
    // and the number alone, and a column gone since a reopen is told when it is used.
    base::Variant Item(const base::Variant& index);
    const std::vector<provider::Column>& Columns() const;  // raises when the recordset is closed

private:
    std::shared_ptr<Recordset> recordset_;
    std::vector<std::shared_ptr<base::IDispatch>> items_;  // by column number; null: not made yet
};

class FieldObject : public base::IDispatch {
public:
    FieldObject(std::shared_ptr<Recordset> recordset, size_t column)
        : recordset_(std::move(recordset)), column_(column) {}
    base::Variant Invoke(const std::string& name, base::InvokeKind kind,
                         std::vector<base::Variant>& args) override;
    base::Variant Value() const { return recordset_->Value(column_); }
    const provider::Column& Meta() const;

private:
    std::shared_ptr<Recordset> recordset_;
    size_t column_;
};

class CommandObject : public base::IDispatch {
public:
    base::Variant Invoke(const std::string& name, base::InvokeKind kind,
                         std::vector<base::Variant>& args) override;
    // A new recordset object on the command text's result; raises without a connection or text.
    base::Variant Execute();

    const std::shared_ptr<ConnectionObject>& ActiveConnection() const { return connection_; }
    void SetActiveConnection(std::shared_ptr<ConnectionObject> c) { connection_ = std::move(c); }
    const std::string& CommandText() const { return text_; }
    void SetCommandText(std::string text) { text_ = std::move(text); }
    std::int32_t CommandType() const { return type_; }
    void SetCommandType(std::int32_t type);  // raises for a type SourceKindOf refuses

private:
    std::shared_ptr<ConnectionObject> connection_;
    std::string text_;
    std::int32_t type_ = 8;  // unknown: a table or stored query when one has the name
};

}  // namespace ado::automation
