// Colour names; see color.h.
#include "forms/color.h"

#include <array>

#include "base/component.h"
#include "base/exceptions.h"

namespace forms {

namespace {

// Translates colour names into QColor values through two tables, searched in order and without
// regard to case. Names in the first stand for a group and role of the palette passed in, so their
// colour changes with that palette; names in the second are fixed RGB values. CheckColorName
// refuses an unknown name with an error, while ResolveColor gives it the palette's window text
// colour.
struct SystemColor {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr std::array kSystemColors = {
    SystemColor{"clBtnFace", QPalette::Active, QPalette::Button},
    SystemColor{"clBtnText", QPalette::Active, QPalette::ButtonText},
    SystemColor{"clBtnHighlight", QPalette::Active, QPalette::Light},
    SystemColor{"clBtnShadow", QPalette::Active, QPalette::Dark},
    SystemColor{"clWindow", QPalette::Active, QPalette::Base},
    SystemColor{"clWindowText", QPalette::Active, QPalette::Text},
    SystemColor{"clWindowFrame", QPalette::Active, QPalette::Shadow},
    SystemColor{"clHighlight", QPalette::Active, QPalette::Highlight},
    SystemColor{"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    SystemColor{"clGrayText", QPalette::Disabled, QPalette::Text},
    SystemColor{"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    SystemColor{"clInfoText", QPalette::Active, QPalette::ToolTipText},
    SystemColor{"clMenu", QPalette::Active, QPalette::Window},
    SystemColor{"clMenuText", QPalette::Active, QPalette::WindowText},
};

struct FixedColor {
    const char* name;
    int r, g, b;
};

// Red, green and blue, each 0 to 255. The array takes its length from the rows, so a new fixed
// colour needs only a row here.
constexpr std::array kFixedColors = {
    FixedColor{"clBlack", 0, 0, 0},        FixedColor{"clMaroon", 128, 0, 0},
    FixedColor{"clGreen", 0, 128, 0},      FixedColor{"clOlive", 128, 128, 0},
    FixedColor{"clNavy", 0, 0, 128},       FixedColor{"clPurple", 128, 0, 128},
    FixedColor{"clTeal", 0, 128, 128},     FixedColor{"clGray", 128, 128, 128},
    FixedColor{"clSilver", 192, 192, 192}, FixedColor{"clRed", 255, 0, 0},
    FixedColor{"clLime", 0, 255, 0},       FixedColor{"clYellow", 255, 255, 0},
    FixedColor{"clBlue", 0, 0, 255},       FixedColor{"clFuchsia", 255, 0, 255},
    FixedColor{"clAqua", 0, 255, 255},     FixedColor{"clWhite", 255, 255, 255},
};

}  // namespace

// Searches the same two tables as ResolveColor. A further table would have to be added to both, or
// a name accepted here would resolve to the fallback.
bool IsColorName(const std::string& ident) {
    for (const auto& c : kSystemColors) {
        if (base::SameText(c.name, ident)) {
            return true;
        }
    }
    for (const auto& c : kFixedColors) {
        if (base::SameText(c.name, ident)) {
            return true;
        }
    }
    return false;
}

void CheckColorName(const std::string& ident) {
    if (!IsColorName(ident)) {
        throw base::EReadError("Invalid colour " + ident);
    }
}

// Reads the palette on every call and keeps nothing, so a caller has to resolve again after a
// palette change. "clGrayText" gives the Text colour of the Disabled group; "clRed" gives
// QColor(255, 0, 0) whatever the palette.
QColor ResolveColor(const std::string& ident, const QPalette& palette) {
    for (const auto& c : kSystemColors) {
        if (base::SameText(c.name, ident)) {
            return palette.color(c.group, c.role);
        }
    }
    for (const auto& c : kFixedColors) {
        if (base::SameText(c.name, ident)) {
            return QColor(c.r, c.g, c.b);
        }
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

}  // namespace forms
