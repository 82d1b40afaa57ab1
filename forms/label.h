// TLabel: a line of text on the window. With AutoSize on (the default) it takes the size of its
// text in its font, its left and top kept; with AutoSize off it keeps the size it was given. It
// never takes the focus.
#pragma once

#include <string>

#include "forms/control.h"

class QLabel;

namespace forms {

class TLabel : public TControl {
public:
    explicit TLabel(base::TComponent* owner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // taLeftJustify (default), taRightJustify or taCenter; another is an EReadError.
    const std::string& Alignment() const { return alignment_; }
    void SetAlignment(const std::string& alignment);
    // tlTop (default), tlCenter or tlBottom; another is an EReadError.
    const std::string& Layout() const { return layout_; }
    void SetLayout(const std::string& layout);
    // Off (default): the label paints its Color, when one is set; on: the parent shows through.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

    std::string ClassName() const override { return "TLabel"; }
    void Loaded() override;
    static void Register();

protected:
    void FontChanged() override;
    bool FillsBackground() const override { return !transparent_; }

private:
    QLabel* Label() const;
    void AdjustBounds();
    void ApplyAlignment();

    std::string caption_;
    bool autoSize_ = true;
    std::string alignment_ = "taLeftJustify";
    std::string layout_ = "tlTop";
    bool transparent_ = false;
    bool wordWrap_ = false;
};

}  // namespace forms
