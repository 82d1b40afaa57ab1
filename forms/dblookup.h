// TDBLookupComboBox: a drop-down box whose list is a data set itself (the data set of ListSource).
// The box holds a key value (a value of KeyField) and shows the ListField of the list record that
// carries it; picking in the list moves that data set, so controls linked to it (a detail table, a
// grid) follow at once. The list is never a copy: its rows are the records the list link reads
// around the data set's current record.
//
// The key and the text:
//   - the key is null at first, and the box shows nothing, wherever the list data set stands;
//   - whenever the key is given (accepted, stepped, found by typing, set by the program, or read
//     from DataField), the list data set is located on it (Locate on KeyField: the first record in
//     the data set's order whose KeyField equals the key) and the box shows that record's
//     ListField; a locate that finds nothing leaves the box empty and the data set where it was.
//     So the box identifies an entry by its key alone: of two records sharing a key, both pick
//     the first.
//
// The user, while the list data set is open (closed: the box neither drops down nor reacts):
//   | with the list closed                   | then                                            |
//   |----------------------------------------|-------------------------------------------------|
//   | click on the box, Alt+Down, Alt+Up     | the list opens: the data set is located on the  |
//   |                                        | key, or goes to its first record while there is |
//   |                                        | no key or it is not found                       |
//   | Up, Down                               | the data set is located on the key and moves    |
//   |                                        | one record back / forward (to its first record  |
//   |                                        | when the key is not found); its key is taken    |
//   |                                        | as the box's                                    |
//   | with the list open                     |                                                 |
//   | press, or move with the button held,   | the row under the mouse becomes the data set's  |
//   | over a row                             | current record at once (MoveBy)                 |
//   | Up, Down, Page Up, Page Down, Home, End| MoveBy(-1 / +1 / -(rows-1) / +(rows-1)), First, |
//   |                                        | Last, at once                                   |
//   | release over the list, Enter, Alt+Up,  | accepted: the list closes and the current row's |
//   | Alt+Down                               | key becomes the box's key (located, shown)      |
//   | Esc, a click on the box, release       | closed without accepting: the key and the text  |
//   | outside the list after pressing in it, | stay, the data set stays on the row reached     |
//   | a click elsewhere, the focus leaving   |                                                 |
//   | either way                             |                                                 |
//   | a character typed                      | searched (below)                                |
//   | Backspace, Esc                         | the search text is emptied                      |
//
// Typing searches the ListField values: the search text plus the character is looked up as the
// prefix of a ListField value (bytes compared exactly, so letter case counts); of the values that
// begin with it the first in name order (GBK byte order, base::CompareGbk; among equal names the
// first in the data set's order) is taken: the data set moves there and the box takes its key.
// The longer text becomes the search text; when nothing begins with it, nothing moves and the
// search text stays. A character typed more than 2000 ms after the previous one starts a new
// search; once the search text holds 32 characters, further ones are ignored. Time comes from an
// injectable clock (SetClock), so that tests need not wait. A data set reads values only through
// its window of records, so the search widens the list link's window to every record for the
// look-up and narrows it again, controls disabled: the links of the data set are then told once
// that its records changed (a detail re-evaluates its link), even when nothing is found.
//
// With DataSource and DataField set, the key is the value of that field in the current record of
// DataSource's data set, and an accepted, stepped or found key is written into the field (the data
// set is put into editing) instead of being taken directly.
//
// A screen reader sees the box as a combo box named and valued by its text, whose one child is the
// list (a list of items carrying the rows' ListField texts).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/variant.h"
#include "forms/control.h"

class QAbstractItemView;
class QFrame;
class QKeyEvent;
class QMouseEvent;
class QPointF;
class QString;

namespace db {
class TDataSet;
class TDataSource;
class TField;
}  // namespace db

namespace forms {

namespace detail {
class LookupBoxWidget;
class LookupListModel;
}  // namespace detail

class TDBLookupComboBox : public TWinControl {
public:
    explicit TDBLookupComboBox(base::TComponent* owner);
    ~TDBLookupComboBox() override;

    // --- the list ---
    db::TDataSource* ListSource() const;
    void SetListSource(db::TDataSource* source);
    const std::string& KeyField() const { return keyFieldName_; }
    void SetKeyField(std::string name);
    const std::string& ListField() const { return listFieldName_; }
    void SetListField(std::string name);
    // The most rows the open list shows (default 7); it shows fewer when the data set holds fewer
    // records. At least 1.
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int rows);
    // True while the list data set is open and holds KeyField and ListField: only then does the
    // box drop down and react to keys.
    bool ListActive() const;

    // --- the field the key is bound to (optional) ---
    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    const std::string& DataField() const { return dataFieldName_; }
    void SetDataField(std::string name);

