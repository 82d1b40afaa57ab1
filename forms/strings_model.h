// A Qt list model that shows a base::TStrings: the list box's and the combo box's items. The
// TStrings stays the one copy of the items; the model reads it and is told after each change.
// Internal to forms/.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <functional>
#include <string>

#include "base/strings.h"

namespace forms {

class StringsModel : public QAbstractListModel {
public:
    // `display` turns an item into what is drawn (a list box draws tabs as blanks); null: as is.
    explicit StringsModel(const base::TStrings& items,
                          std::function<QString(const std::string&)> display = {});

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Tells the views that the items changed: rows added at or removed from the end are announced
    // as such (so an Add keeps the selection and the scroll position), and every row that stayed
    // is announced as changed, unless the items were only added to since the last call. Call it
    // after every change of the TStrings.
    void ItemsChanged();
    // As ItemsChanged, except that lines only added at the end since the views were last told
    // are announced together, once the event loop next turns (a queued call) or at the next
    // ItemsChanged, whichever comes first: a handler that adds many lines shows them all at its
    // end, as nothing is drawn while it runs. Any other change is announced at once.
    void ItemsChangedSoon();
    // Tells the views that every row is to be drawn anew (what `display` makes of them changed).
    void DisplayChanged();

private:
    const base::TStrings& items_;
    std::function<QString(const std::string&)> display_;
    int shown_ = 0;            // the row count the views know
    std::uint64_t edits_ = 0;  // the items' Edits() when the views were last told
    bool queued_ = false;      // an ItemsChanged is queued for the event loop's next turn
};

}  // namespace forms
