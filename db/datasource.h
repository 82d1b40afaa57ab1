// TDataSource and TDataLink: how a data set tells the controls that show it what changed.
//
// A control owns a TDataLink subclass and points it at a data source; the data source forwards
// every event of its data set to each of its links. A link declares how many records it shows
// (BufferCount); the data set keeps at least that many records read around the current one, and
// each link sees a window of them (FirstRecord .. FirstRecord+RecordCount-1) that contains the
// current record.
#pragma once

#include <functional>
#include <vector>

#include "base/component.h"

namespace db {

class TDataSet;
class TDataSource;
class TField;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsFilter };

// What happened, as the data set reports it to the links.
enum class TDataEvent {
    deFieldChange,      // a field's value changed (info: the field)
    deRecordChange,     // the current record's values changed or were re-read (info: null)
    deDataSetChange,    // the records shown changed: refill from scratch
    deDataSetScroll,    // the current record moved; the records shown scrolled by info distance
    deLayoutChange,     // the fields changed
    deUpdateRecord,     // write pending control edits into the fields now (before a save)
    deUpdateState,      // the state changed (browse, edit, insert)
    deCheckBrowseMode,  // about to leave the record: controls finish what they edit
    deFocusControl,     // move the focus to the control of this field (info: the field)
    deActiveChange,     // opened or closed
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The data source is set, enabled, and its data set open.
    bool Active() const;
    bool Editing() const;  // the data set is in edit or insert state

    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int count);
    // The records this link shows: how many, and which of them is current (0-based).
    int RecordCount() const;
    int ActiveRecord() const;
    // The data set's buffer index of this link's first record.
    int FirstRecord() const { return firstRecord_; }

    // Puts the data set into edit state (when the data source allows it); true when editing.
    bool Edit();
    // Asks the link's control to write its pending edit into the field (deUpdateRecord).
    void UpdateRecord();
    // Scrolls the data set so that this link's row `row` is current (a grid click).
    void MoveToRow(int row);

    // Called by the data set, through the data source.
    void DataEvent(TDataEvent event, const void* info);

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) {
        (void)distance;
        DataSetChanged();
    }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void FocusControl(TField* field) { (void)field; }

private:
    friend class TDataSet;
    void UpdateRange();  // keeps the current record inside this link's window

    TDataSource* dataSource_ = nullptr;
    int bufferCount_ = 1;
    int firstRecord_ = 0;
    bool editing_ = false;
    bool updating_ = false;
};

class TDataSource : public base::TComponent {
public:
    explicit TDataSource(base::TComponent* owner = nullptr);
    ~TDataSource() override;
    std::string ClassName() const override { return "TDataSource"; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    TDataSetState State() const;
    // Puts the data set into edit state when AutoEdit allows it (typing into a control).
    void Edit();

    const std::vector<TDataLink*>& Links() const { return links_; }
    void Notification(base::TComponent* component, base::Operation operation) override;

    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;

private:
    friend class TDataLink;
    friend class TDataSet;
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void NotifyLinks(TDataEvent event, const void* info);

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

}  // namespace db
