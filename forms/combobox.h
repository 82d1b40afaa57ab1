// TComboBox: an editable drop-down (style csDropDown): an edit field and a list of items. The
// user may pick an item or type any text. Its events follow the user exactly:
//
//   | the user ...                                        | then                                 |
//   |-----------------------------------------------------|--------------------------------------|
//   | clicks an item in the open list                     | text := the item's; OnClick; OnChange|
//   | presses Up or Down, the list closed or open         | the same for the item above / below; |
//   |                                                     | nothing at the first / last item     |
//   | presses Enter in the open list on another item      | the same for that item               |
//   | types, deletes, cuts, pastes or undoes in the field | OnChange once, the text as it stands |
//   | turns the wheel, presses Page Up / Page Down closed | nothing                              |
//
// Text set by the program (SetText, SetItemIndex, Items changing) or by the window definition
// raises nothing, and changing Items never changes the text. With no item picked yet, Up and Down
// pick the first item.
#pragma once

#include <memory>
#include <string>

#include "base/events.h"
#include "base/strings.h"
#include "forms/control.h"

class QComboBox;
class QLineEdit;

namespace forms {

class StringsModel;

class TComboBox : public TWinControl {
public:
    explicit TComboBox(base::TComponent* owner);
    ~TComboBox() override;

    base::TStrings& Items() { return items_; }
    const base::TStrings& Items() const { return items_; }

    std::string Text() const;
    // Replaces the text; ItemIndex becomes the item of exactly that text, or -1. Raises nothing.
    void SetText(const std::string& text);
    // The item last picked or set, -1 for none; typing makes it the item of exactly the typed
    // text, or -1.
    int ItemIndex() const { return itemIndex_; }
    // Makes `index` the current item and its text the box's text (-1: no item, an empty text).
    // Raises nothing. An index out of range is -1.
    void SetItemIndex(int index);

    // The height of each item of the list, in pixels.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // The most items the open list shows before it scrolls (default 8).
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count);
    // Only csDropDown, the default, is provided; another style is an EReadError.
    const std::string& Style() const { return style_; }
    void SetStyle(const std::string& style);
    // Sorted on: the items are kept in the order SortsBefore (listbox.h) gives.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    // Whether the list is open; opening and closing it raises nothing.
    bool DroppedDown() const;
    void SetDroppedDown(bool droppedDown);

    // Raised by the user's picks (before OnChange).
    base::TNotifyEvent OnClick;
    // Raised by the user's picks and by every change the user makes in the edit field.
    base::TNotifyEvent OnChange;

    // The list's view while open (for tests that click into it).
    QWidget* ListView() const;

    std::string ClassName() const override { return "TComboBox"; }
    static void Register();

protected:
    bool FilterEvent(QObject* watched, QEvent* event) override;
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    QComboBox* Combo() const;
    QLineEdit* Line() const;
    // The user picked item `index`: the text becomes the item's, then OnClick, then OnChange.
    void Pick(int index);
    void Step(int delta);
    void Typed();
    void ItemsChanged();
    void SortItems();
    void PutText(const std::string& text);
    bool ClosedBoxEvent(QEvent* event);
    bool ListKeyEvent(QEvent* event);
    bool ListMouseEvent(QEvent* event);

    base::TStrings items_;
    std::unique_ptr<StringsModel> model_;
    int itemIndex_ = -1;
    int itemHeight_ = 13;
    int dropDownCount_ = 8;
    std::string style_ = "csDropDown";
    bool sorted_ = false;
    bool sorting_ = false;
    // A release in the open list picks only after a press or a move in it since it opened, so
    // that the release of the press that opened the list picks nothing.
    bool listArmed_ = false;
};

}  // namespace forms
