// TListBox: a list of text items. Items is the list itself: an item added there is in it at once
// and shows at the end, nothing else in the list changing (the selection and the scroll position
// stay). Items added at the end are told to the view together when the event loop next turns (so
// a handler that adds half a million lines pays Qt's insert once, as nothing is drawn while it
// runs), and at once when anything needs the view to agree: the selection (ItemIndex), the item
// height, the view being shown, and any other change of the items. With TabWidth 0 (no tab stops)
// a tab in an item is drawn as a blank; Items keeps the exact text.
#pragma once

#include <memory>
#include <string>

#include "base/strings.h"
#include "forms/control.h"

class QListView;

namespace forms {

class StringsModel;

class TListBox : public TWinControl {
public:
    explicit TListBox(base::TComponent* owner);
    ~TListBox() override;

    base::TStrings& Items() { return items_; }
    const base::TStrings& Items() const { return items_; }
    // The text drawn for item `index`: the item with its tabs laid out as TabWidth says.
    std::string DisplayText(int index) const;

    // The selected item, -1 for none. SetItemIndex(-1) clears the selection.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The height of every item, in pixels.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // Tab stops every TabWidth dialog units (a quarter of an average character); 0: none, a tab
    // is drawn as one blank.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int tabWidth);
    // Sorted on: the items are kept in the order of the system's code page, letter case aside.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    std::string ClassName() const override { return "TListBox"; }
    static void Register();

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    bool FilterEvent(QObject* watched, QEvent* event) override;

private:
    QListView* View() const;
    // Tells the view of the items added that it does not know yet.
    void SyncView() const;
    void ItemsChanged();
    void SortItems();
    QString Display(const std::string& item) const;

    base::TStrings items_;
    std::unique_ptr<StringsModel> model_;
    int itemHeight_ = 13;
    int tabWidth_ = 0;
    bool sorted_ = false;
    bool sorting_ = false;
};

// Orders two items as a sorted list or combo box does: by the system's code page, ASCII letter
// case aside. True when `a` goes before `b`.
bool SortsBefore(const std::string& a, const std::string& b);

}  // namespace forms
