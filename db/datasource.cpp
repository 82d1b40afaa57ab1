/*
 * Carries data set events to the controls and control requests back to the data set. A data set's
 * events reach a source's NotifyLinks, which passes them to the attached links and then to the
 * source's own handlers; each link turns an event into a call such as RecordChanged or
 * DataSetScrolled. Several links can share one window of records, so each keeps its own first row
 * and row count within it. Link and source hold plain pointers to each other, kept in step by
 * SetDataSource, AddLink and RemoveLink.
 */
#include "db/datasource.h"

#include <algorithm>

#include "db/dataset.h"

namespace db {

TDataLink::~TDataLink() {
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (dataSource_ == source) {
        return;
    }
    if (dataSource_) {
        dataSource_->RemoveLink(this);
    }
    dataSource_ = source;
    if (dataSource_) {
        dataSource_->AddLink(this);
    }
    // Takes the new source's state without calling EditingChanged, so the next deUpdateState is
    // compared with this source and not the previous one.
    editing_ = Editing();
    firstRecord_ = 0;
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    TDataSet* ds = DataSet();
    return ds && dataSource_->Enabled() && ds->Active();
}

bool TDataLink::Editing() const {
    TDataSet* ds = DataSet();
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

void TDataLink::SetBufferCount(int count) {
    if (count < 1) {
        count = 1;
    }
    if (count == bufferCount_) {
        return;
    }
    bufferCount_ = count;
    if (Active()) {
        DataSet()->UpdateBufferCount();
    }
}

int TDataLink::RecordCount() const {
    if (!Active()) {
        return 0;
    }
    int n = DataSet()->BufferRecordCount() - firstRecord_;
    // With 10 records in the window, firstRecord_ 7 and bufferCount_ 5, the link shows 3 rows; the
    // lower bound gives 0 when the window has shrunk below firstRecord_.
    return std::max(0, std::min(n, bufferCount_));
}

int TDataLink::ActiveRecord() const {
    if (!Active()) {
        return 0;
    }
    return DataSet()->ActiveBuffer() - firstRecord_;
}

bool TDataLink::Edit() {
    // The request can be turned down without an error, when AutoEdit is off or the source is
    // disabled, so callers must look at the result.
    if (dataSource_ && !Editing()) {
        dataSource_->Edit();
    }
    return Editing();
}

void TDataLink::UpdateRecord() {
    // While the control writes its value, DataEvent drops field and record changes for this link,
    // so the control is not redrawn from its own write. The flag must also be cleared on an error,
    // or the link would stay deaf to later changes.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::MoveToRow(int row) {
    if (Active()) {
        DataSet()->MoveToBuffer(firstRecord_ + row);
    }
}

// Slides the link's rows by the least that keeps the current record among them. With bufferCount_
// 5 and firstRecord_ 0, current buffer 7 gives first row 3, showing buffers 3 to 7.
void TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) {
        firstRecord_ = 0;
        return;
    }
    int active = ds->ActiveBuffer();
    int count = ds->BufferRecordCount();
    if (active < firstRecord_) {
        firstRecord_ = active;
    }
    if (active >= firstRecord_ + bufferCount_) {
        firstRecord_ = active - bufferCount_ + 1;
    }
    // Leaves no blank rows at the end while records remain above: first row 3 with 5 rows and only
    // 6 records becomes 1.
    if (firstRecord_ > 0 && firstRecord_ + bufferCount_ > count) {
        firstRecord_ = std::max(0, count - bufferCount_);
    }
    if (firstRecord_ < 0) {
        firstRecord_ = 0;
    }
}

void TDataLink::DataEvent(TDataEvent event, const void* info) {
    switch (event) {
        case TDataEvent::deActiveChange:
            firstRecord_ = 0;
            UpdateRange();
            editing_ = Editing();
            ActiveChanged();
            break;
        case TDataEvent::deUpdateState: {
            bool now = Editing();
            // Only entering or leaving editing counts; going from dsEdit to dsInsert tells the
            // control nothing.
            if (now != editing_) {
                editing_ = now;
                EditingChanged();
            }
            break;
        }
        case TDataEvent::deFieldChange:
        case TDataEvent::deRecordChange:
            if (!updating_) {
                RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
            }
            break;
        case TDataEvent::deDataSetChange:
            UpdateRange();
            DataSetChanged();
            break;
        case TDataEvent::deDataSetScroll: {
            int before = firstRecord_;
            UpdateRange();
            (void)before;
            // For a scroll, info is the row count itself packed into the pointer, and must not be
            // dereferenced.
            DataSetScrolled(static_cast<int>(reinterpret_cast<std::intptr_t>(info)));
            break;
        }
        case TDataEvent::deLayoutChange:
            UpdateRange();
            LayoutChanged();
            break;
        case TDataEvent::deUpdateRecord:
            UpdateRecord();
            break;
        case TDataEvent::deCheckBrowseMode:
            CheckBrowseMode();
            break;
        case TDataEvent::deFocusControl:
            FocusControl(static_cast<TField*>(const_cast<void*>(info)));
            break;
    }
}

TDataSource::TDataSource(base::TComponent* owner) : base::TComponent(owner) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // Each SetDataSource(nullptr) erases its link from links_, so the loop needs a copy.
    auto links = links_;
    for (TDataLink* l : links) {
        l->SetDataSource(nullptr);
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) {
        return;
    }
    if (dataSet_) {
        dataSet_->DetachSource(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AttachSource(this);
    }
    NotifyLinks(TDataEvent::deActiveChange, nullptr);
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    NotifyLinks(TDataEvent::deActiveChange, nullptr);
}

TDataSetState TDataSource::State() const {
    // A disabled source reports dsInactive even over an open data set, which also stops Edit
    // below.
    return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
    if (autoEdit_ && dataSet_ && State() == TDataSetState::dsBrowse) {
        dataSet_->Edit();
    }
}

void TDataSource::Notification(base::TComponent* component, base::Operation operation) {
    // Lets go of a data set that is being removed, so dataSet_ does not dangle.
    if (operation == base::Operation::Remove && component == dataSet_) {
        SetDataSet(nullptr);
    }
}

void TDataSource::AddLink(TDataLink* link) {
    links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::NotifyLinks(TDataEvent event, const void* info) {
    // A link may detach itself while told; work on a copy.
    auto links = links_;
    for (TDataLink* l : links) {
        // A link dropped by an earlier link's handler may already be destroyed; the copy still
        // holds its pointer, so it is looked up in the live list first.
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) {
            l->DataEvent(event, info);
        }
    }
    if (event == TDataEvent::deUpdateState && OnStateChange) {
        OnStateChange(*this);
    }
    if ((event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll ||
         event == TDataEvent::deRecordChange || event == TDataEvent::deFieldChange) &&
        OnDataChange) {
        // Only deFieldChange names a field; null means the whole record may differ.
        OnDataChange(*this, event == TDataEvent::deFieldChange
                                ? static_cast<TField*>(const_cast<void*>(info))
                                : nullptr);
    }
}

}  // namespace db
