// TADOTable: a table by name, and the table master-detail link.
//
// The detail (this table) follows the master data source: it is sorted by IndexFieldNames and
// restricted to the records whose detail fields equal the master fields' current values. The
// restriction is re-evaluated when the detail opens (master open), when the master opens, and
// whenever the master's current record changes or is re-read; it is applied again only when it
// differs from the last one applied, so an unchanged restriction keeps the detail's record.
#include "db/ado_components.h"

namespace db {

namespace {
std::vector<std::string> SplitNames(const std::string& names) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        std::string one =
            names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!one.empty() && one.front() == ' ') {
            one.erase(0, 1);
        }
        while (!one.empty() && one.back() == ' ') {
            one.pop_back();
        }
        if (!one.empty()) {
            out.push_back(one);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}
}  // namespace

class TADOTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TADOTable& detail) : detail_(detail) {}

protected:
    void ActiveChanged() override { detail_.ApplyMasterRestriction(true); }
    void DataSetChanged() override { detail_.ApplyMasterRestriction(false); }
    void DataSetScrolled(int) override { detail_.ApplyMasterRestriction(false); }
    void RecordChanged(TField*) override { detail_.ApplyMasterRestriction(false); }

private:
    TADOTable& detail_;
};

TADOTable::TADOTable(base::TComponent* owner)
    : TCustomADODataSet(owner), masterLink_(std::make_unique<MasterLink>(*this)) {}

TADOTable::~TADOTable() {
    Close();
    masterLink_->SetDataSource(nullptr);
}

void TADOTable::SetTableName(std::string name) {
    if (Active()) {
        DatabaseError("Cannot perform this operation on an open dataset");
    }
    tableName_ = std::move(name);
}

TDataSource* TADOTable::MasterSource() const {
    return masterLink_->DataSource();
}

void TADOTable::SetMasterSource(TDataSource* source) {
    restrictionApplied_ = false;
    masterLink_->SetDataSource(source);
}

void TADOTable::Notification(base::TComponent* component, base::Operation operation) {
    TCustomADODataSet::Notification(component, operation);
    if (operation == base::Operation::Remove && component == masterLink_->DataSource()) {
        masterLink_->SetDataSource(nullptr);
    }
}

std::vector<TADOTable::Pair> TADOTable::ResolvePairs() {
    std::vector<Pair> pairs;
    TDataSet* master = masterLink_->DataSet();
    if (!master || !master->Active() || masterFields_.empty()) {
        return pairs;
    }
    std::vector<std::string> masterNames = SplitNames(masterFields_);
    std::vector<std::string> detailNames = SplitNames(indexFieldNames_);
    for (size_t i = 0; i < masterNames.size(); ++i) {
        TField* mf = master->FindField(masterNames[i]);
        if (!mf) {
            DatabaseError("Field '" + masterNames[i] + "' not found");
        }
        std::string dn = i < detailNames.size() ? detailNames[i] : masterNames[i];
        int col = recordset_->ColumnIndex(dn);
        if (col < 0) {
            DatabaseError("Field '" + dn + "' not found");
        }
        pairs.push_back({mf, static_cast<size_t>(col), dn});
    }
    return pairs;
}

void TADOTable::DoAfterOpen() {
    // Sort first: IndexFieldNames names the detail's order (";" separates the fields).
    std::vector<size_t> sort;
    for (const std::string& name : SplitNames(indexFieldNames_)) {
        int col = recordset_->ColumnIndex(name);
        if (col < 0) {
            DatabaseError("Field '" + name + "' not found");
        }
        sort.push_back(static_cast<size_t>(col));
    }
    restrictionApplied_ = false;
    std::vector<Pair> pairs = ResolvePairs();
    if (pairs.empty()) {
        recordset_->SetSort(sort);
        return;
    }
    std::vector<ado::Match> matches;
    lastRestriction_.clear();
    for (const Pair& p : pairs) {
        base::Variant v = p.master->Value();
        if (!v.IsNull() &&
            recordset_->Columns()[p.detailColumn].type == provider::ColumnType::Text) {
            v = base::Variant(v.AsString());
        }
        lastRestriction_.push_back(v);
        matches.push_back({p.detailColumn, v});
    }
    // Both at once: the master's detail is found without sorting every record first.
    recordset_->SetSortAndRestriction(sort, matches);
    restrictionApplied_ = true;
}

void TADOTable::ApplyMasterRestriction(bool force) {
    if (!Active() || !masterLink_->DataSet()) {
        return;
    }
    TDataSet* master = masterLink_->DataSet();
    if (master->State() == TDataSetState::dsSetKey) {
        return;
    }
    CheckBrowseMode();
    std::vector<Pair> pairs = ResolvePairs();
    std::vector<base::Variant> values;
    std::vector<ado::Match> matches;
    for (const Pair& p : pairs) {
        base::Variant v = p.master->Value();
        if (!v.IsNull() &&
            recordset_->Columns()[p.detailColumn].type == provider::ColumnType::Text) {
            v = base::Variant(v.AsString());
        }
        values.push_back(v);
        matches.push_back({p.detailColumn, v});
    }
    if (!force && restrictionApplied_ && values == lastRestriction_) {
        return;
    }
    if (pairs.empty() && !restrictionApplied_) {
        return;
    }
    lastRestriction_ = values;
    restrictionApplied_ = !pairs.empty();
    recordset_->SetRestriction(matches);
    CursorChanged();
}

void TADOTable::DoOnNewRecord() {
    // A new detail record starts with the master's values, before any typing.
    if (Active() && masterLink_->Active()) {
        for (const Pair& p : ResolvePairs()) {
            if (TField* f = FindField(p.detailName)) {
                f->SetValue(p.master->Value());
            }
        }
    }
    TDataSet::DoOnNewRecord();
}

}  // namespace db
