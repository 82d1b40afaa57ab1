// The ADO data components: the connection component, and the data sets over a client-side
// static cursor (TADODataSet, TADOTable, TADOQuery). Each posted record is written to the
// database at once through the provider.
//
// Opening failures while the window is being created are caught by the failing component, shown
// in the error box, and the component stays closed while creation goes on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "base/strings.h"
#include "db/dataset.h"

namespace db {

class TADOConnection : public base::TComponent {
public:
    explicit TADOConnection(base::TComponent* owner = nullptr);
    ~TADOConnection() override;
    std::string ClassName() const override { return "TADOConnection"; }

    bool Connected() const;
    // Connecting while loading is deferred to Loaded() (a failure is shown, loading goes on).
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string text) { connectionString_ = std::move(text); }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool v) { loginPrompt_ = v; }
    const std::string& Mode() const { return mode_; }
    void SetMode(std::string mode) { mode_ = std::move(mode); }
    const std::string& Provider() const { return provider_; }
    void SetProvider(std::string p) { provider_ = std::move(p); }
    void Loaded() override;

    // The shared open connection; connects first when needed (throws on failure).
    std::shared_ptr<ado::Connection> Handle();
    // Data sets that name this connection register so that closing it closes them.
    void RegisterDataSet(TDataSet* dataSet);
    void UnregisterDataSet(TDataSet* dataSet);

private:
    std::string connectionString_;
    bool loginPrompt_ = true;
    std::string mode_ = "cmUnknown";
    std::string provider_;
    bool connectPending_ = false;
    std::shared_ptr<ado::Connection> connection_;
    std::vector<TDataSet*> dataSets_;
};

enum class TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };

// A parameter of a statement (":name" in the SQL), passed to the provider by position.
class TParameter {
public:
    std::string Name;
    std::vector<std::string> Attributes;  // e.g. "paNullable"
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    int NumericScale = 0;
    int Precision = 0;
    std::string Direction = "pdInput";
    base::Variant Value = base::Variant::Null();
};

class TParameters {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParameter& operator[](int index);
    TParameter* FindParam(const std::string& name);
    TParameter& ParamByName(const std::string& name);  // raises "Parameter '%s' not found"
    void Clear() { items_.clear(); }
    TParameter& Add() { return items_.emplace_back(); }
    std::vector<TParameter>& Items() { return items_; }

private:
    std::vector<TParameter> items_;
};

class TCustomADODataSet : public TDataSet {
public:
    explicit TCustomADODataSet(base::TComponent* owner = nullptr);
    ~TCustomADODataSet() override;

    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* connection);
    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string text) { connectionString_ = std::move(text); }
    ado::CursorType CursorType() const { return cursorType_; }
    void SetCursorType(ado::CursorType t) { cursorType_ = t; }
    ado::LockType LockType() const { return lockType_; }
    void SetLockType(ado::LockType t) { lockType_ = t; }
    const std::string& CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(std::string v) { cursorLocation_ = std::move(v); }
    int CacheSize() const { return cacheSize_; }
    void SetCacheSize(int v) { cacheSize_ = v; }
    TParameters& Parameters() { return parameters_; }
    void Notification(base::TComponent* component, base::Operation operation) override;
    // What opening it would do beyond reading: a statement that changes the database or writes a
    // file. Connects first when needed; a connection or statement that fails counts as None, so
    // that opening reports the fault as usual.
    provider::StatementEffect OpenEffect();

protected:
    // What to open, set by each subclass.
    virtual std::string Source() const = 0;
    virtual provider::SourceKind Kind() const = 0;
    virtual std::vector<provider::Param> SourceParams();
    void InternalOpen() override;
    void InternalClose() override;
    std::shared_ptr<ado::Connection> OpenConnection();
    // The session of the connection when it is open, else null (nothing is connected).
    provider::Session* ConnectedSession() const;
    ado::Recordset& Recordset() { return *recordset_; }

    TParameters parameters_;

private:
    TADOConnection* connection_ = nullptr;
    std::string connectionString_;
    std::shared_ptr<ado::Connection> ownConnection_;  // when opened by its own string
    ado::CursorType cursorType_ = ado::CursorType::Static;
    ado::LockType lockType_ = ado::LockType::Optimistic;
    std::string cursorLocation_ = "clUseClient";
    int cacheSize_ = 1;
};

