// TDataSet: an ordered set of records with a current record, two end flags, a state, fields,
// and a window of records read around the current one for the controls that show it.
//
// States:
//   dsInactive  closed; every operation but Open raises "<name>: Cannot perform this operation
//               on a closed dataset"
//   dsBrowse    open, nothing being changed
//   dsEdit      the current record is being changed (values held in the edit buffer)
//   dsInsert    a new record is being entered before the current one (or appended at the end)
//   dsSetKey    a search key is being entered (no program of the suite enters it; kept so that
//               the master-detail link can leave a master in it alone)
//   dsFilter    transient, while OnFilterRecord runs: fields read the record under test
//
// The end flags after each operation:
//   operation              current record                 BOF      EOF
//   Open, First            the first record               set      clear (set if empty)
//   Last                   the last record                clear    set   (BOF set if empty)
//   MoveBy(n), Next, Prior
//     1. browse-mode step first: a changed record is posted, an unchanged edit or insert dropped
//     2. n = 0, or n > 0 with EOF set, or n < 0 with BOF set: nothing moves, flags kept, no
//        scroll reported
//     3. else both cleared, then step; a step forward that finds no further record sets EOF and
//        stops, a step back that finds none sets BOF; the current record is the last reached
//     4. the controls are told (scroll, or refill when the records shown changed)
//   Without a filter a move of any count costs no step per record.
//
// Invariants between operations (asserted in debug builds, AssertInvariants):
//   - closed: no window, no edit values, both end flags set, nothing modified
//   - open: a cursor; an empty window has both end flags set and current buffer 0, a window
//     of records has its current buffer inside it
//   - the window's records stand in view order, each after the one before; a new record shares
//     its position with the record after it
//   - a buffer holds the new record exactly while inserting, and it is the current one; an edit
//     stands on a record read from the cursor
//   - while editing or inserting, one edit value and one changed flag per column; otherwise
//     none, and nothing modified
//
// Reading records (the filter): every read from the cursor of a record that is not yet in the
// window asks OnFilterRecord while Filtered is on. A record that fails is skipped and the read
// goes on in the same direction. Accept is preset to true at the start of each read and keeps
// the previous record's answer for further records of the same read. An error raised in the
// test ends the read: it is shown in the error box and the read counts as having found nothing.
// First and Last each read twice (the first record, then the rows that fill the window).
//
// Saving (Post): the controls write their pending edits (deUpdateRecord), BeforePost runs, then
// the record is written through the cursor at once; any error leaves the record in its edit or
// insert state with every value kept. Cancel drops the changes without a check. Close, also when
// the data set is destroyed, cancels an edit or insert.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "base/bytes.h"
#include "base/component.h"
#include "base/variant.h"
#include "db/datasource.h"
#include "db/fields.h"

namespace db {

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;

class TDataSet : public base::TComponent {
public:
    explicit TDataSet(base::TComponent* owner = nullptr);
    ~TDataSet() override;
    std::string ClassName() const override { return "TDataSet"; }

    // --- opening and closing ---
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    // Opening while the window is loading is deferred to Loaded(), where a failure is shown in
    // the error box and the data set stays closed while loading goes on.
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    void Loaded() override;
    TDataSetState State() const { return state_; }

