// TControl and TWinControl: the bases of every control. A control is a component that owns one Qt
// widget; Qt draws it and delivers input, the behaviour lives in our class. A control created
// with a windowed owner (the window) is placed on it: its widget becomes a child of the owner's.
//
// For writers of further controls (the data-aware ones): derive from TWinControl (focusable) or
// TControl, hand the widget to the constructor, watch the widget's events with WatchEvents and
// FilterEvent, connect Qt signals with Context() as their context object, raise user events
// through Application().SafeCall, and register the class (parent "TWinControl" or "TControl",
// whose properties it inherits) with its own properties in a static Register() called from
// RegisterClasses (registry.cpp).
#pragma once

#include <QAccessible>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "base/component.h"
#include "forms/font.h"

class QEvent;

namespace forms {

class TWinControl;
namespace detail {
class EventHub;
}

class TControl : public base::TComponent {
public:
    ~TControl() override;

    // The widget this control owns; never null while the control lives.
    QWidget* Widget() const { return widget_; }
    TWinControl* Parent() const { return parent_; }
    // Places the control on `parent` (null: on nothing); the widget follows.
    void SetParent(TWinControl* parent);

    // Position and size in pixels, relative to the parent's client area.
    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);

    // Shown when its parent is (default true for controls).
    virtual bool Visible() const;
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The font the control draws with. With ParentFont on (the default) it is a copy of the
    // parent's and follows it; SetFont gives the control its own font and turns ParentFont off.
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);
    // The definition's Font object, merged into the current font (font.h); turns ParentFont off.
    void SetFontProperty(const base::PropValue& object);

    // The hint, shown as the widget's tool tip.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint);
    // The background colour's name (color.h); empty until set (the widget's own default).
    const std::string& Color() const { return color_; }
    void SetColor(const std::string& color);

    // Registers the abstract class TControl with the properties every control has: Left, Top,
    // Width, Height, Visible, Enabled, Font, ParentFont, Hint, Color.
    static void Register();

    // Once loaded, a control that shows no caption of its own (an edit or list box, a grid, the
    // navigator's bar) is named for assistive tools (AT-SPI), and so is the part its focus goes
    // to (the grid's table): by the caption of the label beside it, which is linked to it as its
    // label (label-for, labelled-by), else by its component name, "DBEdit1". A label is beside a
    // control when it stands just left of it on its line (up to 40 pixels away) or else just
    // above it (up to 16), and no other such control is nearer to it. A button, a label and the
    // window are named by the caption they show, as Qt names them by itself, and a combo box by
    // the text it shows (its label linked all the same), its edit field as above.
    void Loaded() override;

protected:
    // Takes ownership of `widget`; with a TWinControl owner the control is placed on it.
    TControl(base::TComponent* owner, QWidget* widget);

    // Sends the events of `watched` (the widget or one of its parts) to FilterEvent first.
    void WatchEvents(QObject* watched);
    // One event of a watched object; true consumes it. Runs under Application().SafeCall.
    virtual bool FilterEvent(QObject* watched, QEvent* event);
    // The context object for Qt connections: it goes, and they with it, before the widget does.
    QObject* Context() const;

    // After the drawn font changed (its own or the parent's): a label resizes to its text.
    virtual void FontChanged() {}
    // The palette role the Color property paints.
    virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Window; }
    // Whether a set Color is painted behind a Window-role control (a transparent label: no).
    virtual bool FillsBackground() const { return true; }
    // The role assistive tools report for the widget, for a control whose widget Qt would report
    // as something else (a plain QWidget as a filler, a QFrame as a frame, that is a window).
    // Call it from the constructor, before any tool asked for the widget.
    void SetAccessibleRole(QAccessible::Role role);

private:
    friend class TWinControl;
    friend class detail::EventHub;
    // Gives the widget the font and the palette (font colour, Color) the control stands for.
    void ApplyLook();
    void TakeParentFont(const TFont& font);

    QPointer<QWidget> widget_;
    std::unique_ptr<detail::EventHub> hub_;
    TWinControl* parent_ = nullptr;
    TFont font_;
    bool parentFont_ = true;
    bool enabled_ = true;
    bool visible_ = true;
    std::string hint_;
    std::string color_;
};

// A control that can hold the focus and contain other controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // Position in the parent's tab order; controls without one follow those with one, in
    // creation order. Changing it after loading reorders the focus chain at once.
    int TabOrder() const;
    void SetTabOrder(int tabOrder);
    // Reached by Tab (default true); with false the control takes the focus only when clicked.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);

    // Names an input method to switch to while the control has the focus; kept, with no effect
    // on this desktop, where the user's own input method serves.
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(std::string imeName) { imeName_ = std::move(imeName); }

    // True when the control and all its parents are shown and enabled.
    bool CanFocus() const;
    // Gives the control the focus; throws base::Exception "Cannot focus a disabled or invisible
    // window" when CanFocus() is false.
    void SetFocus();
    // True while the control (or a part of it) has the keyboard focus of the active window.
    bool Focused() const;

    // The controls placed on this one, in creation order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The focusable controls placed on this one, in tab order.
    std::vector<TWinControl*> TabList() const;

    // Registers the abstract class TWinControl (parent TControl) with TabOrder, TabStop, ImeName.
    static void Register();

protected:
    TWinControl(base::TComponent* owner, QWidget* widget);
    // Chains the focus of the controls placed here in tab order.
    void UpdateTabOrder();
    void FontChanged() override;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    int tabOrder_ = -1;  // -1: not given
    bool tabStop_ = true;
    std::string imeName_;
};

}  // namespace forms
