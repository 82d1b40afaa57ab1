// TDataSet: states, the window of records, moves with their end flags, filtering, editing.
// The rules are tabled at the top of dataset.h; this file keeps their order.
#include "db/dataset.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "base/events.h"

namespace db {

namespace {
constexpr const char* kClosed = "Cannot perform this operation on a closed dataset";
constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kReadOnly = "Cannot modify a read-only dataset";
constexpr const char* kEmpty = "Cannot perform this operation on an empty dataset";

// The value as the column's kind holds it, so that the cursor and the file get what they store.
base::Variant CoerceToColumn(const base::Variant& v, provider::ColumnType type) {
    // Null and empty both leave as Null, before the switch, so no conversion below is asked to
    // turn a missing value into a number, date or text.
    if (v.IsNull() || v.IsEmpty()) {
        return base::Variant::Null();
    }
    switch (type) {
        case provider::ColumnType::Text:
        case provider::ColumnType::Memo:
            return v.Type() == base::VarType::String ? v : base::Variant(v.AsString());
        case provider::ColumnType::SmallInt: {
            std::int32_t i = v.AsInteger();
            // The range is tested before the narrowing cast, which would otherwise wrap: 40000
            // would be stored as -25536. An out-of-range value raises EVariantError instead.
            if (i < -32768 || i > 32767) {
                throw base::EVariantError(base::msg::kInvalidVariantConversion);
            }
            return base::Variant(static_cast<std::int16_t>(i));
        }
        case provider::ColumnType::Integer:
            return v.Type() == base::VarType::Integer ? v : base::Variant(v.AsInteger());
        case provider::ColumnType::Double:
            return v.Type() == base::VarType::Double ? v : base::Variant(v.AsDouble());
        case provider::ColumnType::Currency:
            if (v.Type() == base::VarType::Currency) {
                return v;
            }
            // Currency is held as a 64-bit count of ten-thousandths, so the double is scaled and
            // rounded to the nearest whole unit: 1.5 becomes 15000 and 12.34567 becomes 123457.
            return base::Variant(
                base::Currency{static_cast<std::int64_t>(std::llround(v.AsDouble() * 10000.0))});
        case provider::ColumnType::DateTime:
            return v.Type() == base::VarType::Date ? v
                                                   : base::Variant(base::DateTime{v.AsDouble()});
        case provider::ColumnType::Boolean:
            return v.Type() == base::VarType::Boolean ? v : base::Variant(v.AsBoolean());
    }
    return v;
}

// Equality as Locate uses it, looser than Variant's own: a missing value equals another missing
// value and nothing else, numbers of different kinds compare as doubles (Integer 5 matches Double
// 5.0), and if either side is a string both are compared as text. The order matters, since the
// null test must come before any conversion.
bool SameValue(const base::Variant& a, const base::Variant& b) {
    if (a.IsNull() || a.IsEmpty() || b.IsNull() || b.IsEmpty()) {
        return (a.IsNull() || a.IsEmpty()) && (b.IsNull() || b.IsEmpty());
    }
    if (a.IsNumeric() && b.IsNumeric()) {
        return a.AsDouble() == b.AsDouble();
    }
    if (a.Type() == base::VarType::String || b.Type() == base::VarType::String) {
        return a.AsString() == b.AsString();
    }
    return a == b;
}
}  // namespace

TDataSet::TDataSet(base::TComponent* owner) : base::TComponent(owner) {}

TDataSet::~TDataSet() {
    // A subclass closes its cursor in its own destructor; this only lets go of what is left.
    window_.clear();
    state_ = TDataSetState::dsInactive;
    // The loop walks a copy because DetachSource erases from sources_, which would invalidate the
    // iteration if a source detached itself while being cleared. The field loop below does the
    // same.
    auto sources = sources_;
    for (TDataSource* s : sources) {
        s->SetDataSet(nullptr);
    }
    auto fields = fields_;
    fields_.clear();
    ForgetFieldLookup();
    for (TField* f : fields) {
        f->SetDataSetUnlisted(nullptr);
    }
    // Default fields are destroyed last: the copied pointers in the loop above may refer to
    // objects that defaultFields_ owns.
    defaultFields_.clear();
}

void TDataSet::DatabaseError(const std::string& message) const {
    throw base::EDatabaseError(Name().empty() ? message : Name() + ": " + message);
}

void TDataSet::CheckActive() const {
    if (!Active()) {
        DatabaseError(kClosed);
    }
}

// States what must hold between operations, and compiles to nothing when NDEBUG is defined. A new
// check belongs here if a change adds state that must agree with state_ or the window.
void TDataSet::AssertInvariants() const {
#ifndef NDEBUG
    const bool changing = state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
    if (!Active()) {
        assert(window_.empty() && active_ == 0 && bof_ && eof_);
        assert(editValues_.empty() && !modified_);
        return;
    }
    assert(recordset_);
    if (window_.empty()) {
        assert(active_ == 0 && bof_ && eof_);
    } else {
        assert(active_ >= 0 && active_ < static_cast<int>(window_.size()));
    }
    int newRecords = 0;
    for (size_t i = 0; i < window_.size(); ++i) {
        newRecords += window_[i].isNew ? 1 : 0;
        if (i > 0) {
            const Buffer& before = window_[i - 1];
            // Window positions rise strictly, except after a new row, which carries the position
            // of the record it stands before. Inserting before record 5 gives 4, 5 (new), 5, 6.
            assert(before.isNew ? window_[i].pos == before.pos : window_[i].pos > before.pos);
        }
    }
    const bool inserting = state_ == TDataSetState::dsInsert;
    assert(newRecords == (inserting ? 1 : 0));
    assert(!inserting || window_[static_cast<size_t>(active_)].isNew);
    assert(state_ != TDataSetState::dsEdit ||
           (!window_.empty() && !window_[static_cast<size_t>(active_)].isNew));
    // The edit buffers exist exactly while a record is being changed, with one slot for each
    // column. Leaving dsEdit or dsInsert therefore means clearing both of them along with the
    // state.
    if (changing) {
        assert(editValues_.size() == recordset_->Columns().size());
        assert(editChanged_.size() == editValues_.size());
    } else {
        assert(editValues_.empty() && editChanged_.empty() && !modified_);
    }
#endif
}

// ---------------------------------------------------------------- opening and closing

void TDataSet::SetActive(bool active) {
    if (active == Active()) {
        return;
    }
    if (active) {
        // While the component is still loading, the request is only remembered; Loaded carries it
        // out once the inherited loading step is done.
        if (Loading()) {
            openPending_ = true;
            return;
        }
        if (BeforeOpen) {
            BeforeOpen(*this);
        }
        try {
            InternalOpen();
            BindFields();
            state_ = TDataSetState::dsBrowse;
            // Runs after the fields are bound but before the first record is read, because an
            // override may still change the cursor: TADOTable sets its sort order and master
            // restriction here. Reading earlier would fill the window with positions from the old
            // order.
            DoAfterOpen();
        } catch (...) {
            // A failed open is undone in full: state, cursor and field bindings go back to closed,
            // and the caller gets the original exception. No event has gone to the data sources
            // yet, so none has to be taken back.
            state_ = TDataSetState::dsInactive;
            InternalClose();
            FreeDefaultFields();
            throw;
        }
        ClearBuffers();
        // With an empty window, reading starts from crack_. The value -1 is the place before the
        // first record, so the next read tries position 0.
        crack_ = -1;
        GetNextRecord();
        GetNextRecords();
        bof_ = true;
        eof_ = window_.empty();
        active_ = 0;
        DataEvent(TDataEvent::deActiveChange);
        DataEvent(TDataEvent::deUpdateState);
        AssertInvariants();
        if (AfterOpen) {
            AfterOpen(*this);
        }
    } else {
        if (BeforeClose) {
            BeforeClose(*this);
        }
        // An edit or insert still open is dropped, never saved.
        editValues_.clear();
        editChanged_.clear();
        modified_ = false;
        state_ = TDataSetState::dsInactive;
        InternalClose();
        window_.clear();
        active_ = 0;
        bof_ = eof_ = true;
        DataEvent(TDataEvent::deActiveChange);
        DataEvent(TDataEvent::deUpdateState);
        // Default fields are freed after the close has been announced, so that links reacting to
        // deActiveChange still find live field objects.
        FreeDefaultFields();
        AssertInvariants();
        if (AfterClose) {
            AfterClose(*this);
        }
    }
}

void TDataSet::Loaded() {
    base::TComponent::Loaded();
    if (openPending_) {
        openPending_ = false;
        // An error in the delayed open is shown here and goes no further, so one data set that
        // cannot open does not stop the rest of the loading.
        try {
            SetActive(true);
        } catch (const base::Exception& e) {
            base::ShowException(e);
        }
    }
}

void TDataSet::InternalClose() {
    recordset_.reset();
}

// Ties fields to cursor columns. Declared fields are looked up by name and checked for type;
// without them, one default field is made for each column. A mismatch raises, and SetActive's
// handler then resets the column indexes already assigned.
void TDataSet::BindFields() {
    const auto& columns = recordset_->Columns();
    if (declaredFields_) {
        for (TField* f : fields_) {
            int col = recordset_->ColumnIndex(f->FieldName());
            if (col < 0) {
                DatabaseError("Field '" + f->FieldName() + "' not found");
            }
            TFieldType actual = FieldTypeOf(columns[static_cast<size_t>(col)].type);
            TFieldType expected = f->DataType();
            bool textLike = expected == TFieldType::ftWideString ||
                            expected == TFieldType::ftString || expected == TFieldType::ftFixedChar;
            // The declared type must equal the column's, with one allowance: any of the three text
            // types may stand on a wide string column. An ftString field over such a column binds,
            // while an integer field over it raises.
            if (actual != expected && !(textLike && actual == TFieldType::ftWideString)) {
                DatabaseError("Type mismatch for field '" + f->FieldName() + "', expecting: " +
                              FieldTypeName(expected) + " actual: " + FieldTypeName(actual));
            }
            f->SetColumnIndex(col);
        }
        return;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        auto field = CreateField(nullptr, FieldTypeOf(columns[i].type));
        field->SetFieldName(columns[i].name);
        field->SetSize(columns[i].size);
        field->SetReadOnly(!columns[i].Writable());
        field->SetColumnIndex(static_cast<int>(i));
        // The field is attached without being listed, and the next line lists it. Going through
        // AddDeclaredField instead would mark the data set as having declared fields and throw
        // away the defaults made so far.
        field->SetDataSetUnlisted(this);
        fields_.push_back(field.get());
        ForgetFieldLookup();
        defaultFields_.push_back(std::move(field));
    }
}

void TDataSet::FreeDefaultFields() {
    // Declared fields outlive the cursor, so they are merely unbound; index -1 makes their reads
    // return Null while closed. Default fields belong to this opening and are destroyed.
    if (declaredFields_) {
        for (TField* f : fields_) {
            f->SetColumnIndex(-1);
        }
        return;
    }
    fields_.clear();
    // lastLookup_ keeps a raw field pointer, so it has to be dropped whenever the field list
    // changes, or a later FindField could return a destroyed field.
    ForgetFieldLookup();
    defaultFields_.clear();
}

void TDataSet::AddDeclaredField(TField* field) {
    if (std::find(fields_.begin(), fields_.end(), field) != fields_.end()) {
        return;
    }
    // The first declared field replaces the default ones: the two kinds are not mixed, and
    // BindFields chooses its path by this flag.
    if (!declaredFields_) {
        fields_.clear();
        defaultFields_.clear();
        declaredFields_ = true;
    }
    fields_.push_back(field);
    ForgetFieldLookup();
}

void TDataSet::RemoveField(TField* field) {
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
    ForgetFieldLookup();
}

void TDataSet::Notification(base::TComponent* component, base::Operation operation) {
    base::TComponent::Notification(component, operation);
    if (operation != base::Operation::Remove) {
        return;
    }
    // Only a field that still points at this data set is detached; removal notices about other
    // components are ignored.
    if (auto* f = dynamic_cast<TField*>(component); f && f->DataSet() == this) {
        f->SetDataSet(nullptr);
    }
}

// ---------------------------------------------------------------- fields

TField* TDataSet::FindField(const std::string& name) const {
    if (lastLookup_.Holds(name)) {
        return lastLookup_.field;
    }
    for (TField* f : fields_) {
        if (base::SameText(f->FieldName(), name)) {
            // Remembers the last hit so that repeated reads of one field skip the scan. The third
            // member records that the name has no semicolon, since FieldValuesOf may use its
            // shortcut just for names that FieldValuesByName would not split.
            lastLookup_ = {name, f, name.find(';') == std::string::npos};
            return f;
        }
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) {
        DatabaseError("Field '" + name + "' not found");
    }
    return f;
}

// The first read of a name takes the slow path, whose FindField fills lastLookup_; the following
// reads of the same name take the short one.
base::Variant TDataSet::FieldValuesOf(const std::string& names) const {
    if (lastLookup_.oneName && lastLookup_.Holds(names)) {
        // What the field's Value reads, without the step through it: one of this data set's
        // fields, not being validated, reads the record this data set says.
        const TField& field = *lastLookup_.field;
        if (field.DataSet() == this && !field.ValidatingValue()) {
            return ReadFieldValue(field);
        }
        return field.Value();
    }
    return FieldValuesByName(names);
}

// One name gives the plain value, and a list such as "A; B" gives an array with one value per name
// in the order written, spaces around each name trimmed. An empty piece is looked up like the
// others, not skipped.
base::Variant TDataSet::FieldValuesByName(const std::string& names) const {
    if (names.find(';') == std::string::npos) {
        return FieldByName(names)->Value();
    }
    std::vector<base::Variant> values;
    size_t start = 0;
    while (true) {
        size_t end = names.find(';', start);
        std::string one =
            names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!one.empty() && one.front() == ' ') {
            one.erase(0, 1);
        }
        while (!one.empty() && one.back() == ' ') {
            one.pop_back();
        }
        values.push_back(FieldByName(one)->Value());
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return base::Variant::Array(std::move(values));
}

// The state decides where a value comes from, and the order of the tests matters: during a filter
// call, the candidate record at filterPos_; while editing or inserting, the edit buffer; otherwise
// the cursor at the active row. A closed data set, an unbound field or an empty window gives Null.
base::Variant TDataSet::ReadFieldValue(const TField& field) const {
    int col = field.ColumnIndex();
    if (!Active() || col < 0) {
        return base::Variant::Null();
    }
    if (state_ == TDataSetState::dsFilter) {
        return recordset_->ValueAt(filterPos_, static_cast<size_t>(col));
    }
    if ((state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) &&
        static_cast<size_t>(col) < editValues_.size()) {
        return editValues_[static_cast<size_t>(col)];
    }
    if (window_.empty() || window_[static_cast<size_t>(active_)].isNew) {
        return base::Variant::Null();
    }
    return recordset_->ValueAt(window_[static_cast<size_t>(active_)].pos, static_cast<size_t>(col));
}

base::Variant TDataSet::BufferValue(int buffer, const TField& field) const {
    // The active row goes through ReadFieldValue so that a grid shows values not yet posted. Other
    // rows are read straight from the cursor.
    if (buffer == active_) {
        return ReadFieldValue(field);
    }
    int col = field.ColumnIndex();
    if (!Active() || col < 0 || buffer < 0 || buffer >= BufferRecordCount()) {
        return base::Variant::Null();
    }
    const Buffer& b = window_[static_cast<size_t>(buffer)];
    if (b.isNew) {
        return base::Variant::Null();
    }
    return recordset_->ValueAt(b.pos, static_cast<size_t>(col));
}

bool TDataSet::BufferIsNew(int buffer) const {
    return buffer >= 0 && buffer < BufferRecordCount() &&
           window_[static_cast<size_t>(buffer)].isNew;
}

// Reads the stored record from the cursor even while editing, so it gives the value from before
// the edit. A new record has nothing stored and gives an empty Variant.
base::Variant TDataSet::ReadOldValue(const TField& field) const {
    int col = field.ColumnIndex();
    if (!Active() || col < 0 || window_.empty()) {
        return {};
    }
    const Buffer& b = window_[static_cast<size_t>(active_)];
    if (b.isNew) {
        return {};
    }
    return recordset_->ValueAt(b.pos, static_cast<size_t>(col));
}

void TDataSet::WriteFieldValue(TField& field, const base::Variant& value) {
    CheckActive();
    CheckEditing();
    int col = field.ColumnIndex();
    if (col < 0) {
        DatabaseError("Field '" + field.FieldName() + "' not found");
    }
    if (field.ReadOnly() || !recordset_->Columns()[static_cast<size_t>(col)].Writable()) {
        throw base::EDatabaseError("Field '" + field.DisplayLabel() + "' cannot be modified");
    }
    base::Variant stored =
        CoerceToColumn(value, recordset_->Columns()[static_cast<size_t>(col)].type);
    // Validation sees the value already converted to the column's kind and runs before anything is
    // stored. If it throws, the edit buffer, the changed flags and modified_ are as they were.
    field.Validate(stored);
    editValues_[static_cast<size_t>(col)] = stored;
    // The flag goes to UpdateRow and InsertRow with the values, and Post skips UpdateRow when no
    // flag is set. modified_ is what makes CheckBrowseMode post the record instead of cancelling
    // it.
    editChanged_[static_cast<size_t>(col)] = true;
    modified_ = true;
    if (field.OnChange) {
        field.OnChange(field);
    }
    DataEvent(TDataEvent::deFieldChange, &field);
}

void TDataSet::NotifyFocusControl(TField& field) {
    DataEvent(TDataEvent::deFocusControl, &field);
}

// ---------------------------------------------------------------- reading records

int TDataSet::MaxBufferCount() const {
    int n = 1;
    for (TDataSource* s : sources_) {
        for (TDataLink* l : s->Links()) {
            n = std::max(n, l->BufferCount());
        }
    }
    return n;
}

// Asks OnFilterRecord about one position. While dsFilter is set, ReadFieldValue serves the record
// at filterPos_, so the handler can use the fields as usual without moving the data set. The saved
// state is restored on both the normal and the throwing path.
bool TDataSet::PassesFilter(std::int64_t pos, bool& accept) {
    TDataSetState saved = state_;
    state_ = TDataSetState::dsFilter;
    filterPos_ = pos;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
    return accept;
}

// Finds the nearest visible record strictly beyond from in direction dir, or -1 when there is
// none. Passing -1 with +1 starts at the first record, and passing the record count with -1 starts
// at the last. Without a filter this is a bounds test alone.
std::int64_t TDataSet::ReadRecord(std::int64_t from, int dir) {
    const std::int64_t n = recordset_->RecordCount();
    std::int64_t cand = from + dir;
    if (!filtered_ || !OnFilterRecord) {
        return cand >= 0 && cand < n ? cand : -1;
    }
    bool accept = true;  // preset once a read; further records keep the previous answer
    try {
        for (; cand >= 0 && cand < n; cand += dir) {
            if (PassesFilter(cand, accept)) {
                return cand;
            }
        }
    } catch (const base::EAbort&) {
        return -1;
    } catch (const base::Exception& e) {
        // An error in the filter handler is shown once and ends the search as though no more
        // records were found, so one faulty handler does not raise a message for each remaining
        // record. EAbort ends it silently.
        base::ShowException(e);
    }
    return -1;
}

bool TDataSet::GetNextRecord() {
    std::int64_t from = crack_;
    if (!window_.empty()) {
        const Buffer& last = window_.back();
        // A new row carries the position of the record it stands before, so that record itself is
        // the next to read. Stepping back by one makes ReadRecord start with it.
        from = last.isNew ? last.pos - 1 : last.pos;
    }
    std::int64_t pos = ReadRecord(from, +1);
    if (pos < 0) {
        return false;
    }
    window_.push_back({pos, false});
    // A full window slides down: the top row leaves, and active_ drops by one to stay on the same
    // record.
    if (static_cast<int>(window_.size()) > MaxBufferCount()) {
        window_.erase(window_.begin());
        if (active_ > 0) {
            --active_;
        }
    }
    return true;
}

// Adds the record above the window, dropping the bottom row if the window is full. active_ is left
// alone although every row has moved down by one, so the caller must correct it: GetPriorRecords
// and Resync add one, StepThroughFilter sets it to 0.
bool TDataSet::GetPriorRecord() {
    std::int64_t from = window_.empty() ? crack_ : window_.front().pos;
    std::int64_t pos = ReadRecord(from, -1);
    if (pos < 0) {
        return false;
    }
    window_.insert(window_.begin(), Buffer{pos, false});
    if (static_cast<int>(window_.size()) > MaxBufferCount()) {
        window_.pop_back();
    }
    return true;
}

void TDataSet::GetNextRecords() {
    while (static_cast<int>(window_.size()) < MaxBufferCount() && GetNextRecord()) {
    }
}

void TDataSet::GetPriorRecords() {
    while (static_cast<int>(window_.size()) < MaxBufferCount() && GetPriorRecord()) {
        ++active_;
    }
}

void TDataSet::ClearBuffers() {
    window_.clear();
    active_ = 0;
    // Both flags set is the mark of an empty window. A caller that then reads records has to set
    // the flags to match.
    bof_ = eof_ = true;
}

std::int64_t TDataSet::ActivePos() const {
    return window_.empty() ? -1 : window_[static_cast<size_t>(active_)].pos;
}

// Rebuilds the window around pos, trying to keep the current record on row keepRow. It takes the
// first visible record at or after pos, else the nearest one before it. keepRow has to be below
// MaxBufferCount, or reading upwards would push the current record off the bottom.
void TDataSet::Resync(std::int64_t pos, int keepRow) {
    ClearBuffers();
    const std::int64_t n = recordset_->RecordCount();
    if (n > 0) {
        // The position may have vanished: after deleting record 9 of ten, nine are left and 9
        // becomes 8. The -1 of an empty window becomes 0.
        pos = std::clamp<std::int64_t>(pos, 0, n - 1);
        std::int64_t c = ReadRecord(pos - 1, +1);
        if (c < 0) {
            c = ReadRecord(pos, -1);
        }
        if (c >= 0) {
            window_.push_back({c, false});
            active_ = 0;
            // Standing on the first or last record does not set a flag here; MoveBy sets one when
            // a step finds nothing further.
            bof_ = eof_ = false;
            for (int i = 0; i < keepRow && GetPriorRecord(); ++i) {
                ++active_;
            }
            GetNextRecords();
            GetPriorRecords();
        }
    }
    DataEvent(TDataEvent::deDataSetChange);
    AssertInvariants();
}

void TDataSet::UpdateBufferCount() {
    if (!Active() || state_ != TDataSetState::dsBrowse || window_.empty()) {
        return;
    }
    int max = MaxBufferCount();
    // Shrinking gives up rows below the current one first, then rows from the top, so the current
    // record stays. With five rows, active_ 3 and a new height of 2, one row goes from the bottom
    // and two from the top, leaving active_ at 1.
    while (static_cast<int>(window_.size()) > max) {
        if (active_ < static_cast<int>(window_.size()) - 1) {
            window_.pop_back();
        } else {
            window_.erase(window_.begin());
            --active_;
        }
    }
    GetNextRecords();
    GetPriorRecords();
    DataEvent(TDataEvent::deDataSetChange);
    AssertInvariants();
}

// ---------------------------------------------------------------- moves

bool TDataSet::IsEmpty() const {
    return window_.empty();
}

// The part of First without CheckBrowseMode and the scroll events. SetFiltered calls it after its
// own browse check, and CursorChanged when the cursor's contents have changed.
void TDataSet::FirstNoCheck() {
    ClearBuffers();
    crack_ = -1;
    // Two reads: the first record, then the rows that fill the window.
    GetNextRecord();
    GetNextRecords();
    active_ = 0;
    bof_ = true;
    eof_ = window_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    AssertInvariants();
}

void TDataSet::First() {
    CheckBrowseMode();
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    FirstNoCheck();
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

void TDataSet::Last() {
    CheckBrowseMode();
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    ClearBuffers();
    // One past the last record, so the backward read that follows starts at the last one.
    crack_ = recordset_->RecordCount();
    GetPriorRecord();
    GetPriorRecords();
    active_ = window_.empty() ? 0 : static_cast<int>(window_.size()) - 1;
    // GetPriorRecords counted every prepend; the current record is the last one.
    eof_ = true;
    bof_ = window_.empty();
    DataEvent(TDataEvent::deDataSetChange);
    AssertInvariants();
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

// Returns the signed number of records actually moved, which is smaller than asked when an end is
// reached. From position 7 of ten records, MoveBy(5) stops at 9, sets eof_ and returns 2.
int TDataSet::MoveBy(int distance) {
    // 1. browse mode first
    CheckBrowseMode();
    assert(state_ == TDataSetState::dsBrowse);
    // 2. nothing to move
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) {
        return 0;
    }
    // An empty window has both flags set, so a record is current from here on.
    assert(!window_.empty());
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // 3. the step
    bof_ = eof_ = false;
    const MoveStep step =
        filtered_ && OnFilterRecord ? StepThroughFilter(distance) : JumpBy(distance);
    assert(step.moved == distance || (distance > 0 ? eof_ : bof_));
    assert(distance > 0 ? step.moved >= 0 && step.moved <= distance
                        : step.moved <= 0 && step.moved >= distance);
    // 4. the controls
    if (step.refill) {
        DataEvent(TDataEvent::deDataSetChange);
    } else {
        // The pointer argument carries the scroll distance itself, as an integer cast to a
        // pointer. It must not be dereferenced.
        DataEvent(TDataEvent::deDataSetScroll,
                  reinterpret_cast<const void*>(static_cast<std::intptr_t>(step.scroll)));
    }
    AssertInvariants();
    if (AfterScroll) {
        AfterScroll(*this);
    }
    return step.moved;
}

// Without a filter, positions are consecutive, so the target is computed instead of read step by
// step. A target beyond an end is held at that end and sets its flag; landing exactly on the last
// record leaves eof_ false.
TDataSet::MoveStep TDataSet::JumpBy(int distance) {
    const std::int64_t n = recordset_->RecordCount();
    const std::int64_t cur = ActivePos();
    std::int64_t target = cur + distance;
    if (target > n - 1) {
        target = n - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    MoveStep step{static_cast<int>(target - cur), false, 0};
    const std::int64_t front = window_.front().pos, back = window_.back().pos;
    if (target >= front && target <= back) {
        active_ = static_cast<int>(target - front);
        return step;
    }
    // The window is read anew around the target: the target last in it when moving forward,
    // first when moving back, and filled up from before it near the end.
    const int bc = MaxBufferCount();
    // With five rows showing 0 to 4 and record 4 current, moving by 2 gives target 6 and start 2,
    // so the window becomes 2 to 6 and scroll is 2. Moving by 6 gives start 6 and scroll 6, which
    // is at least a full window, so the controls are refilled.
    const std::int64_t start = distance > 0 ? std::max<std::int64_t>(0, target - bc + 1) : target;
    window_.clear();
    for (std::int64_t p = start; p < n && static_cast<int>(window_.size()) < bc; ++p) {
        window_.push_back({p, false});
    }
    active_ = static_cast<int>(target - start);
    while (static_cast<int>(window_.size()) < bc && window_.front().pos > 0) {
        window_.insert(window_.begin(), Buffer{window_.front().pos - 1, false});
        ++active_;
    }
    step.scroll = start - front;
    step.refill = step.scroll <= -bc || step.scroll >= bc;
    return step;
}

// With a filter, the distance to the target is unknown until each record has been tested, so it
// goes one visible record at a time. Moves inside the window leave scroll alone; each record read
// past an edge counts as one row of scroll.
TDataSet::MoveStep TDataSet::StepThroughFilter(int distance) {
    const size_t oldCount = window_.size();
    MoveStep step{0, false, 0};
    int d = distance;
    while (d > 0) {
        if (active_ < static_cast<int>(window_.size()) - 1) {
            ++active_;
        } else if (GetNextRecord()) {
            active_ = static_cast<int>(window_.size()) - 1;
            ++step.scroll;
        } else {
            eof_ = true;
            break;
        }
        --d;
        ++step.moved;
    }
    while (d < 0) {
        if (active_ > 0) {
            --active_;
        } else if (GetPriorRecord()) {
            active_ = 0;
            --step.scroll;
        } else {
            bof_ = true;
            break;
        }
        ++d;
        --step.moved;
    }
    // A window that was not yet full grows instead of sliding, and a scroll distance would not
    // describe that, so the controls are told to refill.
    step.refill = window_.size() != oldCount;
    return step;
}

void TDataSet::MoveToBuffer(int buffer) {
    CheckActive();
    if (buffer == active_ || buffer < 0 || buffer >= BufferRecordCount()) {
        return;
    }
    // The row is copied because CheckBrowseMode may post or cancel, and both can rebuild window_.
    Buffer target = window_[static_cast<size_t>(buffer)];
    const bool newRecordAbove = state_ == TDataSetState::dsInsert && active_ < buffer;
    const std::int64_t countBefore = recordset_->RecordCount();
    CheckBrowseMode();
    // A new record saved above the target now stands before it: the target moved down one.
    if (newRecordAbove && recordset_->RecordCount() == countBefore + 1) {
        ++target.pos;
    }
    for (int i = 0; i < BufferRecordCount(); ++i) {
        const Buffer& b = window_[static_cast<size_t>(i)];
        if (b.pos == target.pos && !b.isNew) {
            if (i != active_) {
                MoveBy(i - active_);
            }
            return;
        }
    }
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // The target fell out of the rebuilt window, so it is fetched by position and put back on the
    // row that was asked for, as far as the records above it allow.
    Resync(target.pos, buffer);
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

std::int64_t TDataSet::RecordCount() const {
    CheckActive();
    return recordset_->RecordCount();
}

// One-based, with -1 when there is no current record or when it is a new one that has no number
// yet.
std::int64_t TDataSet::RecNo() const {
    if (!Active() || window_.empty() || state_ == TDataSetState::dsInsert) {
        return -1;
    }
    return ActivePos() + 1;
}

// Scans the whole cursor from its first record, not from the current one, and makes the first
// match current. If nothing matches, the current record stays and no scroll event fires. A record
// being edited is posted or cancelled first.
bool TDataSet::Locate(const std::string& fieldNames, const std::vector<base::Variant>& values) {
    CheckBrowseMode();
    std::vector<TField*> keys;
    size_t start = 0;
    while (true) {
        size_t end = fieldNames.find(';', start);
        keys.push_back(FieldByName(
            fieldNames.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (keys.size() != values.size()) {
        DatabaseError("Locate needs one value for each key field");
    }
    const std::int64_t n = recordset_->RecordCount();
    for (std::int64_t p = 0; p < n; ++p) {
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k) {
            match = SameValue(recordset_->ValueAt(p, static_cast<size_t>(keys[k]->ColumnIndex())),
                              values[k]);
        }
        if (!match) {
            continue;
        }
        // The keys are compared before the filter runs, so the handler is called just for matching
        // records. accept is preset to true for each of them, unlike in ReadRecord.
        if (filtered_ && OnFilterRecord) {
            bool accept = true;
            try {
                if (!PassesFilter(p, accept)) {
                    continue;
                }
            } catch (const base::Exception& e) {
                base::ShowException(e);
                return false;
            }
        }
        if (BeforeScroll) {
            BeforeScroll(*this);
        }
        // Puts the found record near the middle of the window: with ten rows, up to four are
        // placed above it.
        Resync(p, (MaxBufferCount() - 1) / 2);
        if (AfterScroll) {
            AfterScroll(*this);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- changing records

bool TDataSet::CanModify() const {
    return Active() && recordset_ && recordset_->CanModify();
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) {
        DatabaseError(kReadOnly);
    }
}

void TDataSet::CheckEditing() const {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        DatabaseError(kNotEditing);
    }
}

void TDataSet::SetState(TDataSetState state) {
    if (state_ == state) {
        return;
    }
    // Changing state also clears modified_, so each edit starts as unmodified. Setting the current
    // state again does nothing and sends no event.
    state_ = state;
    modified_ = false;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::Edit() {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        return;
    }
    CheckActive();
    if (window_.empty()) {
        Insert();
        return;
    }
    CheckCanModify();
    if (BeforeEdit) {
        BeforeEdit(*this);
    }
    const size_t cols = recordset_->Columns().size();
    // The buffer is filled before SetState, because from dsEdit on ReadFieldValue reads from it,
    // and the state event may make controls read at once.
    editValues_.assign(cols, base::Variant());
    for (size_t c = 0; c < cols; ++c) {
        editValues_[c] = recordset_->ValueAt(ActivePos(), c);
    }
    editChanged_.assign(cols, false);
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange);
    AssertInvariants();
    if (AfterEdit) {
        AfterEdit(*this);
    }
}

void TDataSet::Insert() {
    BeginNewRecord(false);
}
void TDataSet::Append() {
    BeginNewRecord(true);
}

void TDataSet::BeginNewRecord(bool append) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert) {
        BeforeInsert(*this);
    }
    const std::int64_t n = recordset_->RecordCount();
    const int bc = MaxBufferCount();
    if (append || window_.empty()) {
        // The new record stands after the last; the records before it fill the window.
        window_.clear();
        // An appended record gets position n, one past the last. An insert into an empty window
        // gets 0, also when the cursor has records but the filter hides them all.
        window_.push_back({append ? n : (n > 0 ? ActivePos() : 0), true});
        if (!append && n > 0) {
            window_.back().pos = 0;
        }
        active_ = 0;
        crack_ = append ? n : 0;
        if (append) {
            GetPriorRecords();
        }
        eof_ = append;
        bof_ = !append;
    } else {
        const std::int64_t pos = ActivePos();
        window_.insert(window_.begin() + active_, Buffer{pos, true});
        // The extra row is taken off the bottom. With a one-row window that is the former current
        // record, but the new row carries its position, so Cancel can still find it.
        if (static_cast<int>(window_.size()) > bc) {
            if (active_ < static_cast<int>(window_.size()) - 1) {
                window_.pop_back();
            } else {
                window_.erase(window_.begin());
                --active_;
            }
        }
    }
    const size_t cols = recordset_->Columns().size();
    editValues_.assign(cols, base::Variant::Null());
    editChanged_.assign(cols, false);
    // state_ is set directly, not through SetState, so that the controls hear nothing until
    // DoOnNewRecord has put in its starting values.
    state_ = TDataSetState::dsInsert;
    try {
        DoOnNewRecord();
    } catch (...) {
        // The new record is refused: back to the record the data set was on.
        Cancel();
        throw;
    }
    // Starting values written by DoOnNewRecord do not count as changes. A new record left
    // untouched is therefore cancelled by CheckBrowseMode instead of being saved.
    modified_ = false;
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    AssertInvariants();
    if (AfterInsert) {
        AfterInsert(*this);
    }
}

void TDataSet::DoOnNewRecord() {
    if (OnNewRecord) {
        OnNewRecord(*this);
    }
}

void TDataSet::UpdateRecord() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::Post() {
    CheckActive();
    // Asks the links to hand over pending input first, so that it is part of what gets stored.
    UpdateRecord();
    CheckEditing();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (BeforePost) {
        BeforePost(*this);
    }
    const Buffer current = window_[static_cast<size_t>(active_)];
    std::int64_t pos = current.pos;
    if (state_ == TDataSetState::dsInsert) {
        // Insertion may put the row somewhere other than the requested position, so the returned
        // one is used for Resync. If the cursor throws, the edit buffer and state are still intact
        // and the record remains open for editing.
        pos = recordset_->InsertRow(current.pos, editValues_, editChanged_);
    } else if (std::find(editChanged_.begin(), editChanged_.end(), true) != editChanged_.end()) {
        recordset_->UpdateRow(current.pos, editValues_, editChanged_);
    }
    editValues_.clear();
    editChanged_.clear();
    SetState(TDataSetState::dsBrowse);
    Resync(pos, active_);
    if (AfterPost) {
        AfterPost(*this);
    }
}

void TDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    if (BeforeCancel) {
        BeforeCancel(*this);
    }
    const Buffer current = window_[static_cast<size_t>(active_)];
    const bool wasInsert = state_ == TDataSetState::dsInsert;
    editValues_.clear();
    editChanged_.clear();
    SetState(TDataSetState::dsBrowse);
    // The placeholder row is removed and the window rebuilt at its position, where the former
    // current record stands. For an appended row that position equals the count, so the last
    // record is taken. Cancelling an edit changed no stored record, so refreshing the one row is
    // enough.
    if (wasInsert) {
        window_.erase(window_.begin() + active_);
        const std::int64_t n = recordset_->RecordCount();
        std::int64_t pos = current.pos < n ? current.pos : n - 1;
        int row = std::max(0, std::min(active_, static_cast<int>(window_.size()) - 1));
        Resync(pos, row);
    } else {
        DataEvent(TDataEvent::deRecordChange);
    }
    AssertInvariants();
    if (AfterCancel) {
        AfterCancel(*this);
    }
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (window_.empty()) {
        DatabaseError(kEmpty);
    }
    CheckCanModify();
    // The event is sent without calling CheckBrowseMode, which would post a pending edit to a
    // record about to be deleted. The edit buffer is dropped below instead.
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (BeforeDelete) {
        BeforeDelete(*this);
    }
    const std::int64_t pos = ActivePos();
    recordset_->DeleteRow(pos);
    editValues_.clear();
    editChanged_.clear();
    SetState(TDataSetState::dsBrowse);
    // The record after the deleted one has moved into its position, so resyncing there makes it
    // current; after deleting the last record, Resync falls back to the new last one.
    Resync(pos, active_);
    if (AfterDelete) {
        AfterDelete(*this);
    }
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    const std::int64_t pos = ActivePos();
    recordset_->Requery();
    // The place is kept by position, not by key, so if the requery brings other rows, a different
    // record may be current.
    Resync(pos, active_);
}

// Run before anything that leaves the current record. UpdateRecord comes first because input still
// held in a control may set modified_, which decides between Post and Cancel.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        UpdateRecord();
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    } else if (state_ == TDataSetState::dsSetKey) {
        SetState(TDataSetState::dsBrowse);
    }
}

// For subclasses whose cursor has been sorted or restricted anew: the positions in the window no
// longer stand for the same records, so reading restarts at the first one.
void TDataSet::CursorChanged() {
    if (!Active()) {
        return;
    }
    FirstNoCheck();
}

// ---------------------------------------------------------------- filtering

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) {
        return;
    }
    if (Active()) {
        // A pending edit is settled while the old filter still applies, and only then does the
        // flag change.
        CheckBrowseMode();
        filtered_ = filtered;
        FirstNoCheck();
    } else {
        filtered_ = filtered;
    }
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls() {
    ++disableCount_;
}

void TDataSet::EnableControls() {
    // Calls nest, so events resume when the outermost pair closes; a surplus call is ignored.
    // Whatever was held back is replaced by one state event and one full refresh.
    if (disableCount_ == 0) {
        return;
    }
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        DataEvent(TDataEvent::deUpdateState);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::AttachSource(TDataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
}

void TDataSet::DetachSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TDataSet::DataEvent(TDataEvent event, const void* info) {
    // These three still get through while controls are disabled, since they collect pending input
    // and settle edits, or move the focus. Holding back deUpdateRecord would make Post lose what
    // was typed.
    if (disableCount_ > 0 && event != TDataEvent::deUpdateRecord &&
        event != TDataEvent::deCheckBrowseMode && event != TDataEvent::deFocusControl) {
        changedWhileDisabled_ = true;
        return;
    }
    auto sources = sources_;
    for (TDataSource* s : sources) {
        // A handler may detach a source while the copy is being walked, so each one is looked up
        // again and skipped if it has gone.
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) {
            s->NotifyLinks(event, info);
        }
    }
}

}  // namespace db