class TADODataSet : public TCustomADODataSet {
public:
    explicit TADODataSet(base::TComponent* owner = nullptr) : TCustomADODataSet(owner) {}
    std::string ClassName() const override { return "TADODataSet"; }
    TCommandType CommandType() const { return commandType_; }
    void SetCommandType(TCommandType t) { commandType_ = t; }
    const std::string& CommandText() const { return commandText_; }
    void SetCommandText(std::string text);

protected:
    std::string Source() const override { return commandText_; }
    provider::SourceKind Kind() const override;

private:
    TCommandType commandType_ = TCommandType::cmdText;
    std::string commandText_;
};

// A table by name, optionally the detail of a master data source.
class TADOTable : public TCustomADODataSet {
public:
    explicit TADOTable(base::TComponent* owner = nullptr);
    ~TADOTable() override;
    std::string ClassName() const override { return "TADOTable"; }
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string name);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(std::string names) { indexFieldNames_ = std::move(names); }
    const std::string& MasterFields() const { return masterFields_; }
    void SetMasterFields(std::string names) { masterFields_ = std::move(names); }
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);
    void Notification(base::TComponent* component, base::Operation operation) override;

protected:
    std::string Source() const override { return tableName_; }
    provider::SourceKind Kind() const override { return provider::SourceKind::Table; }
    void DoAfterOpen() override;
    void DoOnNewRecord() override;

private:
    class MasterLink;
    friend class MasterLink;
    // Re-evaluates the detail restriction against the master's current record.
    void ApplyMasterRestriction(bool force);
    struct Pair {
        TField* master;
        size_t detailColumn;
        std::string detailName;
    };
    std::vector<Pair> ResolvePairs();

    std::string tableName_;
    std::string indexFieldNames_;
    std::string masterFields_;
    std::unique_ptr<MasterLink> masterLink_;
    bool restrictionApplied_ = false;
    std::vector<base::Variant> lastRestriction_;
};

// A statement, as a list of lines, with ":name" parameters, optionally fed from a master.
class TADOQuery : public TCustomADODataSet {
public:
    explicit TADOQuery(base::TComponent* owner = nullptr);
    ~TADOQuery() override;
    std::string ClassName() const override { return "TADOQuery"; }
    // The statement: every line followed by CR LF. Changing it while open raises an error;
    // each change rebuilds the parameters from the ":name" markers (keeping stored settings
    // of parameters whose names stay).
    base::TStrings& SQL() { return sql_; }
    bool Prepared() const { return prepared_; }
    void SetPrepared(bool v) { prepared_ = v; }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    void Notification(base::TComponent* component, base::Operation operation) override;
    // True when the statement would change the database if it were run (an action statement).
    // Connects first when needed; a connection or statement that fails counts as false, so that
    // opening reports the fault as usual.
    bool ChangesData();
    // The statement as sent: ":name" markers replaced by "?", names in order of appearance,
    // strings, quoted names and comments read by the database's rules.
    static std::string ParseMarkers(const std::string& sql, std::vector<std::string>* names,
                                    const provider::SqlDialect& dialect = {});

protected:
    std::string Source() const override;
    provider::SourceKind Kind() const override { return provider::SourceKind::Statement; }
    std::vector<provider::Param> SourceParams() override;
    void InternalOpen() override;
    void DoOnNewRecord() override;

private:
    class MasterLink;
    friend class MasterLink;
    void SqlChanged();
    // The rules of the open session, else those the parameters were last found by; a change of
    // rules finds the parameters again.
    const provider::SqlDialect& Dialect();
    void BindMasterParams();
    void MasterChanged();

    base::TStrings sql_;
    bool prepared_ = false;
    std::unique_ptr<MasterLink> masterLink_;
    std::vector<std::string> markerNames_;
    provider::SqlDialect markerDialect_;  // the rules markerNames_ was found by
    std::vector<TField*> masterFields_;   // bound master fields, in parameter order
    bool rerunning_ = false;
};

// Registers every class of db/ with the class registry (called by the application object).
void RegisterDbClasses();

}  // namespace db
