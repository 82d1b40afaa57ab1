// TButton: a push button. The user presses it by a click, by Space, or by Enter while it has the
// focus; Enter elsewhere on the window presses the Default button and Esc the Cancel button
// (when the focused control does not use the key itself).
#pragma once

#include <string>

#include "base/events.h"
#include "forms/control.h"

class QPushButton;

namespace forms {

class TButton : public TWinControl {
public:
    explicit TButton(base::TComponent* owner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

    // Raised for every press by the user, and by Click().
    base::TNotifyEvent OnClick;
    // Raises OnClick as a press does; an error in the handler propagates to the caller.
    void Click();

    std::string ClassName() const override { return "TButton"; }
    static void Register();

protected:
    bool FilterEvent(QObject* watched, QEvent* event) override;

private:
    QPushButton* Button() const;
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
};

}  // namespace forms
