// TFont: a control's font as the window definitions give it, and its mapping to the fonts of this
// desktop. Heights are in pixels: a negative height is the character height, a positive one the
// cell height (character plus internal leading); Qt sizes a font by its character height only, so
// both are drawn at their absolute value.
#pragma once

#include <QFont>
#include <QStringList>
#include <string>
#include <vector>

#include "base/component.h"

namespace forms {

class TFont {
public:
    // The class library's default font: "MS Sans Serif", height -11 (8 points at 96 pixels per
    // inch), DEFAULT_CHARSET, clWindowText, no style.
    TFont() = default;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    // The character set is kept as given (text is Unicode throughout, so it draws nothing
    // differently); an unknown one is an EReadError.
    const std::string& Charset() const { return charset_; }
    void SetCharset(const std::string& charset);
    // A colour name (color.h); an unknown one is an EReadError.
    const std::string& Color() const { return color_; }
    void SetColor(const std::string& color);
    // A subset of fsBold, fsItalic, fsUnderline, fsStrikeOut; another name is an EReadError.
    const std::vector<std::string>& Style() const { return style_; }
    void SetStyle(const std::vector<std::string>& style);

    // Takes the members of a definition's font object (Name, Height, Charset, Color, Style, any
    // subset, names regardless of case); the members left out keep their values. An unknown
    // member or a value of the wrong kind is an EReadError.
    void Assign(const base::PropValue& object);

    // The Qt font: the families of FontFamilies(Name()), pixel size |Height| (the default size
    // when 0), and the style.
    QFont ToQFont() const;

    friend bool operator==(const TFont&, const TFont&) = default;

private:
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    std::string charset_ = "DEFAULT_CHARSET";
    std::string color_ = "clWindowText";
    std::vector<std::string> style_;
};

// The desktop fonts that stand for a font name of the definitions, in order of preference:
// "MS Sans Serif" -> the desktop's sans font (DejaVu Sans where installed) then the CJK font
// "WenQuanYi Micro Hei", so that Chinese captions draw; "宋体" (and "SimSun") -> "WenQuanYi Micro
// Hei"; any other name -> itself, then the CJK font.
QStringList FontFamilies(const std::string& name);

}  // namespace forms