    // --- fields ---
    const std::vector<TField*>& Fields() const { return fields_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // The field of this name (regardless of ASCII case), or null.
    TField* FindField(const std::string& name) const;
    // As FindField; raises "<name>: Field '<fieldName>' not found" when there is none.
    TField* FieldByName(const std::string& name) const;
    // The value of a field by name; several names separated by ";" give an array of values.
    // A filter's test reading the field last found by the same name reads the cell straight
    // from the cursor, inline (what the field's Value reads there: the record under the test).
    base::Variant FieldValues(const std::string& names) const {
        if (state_ == TDataSetState::dsFilter && lastLookup_.oneName && lastLookup_.Holds(names)) {
            const TField& field = *lastLookup_.field;
            const int col = field.ColumnIndex();
            if (field.DataSet() == this && !field.ValidatingValue() && col >= 0) {
                return recordset_->ValueAt(filterPos_, static_cast<size_t>(col));
            }
        }
        return FieldValuesOf(names);
    }
    // Declared field components (the window definition) are the only fields when present.
    void AddDeclaredField(TField* field);
    void RemoveField(TField* field);
    // The field list or a field's name changed: a name may now find another field.
    void ForgetFieldLookup() { lastLookup_ = {}; }

    // --- flags and moves ---
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Returns the number of records actually moved.
    int MoveBy(int distance);
    // The number of records in the cursor (before any filter), and the current one's (1-based;
    // -1 while inserting or filtering).
    std::int64_t RecordCount() const;
    std::int64_t RecNo() const;
    // Finds the first record (in the data set's order) whose fields equal the values; makes it
    // current and returns true, or leaves the position and returns false.
    bool Locate(const std::string& fieldNames, const std::vector<base::Variant>& values);

    // --- changing records ---
    bool CanModify() const;
    bool Modified() const { return modified_; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Re-reads the records from the database (a changed record is saved first).
    void Refresh();
    // Posts a changed record, drops an unchanged edit or insert (every move does this first).
    void CheckBrowseMode();
    // Raises the closed-data-set error when not open.
    void CheckActive() const;
    // Asks the controls to write their pending edits into the fields.
    void UpdateRecord();

    // --- filtering ---
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);

    // --- controls ---
    // Stops and resumes telling the controls; EnableControls refills them once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // Values of the record at a window buffer (for controls drawing several rows).
    base::Variant BufferValue(int buffer, const TField& field) const;
    // Whether the buffer holds the record being inserted.
    bool BufferIsNew(int buffer) const;
    int BufferRecordCount() const { return static_cast<int>(window_.size()); }
    int ActiveBuffer() const { return active_; }
    // Makes the record in window buffer `buffer` current (a click on a grid row).
    void MoveToBuffer(int buffer);
    // A link changed how many records it shows: read more, or keep fewer, around the current one.
    void UpdateBufferCount();

    // --- events ---
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforePost, AfterPost,
        BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeEdit, AfterEdit, BeforeInsert,
        AfterInsert, BeforeScroll, AfterScroll, OnNewRecord;
    TFilterRecordEvent OnFilterRecord;

    // --- for fields ---
    base::Variant ReadFieldValue(const TField& field) const;
    void WriteFieldValue(TField& field, const base::Variant& value);
    base::Variant ReadOldValue(const TField& field) const;
    void NotifyFocusControl(TField& field);
    void Notification(base::TComponent* component, base::Operation operation) override;

    // --- for data sources ---
    void AttachSource(TDataSource* source);
    void DetachSource(TDataSource* source);
    // Raises a data set error: "<name>: <message>".
    [[noreturn]] void DatabaseError(const std::string& message) const;

protected:
    // Opens the cursor (the subclass makes `recordset_` ready). Throws on failure.
    virtual void InternalOpen() = 0;
    virtual void InternalClose();
    // The cursor's records changed from outside (a restriction, a re-run): refill from the first.
    void CursorChanged();
    // Builds the fields from the recordset's columns (or binds the declared ones).
    void BindFields();
    // Hooks for subclasses around the data set's own steps. DoAfterOpen runs once the cursor is
    // open and the fields bound, before the first records are read (a sort or restriction goes
    // here).
    virtual void DoAfterOpen() {}
    virtual void DoOnNewRecord();
    virtual void DataEventHook(TDataEvent event, const void* info) {
        (void)event;
        (void)info;
    }

    std::unique_ptr<ado::Recordset> recordset_;

private:
    struct Buffer {
        std::int64_t pos = 0;  // view position; for a new record the position it stands before
        bool isNew = false;
    };

    // What a move's step did: the records moved, and how the controls are told (the window
    // read anew, or scrolled by `scroll` rows).
    struct MoveStep {
        int moved = 0;
        bool refill = false;
        std::int64_t scroll = 0;
    };
    // The step of MoveBy without a filter, straight to the target, and with one, record by
    // record; each sets the end flag where it stops short.
    MoveStep JumpBy(int distance);
    MoveStep StepThroughFilter(int distance);
    // The invariants tabled above; nothing in a release build.
    void AssertInvariants() const;

    // FieldValues other than a filter's test reading the field last found.
    base::Variant FieldValuesOf(const std::string& names) const;
    // FieldValues for a name other than the one last found: looked up, or several names.
    base::Variant FieldValuesByName(const std::string& names) const;
    void SetState(TDataSetState state);
    void DataEvent(TDataEvent event, const void* info = nullptr);
    int MaxBufferCount() const;
    // A read from the cursor: the next (dir +1) or prior (-1) record after `from` that passes
    // the filter, or -1 when none (also after an error in the test, which is shown).
    std::int64_t ReadRecord(std::int64_t from, int dir);
    bool PassesFilter(std::int64_t pos, bool& accept);
    bool GetNextRecord();
    bool GetPriorRecord();
    void GetNextRecords();
    void GetPriorRecords();
    void ClearBuffers();
    // Reads the window anew around `pos` (or the nearest record that passes), keeping the
    // current record `keepRow` rows below the top when there are records enough.
    void Resync(std::int64_t pos, int keepRow);
    void FirstNoCheck();
    void CheckEditing() const;
    void CheckCanModify() const;
    void FreeDefaultFields();
    std::int64_t ActivePos() const;
    void BeginNewRecord(bool append);

    TDataSetState state_ = TDataSetState::dsInactive;
    bool bof_ = true;
    bool eof_ = true;
    bool filtered_ = false;
    bool modified_ = false;
    bool openPending_ = false;  // stored active: opens in Loaded()
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
    std::vector<TField*> fields_;
    // The last name FindField was asked for, exactly as given, and what it found; a handler that
    // reads a field by name on every record asks the same. Forgotten whenever fields_ or a
    // field's name changes.
    struct FieldLookup {
        std::string name;
        TField* field = nullptr;
        bool oneName = false;  // no ";": FieldValues reads it as one field too
        bool Holds(const std::string& asked) const {
            return field != nullptr && base::SameBytes(asked, name);
        }
    };
    mutable FieldLookup lastLookup_;
    std::vector<std::unique_ptr<TField>> defaultFields_;  // made at open when none declared
    bool declaredFields_ = false;
    std::vector<Buffer> window_;             // records read around the current one, in view order
    int active_ = 0;                         // index of the current record in window_
    std::vector<base::Variant> editValues_;  // the record being edited or inserted
    std::vector<bool> editChanged_;
    std::int64_t filterPos_ = -1;  // the record under the filter test
    std::int64_t crack_ = -1;      // where reading goes on while the window is empty
    std::vector<TDataSource*> sources_;
};

}  // namespace db