    // --- the key and the text ---
    // The key: null at first; the KeyField value of the entry last accepted, stepped to or found.
    const base::Variant& KeyValue() const { return keyValue_; }
    // Sets the key as a pick does (located, shown; the data set is moved by the locate). Null
    // empties the box.
    void SetKeyValue(const base::Variant& key);
    // What the box shows: the ListField of the record the key locates, or "".
    const std::string& Text() const { return text_; }

    // --- the list ---
    bool ListVisible() const { return listVisible_; }
    // Opens the list as a click on the box does (nothing when open or not ListActive()).
    void DropDown();
    // Closes the open list, accepting its current row or not.
    void CloseUp(bool accept);
    // The open list's view (its viewport takes the clicks), for tests; null never.
    QAbstractItemView* ListView() const;
    // The rows the list shows now: how many, each one's text, and the current one (-1: none).
    int ListRowCount() const;
    std::string ListRowText(int row) const;
    int ListCurrentRow() const;
    // The height of one list row, in pixels.
    int RowHeight() const;

    // --- typing ---
    const std::string& SearchText() const { return searchText_; }
    // An input method's composition in progress, shown in the box in place of the text until it
    // is committed or dropped; "" when none.
    std::string Composition() const;
    // The clock that times the typing (milliseconds, any epoch); the default is the steady clock.
    using Clock = std::function<std::chrono::milliseconds()>;
    void SetClock(Clock clock);
    static constexpr std::chrono::milliseconds kSearchPause{2000};
    static constexpr int kSearchMaxChars = 32;

    std::string ClassName() const override { return "TDBLookupComboBox"; }
    static void Register();

protected:
    bool FilterEvent(QObject* watched, QEvent* event) override;
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    class ListLink;
    class FieldLink;
    friend class ListLink;
    friend class FieldLink;

    detail::LookupBoxWidget* Box() const;
    db::TDataSet* ListDataSet() const;

    // The list link's events: the fields looked up again, the key located again, the open list
    // redrawn.
    void ListLinkActiveChanged();
    void ListLinkDataChanged();
    void ResolveFields();
    // The field link's events: the key read from DataField.
    void ResolveMasterField();
    void FieldLinkChanged(db::TField* field);

    // The rule of the key: locate, then show the located record's ListField or nothing.
    bool LocateKey();
    void KeyValueChanged();
    void TakeKey(const base::Variant& key);
    // A key picked by the user: into the bound field, or taken directly.
    void SelectKeyValue(const base::Variant& key);
    // Whether a pick may change the key: the list is active and a bound field can be changed.
    bool CanModify() const;
    void SetShownText(const std::string& text);

    // Keys, from the box (onBox) or the popup and its view; true consumes the event.
    bool KeyPressed(QKeyEvent* key, bool onBox);
    bool ClosedKey(QKeyEvent* key);
    bool OpenKey(QKeyEvent* key, bool onBox);
    void StepClosed(int delta);
    void TypeCharacters(const QString& text);
    void SearchCharacter(const std::string& character);
    // Finds the record whose ListField is the first in name order to begin with `prefix`; gives
    // its distance from the current record (in records, as MoveBy counts), or false when none.
    bool FindPrefix(const std::string& prefix, int& offsetFromCurrent);

    // The mouse, from the box, the popup or the list's viewport; positions are taken globally.
    bool BoxMouse(QMouseEvent* mouse);
    bool ListMouse(QMouseEvent* mouse);
    bool PopupMouse(QMouseEvent* mouse);
    bool MouseMoved(QMouseEvent* mouse);
    bool MouseReleased(QMouseEvent* mouse);
    bool OverList(const QPointF& globalPos) const;
    void SelectRowAt(const QPointF& globalPos);
    void PopupHidden();
    void ShowPopup();
    void HidePopup();
    void RefreshList();

    std::unique_ptr<ListLink> listLink_;
    std::unique_ptr<FieldLink> fieldLink_;
    QFrame* popup_ = nullptr;  // the open list's window; a child of the box's widget
    QAbstractItemView* view_ = nullptr;
    std::unique_ptr<detail::LookupListModel> model_;

    std::string keyFieldName_;
    std::string listFieldName_;
    std::string dataFieldName_;
    db::TField* keyField_ = nullptr;     // of the list data set, while ListActive()
    db::TField* listField_ = nullptr;    // of the list data set, while ListActive()
    db::TField* masterField_ = nullptr;  // the DataField, while its data set is open
    int dropDownRows_ = 7;

    base::Variant keyValue_ = base::Variant::Null();
    std::string text_;

    bool listVisible_ = false;
    bool hidingPopup_ = false;  // the popup hides because CloseUp asked it to
    // The press on the box that opened the list is still held: its release keeps the list open,
    // and moving into the list turns it into a press there.
    bool tracking_ = false;
    // The button was pressed in the list (or dragged into it) and is still held.
    bool listPressed_ = false;

    std::string searchText_;
    Clock clock_;
    std::chrono::milliseconds lastCharTime_{0};
    bool typedBefore_ = false;
};

}  // namespace forms
