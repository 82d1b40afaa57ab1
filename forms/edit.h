// TEdit: a one-line edit box. OnChange follows the user: it is raised once for every change typed,
// deleted, pasted or cut in the box, with the text as it then stands; text set by the program or
// by the window definition raises nothing.
#pragma once

#include <string>

#include "base/events.h"
#include "forms/control.h"

class QLineEdit;

namespace forms {

class TEdit : public TWinControl {
public:
    explicit TEdit(base::TComponent* owner);

    std::string Text() const;
    // Replaces the text; raises nothing.
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The most characters the user may enter; 0 (the default) is no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);

    // The selection, in characters (UTF-16 units for characters beyond the basic plane).
    void SelectAll();
    int SelStart() const;
    void SetSelStart(int start);  // also clears the selection, the cursor at `start`
    int SelLength() const;
    void SetSelLength(int length);  // selects from SelStart
    std::string SelText() const;

    // Raised for each change by the user (see above).
    base::TNotifyEvent OnChange;

    std::string ClassName() const override { return "TEdit"; }
    static void Register();

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    QLineEdit* Line() const;
    int maxLength_ = 0;
};

}  // namespace forms
