// TADOQuery: a statement as a list of lines, its ":name" parameters, and the query
// master-detail link.
//
// Parameters are passed to the provider by position ("?"), so no value can change what the
// statement does. With a DataSource, every input parameter whose name is a field of the open
// master is bound to that field when the query opens, and the query runs again from its first
// record whenever the master's current record changes or is re-read, or a bound field's value
// changes (no comparison with the last value).
#include "base/events.h"
#include "db/ado_components.h"
#include "provider/sql_scan.h"

namespace db {

namespace {
provider::ColumnType ColumnTypeOf(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint:
            return provider::ColumnType::SmallInt;
        case TFieldType::ftInteger:
            return provider::ColumnType::Integer;
        case TFieldType::ftFloat:
            return provider::ColumnType::Double;
        case TFieldType::ftCurrency:
            return provider::ColumnType::Currency;
        case TFieldType::ftDateTime:
            return provider::ColumnType::DateTime;
        case TFieldType::ftBoolean:
            return provider::ColumnType::Boolean;
        case TFieldType::ftWideMemo:
            return provider::ColumnType::Memo;
        default:
            return provider::ColumnType::Text;
    }
}
}  // namespace

std::string TADOQuery::ParseMarkers(const std::string& sql, std::vector<std::string>* names,
                                    const provider::SqlDialect& dialect) {
    return provider::PositionalMarkers(sql, names, dialect);
}

class TADOQuery::MasterLink : public TDataLink {
public:
    explicit MasterLink(TADOQuery& detail) : detail_(detail) {}

protected:
    void ActiveChanged() override { detail_.MasterChanged(); }
    void DataSetChanged() override { detail_.MasterChanged(); }
    void DataSetScrolled(int) override { detail_.MasterChanged(); }
    void RecordChanged(TField* field) override {
        if (!field) {
            detail_.MasterChanged();
            return;
        }
        for (TField* f : detail_.masterFields_) {
            if (f == field) {
                detail_.MasterChanged();
                return;
            }
        }
    }

private:
    TADOQuery& detail_;
};

TADOQuery::TADOQuery(base::TComponent* owner)
    : TCustomADODataSet(owner), masterLink_(std::make_unique<MasterLink>(*this)) {
    sql_.OnChanging = [this] {
        if (Active()) {
            DatabaseError("Cannot change the statement of an open query");
        }
    };
    sql_.OnChange = [this] { SqlChanged(); };
}

TADOQuery::~TADOQuery() {
    Close();
    masterLink_->SetDataSource(nullptr);
}

TDataSource* TADOQuery::DataSource() const {
    return masterLink_->DataSource();
}

void TADOQuery::SetDataSource(TDataSource* source) {
    masterLink_->SetDataSource(source);
}

void TADOQuery::Notification(base::TComponent* component, base::Operation operation) {
    TCustomADODataSet::Notification(component, operation);
    if (operation == base::Operation::Remove && component == masterLink_->DataSource()) {
        masterLink_->SetDataSource(nullptr);
    }
}

const provider::SqlDialect& TADOQuery::Dialect() {
    if (const provider::Session* session = ConnectedSession()) {
        if (session->Dialect() != markerDialect_) {
            markerDialect_ = session->Dialect();
            SqlChanged();
        }
    }
    return markerDialect_;
}

void TADOQuery::SqlChanged() {
    // The parameter list follows the markers as the database reads them (the rules of the
    // session when one is open, else those last used); settings of a parameter whose name stays
    // are kept.
    if (const provider::Session* session = ConnectedSession()) {
        markerDialect_ = session->Dialect();
    }
    markerNames_.clear();
    ParseMarkers(sql_.Text(), &markerNames_, markerDialect_);
    std::vector<TParameter> old = parameters_.Items();
    parameters_.Clear();
    for (const std::string& name : markerNames_) {
        if (parameters_.FindParam(name)) {
            continue;
        }
        TParameter* kept = nullptr;
        for (auto& p : old) {
            if (base::SameText(p.Name, name)) {
                kept = &p;
            }
        }
        TParameter& p = parameters_.Add();
        if (kept) {
            p = *kept;
        } else {
            p.Name = name;
        }
    }
}

std::string TADOQuery::Source() const {
    // Asked once the connection is open (to be run or asked about): its rules are the session's.
    const provider::Session* session = ConnectedSession();
    return ParseMarkers(const_cast<base::TStrings&>(sql_).Text(), nullptr,
                        session ? session->Dialect() : markerDialect_);
}

std::vector<provider::Param> TADOQuery::SourceParams() {
    std::vector<std::string> names;
    ParseMarkers(sql_.Text(), &names, Dialect());
    std::vector<provider::Param> out;
    for (const std::string& name : names) {
        TParameter* p = parameters_.FindParam(name);
        if (!p) {
            DatabaseError("Parameter '" + name + "' not found");
        }
        out.push_back({p->Value, ColumnTypeOf(p->DataType), p->Size});
    }
    return out;
}

bool TADOQuery::ChangesData() {
    try {
        return OpenConnection()->Session().ChangesData(Source());
    } catch (const base::Exception&) {
        return false;
    }
}

void TADOQuery::BindMasterParams() {
    masterFields_.clear();
    TDataSet* master = masterLink_->DataSet();
    if (!master || !master->Active()) {
        return;  // stored values are used
    }
    for (TParameter& p : parameters_.Items()) {
        if (p.Direction != "pdInput" && p.Direction != "pdInputOutput") {
            continue;
        }
        TField* f = master->FindField(p.Name);
        if (!f) {
            continue;
        }
        masterFields_.push_back(f);
        p.DataType = f->DataType();
        p.Size = f->Size();
        p.Value = f->Value();
    }
}

void TADOQuery::InternalOpen() {
    BindMasterParams();
    TCustomADODataSet::InternalOpen();
}

void TADOQuery::MasterChanged() {
    if (!Active() || rerunning_) {
        return;
    }
    TDataSet* master = masterLink_->DataSet();
    if (!master || !master->Active() || master->State() == TDataSetState::dsSetKey) {
        return;
    }
    rerunning_ = true;
    DisableControls();
    try {
        CheckBrowseMode();
        for (TField* f : masterFields_) {
            TParameter& p = parameters_.ParamByName(f->FieldName());
            p.DataType = f->DataType();
            p.Size = f->Size();
            p.Value = f->Value();
        }
        recordset_->Open(OpenConnection(), Source(), Kind(), SourceParams(), CursorType(),
                         LockType());
        CursorChanged();
    } catch (const base::Exception& e) {
        EnableControls();
        rerunning_ = false;
        // A failed re-run leaves no records to show: the detail closes.
        if (!recordset_ || !recordset_->Active()) {
            Close();
        }
        base::ShowException(e);
        return;
    }
    EnableControls();
    rerunning_ = false;
}

void TADOQuery::DoOnNewRecord() {
    if (masterLink_->Active()) {
        for (TField* mf : masterFields_) {
            TField* f = FindField(mf->FieldName());
            if (!f) {
                DatabaseError("Field '" + mf->FieldName() + "' not found");
            }
            f->SetValue(mf->Value());
        }
    }
    TDataSet::DoOnNewRecord();
}

}  // namespace db
