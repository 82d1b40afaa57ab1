// TDBNavigator: a bar of buttons that move through the records of its data source's data set and
// edit them. The ten buttons, always in this order (VisibleButtons hides some; the shown ones
// share the bar's width, 24 pixels each on a bar 240 wide):
//
//   First    First(); enabled unless BOF is set
//   Prior    Prior(); enabled unless BOF is set
//   Next     Next(); enabled unless EOF is set
//   Last     Last(); enabled unless EOF is set
//   Insert   Insert(): a new, empty record before the current; enabled when CanModify()
//   Delete   with ConfirmDelete "Delete record?" (OK, Cancel), on OK (or without it) Delete();
//            a new record is dropped; enabled when CanModify() and not IsEmpty()
//   Edit     Edit(); enabled when CanModify() and not editing
//   Post     Post(): writes the changed boxes, then saves; enabled while editing
//   Cancel   Cancel(): drops every unsaved change, no check; enabled while editing
//   Refresh  Refresh(): reads the records again; enabled when CanModify()
//
// With the data set closed (or no data source) all ten are disabled. The moves, Insert and Refresh
// first finish the edit in progress (TDataSet::CheckBrowseMode: the boxes write their changed
// texts, then a changed record is saved, an unchanged one left); any error stops the action
// before the move and is shown in the error box.
//
// The navigator never takes the focus (neither the bar nor its buttons accept it), so pressing a
// button leaves the focus in the edit box where it was, also when the action fails. The keyboard
// reaches it from the window's data-aware edit boxes (TDBEdit), where these keys press a button
// as a click does (each button's tool tip names its key); none of them edits text in a box:
//
//   | key              | button  |   | key               | button  |
//   |------------------|---------|---|-------------------|---------|
//   | Ctrl+Page Up     | First   |   | Ctrl+Shift+Delete | Delete  |
//   | Page Up          | Prior   |   | F2                | Edit    |
//   | Page Down        | Next    |   | Ctrl+Enter        | Post    |
//   | Ctrl+Page Down   | Last    |   | Shift+Esc         | Cancel  |
//   | Insert           | Insert  |   | F5                | Refresh |
//
// Holding Prior or Next repeats it: the first repeat comes 400 ms after the press, further ones
// every 100 ms, until the button is released (whose click is one more step) or an action fails.
// Each button carries a picture drawn from vector shapes (navigator_icons.h), an accessible name
// in Chinese and English ("第一笔 First") and a tool tip.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/control.h"

class QAbstractButton;
class QKeyEvent;

namespace db {
class TDataSource;
}

namespace forms {

enum class TNavigateBtn : int {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
inline constexpr int kNavigateBtnCount = 10;

// The clock behind the repeat of a held button. Start(ms) (re)starts it: OnTick comes after `ms`
// and then every `ms` until Stop(). The navigator uses a QTimer; a test installs its own clock
// and ticks it by hand.
class TRepeatTimer {
public:
    virtual ~TRepeatTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    std::function<void()> OnTick;
};

class TDBNavigator : public TWinControl {
public:
    explicit TDBNavigator(base::TComponent* owner);
    ~TDBNavigator() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);

    // The buttons shown, by their names "nbFirst" .. "nbRefresh" (default: all ten). An unknown
    // name is an EReadError.
    void SetVisibleButtons(const std::vector<std::string>& names);
    bool ButtonVisible(TNavigateBtn button) const;
    // Buttons drawn without a frame until the mouse is over them.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // Stored; the tool tips are always there.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool showHint) { showHint_ = showHint; }
    // Delete asks "Delete record?" first (default true).
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool confirm) { confirmDelete_ = confirm; }

    // Whether the button is enabled now, by the table above.
    bool ButtonEnabled(TNavigateBtn button) const;
    // Does what pressing the button does (whether or not it is enabled); an error propagates.
    void BtnClick(TNavigateBtn button);
    // The button's widget (for drawing it or pressing it in a test).
    QAbstractButton* Button(TNavigateBtn button) const;

    // The navigator the keys of a data-aware edit box press: the (first) one of the box's
    // window bound to the box's data source `source`; null when there is none.
    static TDBNavigator* ForEditBox(const base::TComponent& box, const db::TDataSource* source);
    // Presses the button `key` stands for (the table above) as a click does, so nothing happens
    // while it is disabled or hidden; true when `key` is one of those keys.
    bool PressForKey(const QKeyEvent& key);

    // Replaces the repeat clock (tests).
    void SetRepeatTimer(std::unique_ptr<TRepeatTimer> timer);
    static constexpr int kInitialRepeatPauseMs = 400;
    static constexpr int kRepeatPauseMs = 100;

    // The names the accessibility tools read, and the tool tips.
    static const char* AccessibleName(TNavigateBtn button);
    static const char* ToolTip(TNavigateBtn button);

    void SetBounds(int left, int top, int width, int height) override;

    std::string ClassName() const override { return "TDBNavigator"; }
    // Registers TDBNavigator (parent TWinControl): DataSource, VisibleButtons, Flat, ShowHint,
    // ConfirmDelete.
    static void Register();

protected:
    bool FilterEvent(QObject* watched, QEvent* event) override;

private:
    class Link;
    friend class Link;

    void UpdateButtons();
    void LayoutButtons();
    void Pressed(TNavigateBtn button);
    void Released();
    void Clicked(TNavigateBtn button);
    void RepeatTick();

    std::unique_ptr<Link> link_;
    std::array<QAbstractButton*, kNavigateBtnCount> buttons_{};
    std::array<bool, kNavigateBtnCount> visible_{};
    std::unique_ptr<TRepeatTimer> repeat_;
    // The button being held for repeating, or -1.
    int held_ = -1;
    bool flat_ = false;
    bool showHint_ = false;
    bool confirmDelete_ = true;
};

}  // namespace forms
