// The item model over a base::TStrings; see strings_model.h.
#include "forms/strings_model.h"

#include <algorithm>

namespace forms {

// The row count and edit count start from the items as they are now, so lines already present need
// no announcement. `items` is kept by reference and must outlive the model.
StringsModel::StringsModel(const base::TStrings& items,
                           std::function<QString(const std::string&)> display)
    : items_(items), display_(std::move(display)), shown_(items.Count()), edits_(items.Edits()) {}

// Answers with the announced count, not items_.Count(): Qt views expect it to change only between
// the begin and end calls.
int StringsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant StringsModel::data(const QModelIndex& index, int role) const {
    // Until a removal is announced, views may still ask for rows that items_ no longer has.
    if (!index.isValid() || index.row() >= items_.Count()) {
        return {};
    }
    const std::string item = items_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return display_ ? display_(item) : QString::fromStdString(item);
    }
    if (role == Qt::EditRole) {
        return QString::fromStdString(item);
    }
    return {};
}

void StringsModel::ItemsChanged() {
    int count = items_.Count();
    // With 5 rows shown and 3 items left, rows 3 to 4 are removed and, if edited, rows 0 to 2 are
    // announced as changed.
    int kept = std::min(count, shown_);
    if (count > shown_) {
        beginInsertRows(QModelIndex(), shown_, count - 1);
        shown_ = count;
        endInsertRows();
    } else if (count < shown_) {
        beginRemoveRows(QModelIndex(), count, shown_ - 1);
        shown_ = count;
        endRemoveRows();
    }
    // Lines only added at the end leave the rows the views know as they were.
    const bool edited = items_.Edits() != edits_;
    edits_ = items_.Edits();
    if (kept > 0 && edited) {
        emit dataChanged(index(0), index(kept - 1));
    }
}

void StringsModel::ItemsChangedSoon() {
    // This also announces pending additions; the call still queued then finds nothing new.
    if (items_.Edits() != edits_ || items_.Count() < shown_) {
        ItemsChanged();
        return;
    }
    if (items_.Count() > shown_ && !queued_) {
        queued_ = true;
        // Queued to this model: it goes with the model, and the call with it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                queued_ = false;
                ItemsChanged();
            },
            Qt::QueuedConnection);
    }
}

void StringsModel::DisplayChanged() {
    // Brings shown_ up to date first, so the range below covers every current row.
    ItemsChanged();
    if (shown_ > 0) {
        emit dataChanged(index(0), index(shown_ - 1));
    }
}

}  // namespace forms
