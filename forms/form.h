// TForm: a program's window. A program derives its TForm1 from it, reads its definition in the
// constructor, takes its component fields, and lists its handlers:
//
//   class TForm1 : public forms::TForm {
//   public:
//       TForm1();
//       forms::TButton* Button1 = nullptr;
//       void Button1Click(base::TComponent* sender);
//       std::any FindHandler(const std::string& name) const override;
//   };
//
//   TForm1::TForm1() : forms::TForm("TForm1") {
//       ReadDefinition(":/edgewalk/form.json", [this] { Button1 = Field<forms::TButton>("Button1");
//       });
//   }
//   std::any TForm1::FindHandler(const std::string& name) const {
//       return forms::LookupHandler(name, {{"Button1Click", forms::Bind(this,
//       &TForm1::Button1Click)}});
//   }
//
// Its life: constructed (definition read, every component loaded), then OnCreate (NewForm or the
// application's CreateForm); Show() shows it (OnShow, moved onto the screen where it stands
// partly off it, the first control in tab order takes the focus, then on the first showing only
// OnActivate); closing the main window ends the message loop; destruction raises OnDestroy
// (through FormDeleter), then destroys the components, last created first, and the window.
#pragma once

#include <QSize>
#include <functional>
#include <memory>
#include <string>

#include "base/events.h"
#include "forms/control.h"

namespace forms {

class TButton;

class TForm : public TWinControl {
public:
    // `className` is the program's window class ("TForm1"), which the definition's "class" must
    // name; it is registered as a class derived from TForm (abstract: the reader never creates
    // one). Requires the application to be initialised (the TForm class registered).
    explicit TForm(std::string className = "TForm");
    ~TForm() override;

    std::string ClassName() const override { return className_; }

    // Left and Top place the window's outer frame on the screen; Width and Height are its outer
    // size: the client area plus the window manager's frame. Until the window manager has framed
    // the window (and where it draws none) the frame that the definitions' outer sizes count is
    // assumed, 8 wide and 27 high; once the real frame is known the client area changes so that
    // the outer size stays (a window whose client size was set keeps that instead). The client
    // area never gets smaller than its controls need, and a window shown partly off the screen
    // is moved onto the screen's available area.
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;

    // The window title.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // True while the window is shown. Set while the definition is read, the window shows once it
    // is created (after OnCreate).
    bool Visible() const override;
    void SetVisible(bool visible) override;

    // Stored settings with no further effect here: OldCreateOrder (OnCreate always runs after the
    // whole definition is loaded), PixelsPerInch and TextHeight (sizes are pixels at 96 per inch),
    // AutoScroll (the definitions keep every control inside the client area; no scroll bars are
    // provided when it is on).
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v) { autoScroll_ = v; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int v) { textHeight_ = v; }

    // Once, after the window was created from its definition (after every Loaded).
    base::TNotifyEvent OnCreate;
    // Once a run: when the window is first shown. Not again after a box or another program.
    base::TNotifyEvent OnActivate;
    // Each time the window is shown, before OnActivate.
    base::TNotifyEvent OnShow;
    // Once, as the window is destroyed, before its components go.
    base::TNotifyEvent OnDestroy;

    // Shows the window: OnShow; on the first showing the first control in tab order that can
    // take the focus takes it, then OnActivate. Showing a shown window does nothing.
    void Show();
    // Closes (hides) the window; closing the main window ends the message loop.
    void Close();
    // The control that holds the window's focus (also while the window is not active), or null.
    TWinControl* ActiveControl() const;
    // Gives the focus to the next (or previous) control that Tab reaches, in tab order, from
    // the active control, wrapping around: what Ctrl+Tab and Ctrl+Shift+Tab do from any control,
    // also from one (a grid) that keeps Tab for itself.
    void FocusNextControl(bool forward);

    // Raises OnCreate, once; NewForm and TApplication::CreateForm call it after the constructor.
    void AfterConstruction();
    // Raises OnDestroy, once; FormDeleter calls it before deleting the window.
    void BeforeDestruction();

    void Loaded() override;
    static void Register();

protected:
    // Reads the definition at `resourcePath` (reader.h) into this window; `bindFields` runs once
    // every component exists, before any property is set, to take the component fields.
    void ReadDefinition(const std::string& resourcePath,
                        const std::function<void()>& bindFields = {});
    // The same from a JSON text (tests).
    void ReadDefinitionText(const std::string& json, const std::function<void()>& bindFields = {});
    // The component `name` as a T; base::EReadError when there is none or it is no T.
    template <class T>
    T* Field(const std::string& name) const {
        T* typed = dynamic_cast<T*>(FindComponent(name));
        if (!typed) {
            throw base::EReadError("Error reading " + Name() + ": field " + name +
                                   " has no component of its class");
        }
        return typed;
    }

    bool FilterEvent(QObject* watched, QEvent* event) override;

private:
    TButton* FindButton(bool defaultButton) const;
    // The client size that reaches the right and bottom edges of every shown control.
    QSize ControlsExtent() const;
    void FitClientToControls();
    void TakeRealFrame();
    void KeepOnScreen();
    void WindowClosed();

    std::string className_;
    std::string caption_;
    bool oldCreateOrder_ = false;
    bool autoScroll_ = true;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    bool created_ = false;
    bool showWhenCreated_ = false;
    bool activated_ = false;
    bool destroyed_ = false;
    // The frame's width and height that Width and Height count now.
    QSize frame_{kFrameWidth, kFrameHeight};
    bool keepClientWidth_ = false;
    bool keepClientHeight_ = false;
};

// Deletes a window the way the application does: OnDestroy first, then the window itself.
struct FormDeleter {
    void operator()(TForm* form) const;
};
template <class T>
using FormPtr = std::unique_ptr<T, FormDeleter>;

// Creates a window of class T from its constructor's arguments and raises its OnCreate (an error
// there is shown in the error box; the window is returned all the same). Errors of the constructor
// itself (a faulty definition) propagate.
template <class T, class... Args>
FormPtr<T> NewForm(Args&&... args) {
    FormPtr<T> form(new T(std::forward<Args>(args)...));
    form->AfterConstruction();
    return form;
}

}  // namespace forms
