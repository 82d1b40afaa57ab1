// Fonts of the definitions and their desktop stand-ins; see font.h.
#include "forms/font.h"

#include <QFontDatabase>
#include <array>
#include <cstdlib>

#include "base/exceptions.h"
#include "forms/color.h"

namespace forms {

namespace {

constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";

constexpr std::array kCharsets = {
    "ANSI_CHARSET",        "DEFAULT_CHARSET",    "SYMBOL_CHARSET",  "MAC_CHARSET",
    "SHIFTJIS_CHARSET",    "HANGEUL_CHARSET",    "JOHAB_CHARSET",   "GB2312_CHARSET",
    "CHINESEBIG5_CHARSET", "GREEK_CHARSET",      "TURKISH_CHARSET", "VIETNAMESE_CHARSET",
    "HEBREW_CHARSET",      "ARABIC_CHARSET",     "BALTIC_CHARSET",  "RUSSIAN_CHARSET",
    "THAI_CHARSET",        "EASTEUROPE_CHARSET", "OEM_CHARSET",
};

constexpr std::array kStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Ignores case because SetStyle() keeps the names as they were spelled in its input.
bool HasStyle(const std::vector<std::string>& style, const char* name) {
    for (const auto& s : style) {
        if (base::SameText(s, name)) {
            return true;
        }
    }
    return false;
}

// The desktop's sans family, looked up once: DejaVu Sans where installed, else Qt's general font.
QString DesktopSans() {
    // The static is filled on the first call, which needs a running Qt GUI application for the
    // font database; fonts installed later do not change the answer.
    static const QString family = [] {
        if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
            return QStringLiteral("DejaVu Sans");
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

}  // namespace

void TFont::SetCharset(const std::string& charset) {
    for (const char* c : kCharsets) {
        if (base::SameText(c, charset)) {
            // Stores the table's spelling, not the caller's: "default_charset" becomes
            // "DEFAULT_CHARSET", so fonts that differ only in that case still compare equal.
            charset_ = c;
            return;
        }
    }
    throw base::EReadError("Invalid character set " + charset);
}

void TFont::SetColor(const std::string& color) {
    // The check runs first, so an unknown name throws while color_ still holds its old value.
    CheckColorName(color);
    color_ = color;
}

void TFont::SetStyle(const std::vector<std::string>& style) {
    // Every name is checked before style_ is touched, so one bad name leaves the old style whole.
    // An empty list passes and clears the style.
    for (const auto& s : style) {
        bool known = false;
        for (const char* k : kStyles) {
            known = known || base::SameText(k, s);
        }
        if (!known) {
            throw base::EReadError("Invalid font style " + s);
        }
    }
    style_ = style;
}

void TFont::Assign(const base::PropValue& object) {
    if (object.kind != base::PropValue::Kind::Object) {
        throw base::EReadError("a font object was expected");
    }
    // The members are set on a copy that replaces this font only after the last one succeeds. If
    // Height -16 is read and an unknown member follows, the error leaves the height at -11, not
    // half the object applied.
    TFont next = *this;
    for (const auto& [key, value] : object.object) {
        if (base::SameText(key, "Name")) {
            next.SetName(value.AsText());
        } else if (base::SameText(key, "Height")) {
            next.SetHeight(value.AsInt());
        } else if (base::SameText(key, "Charset")) {
            next.SetCharset(value.AsText());
        } else if (base::SameText(key, "Color")) {
            next.SetColor(value.AsText());
        } else if (base::SameText(key, "Style")) {
            next.SetStyle(value.AsTextList());
        } else {
            throw base::EReadError("Font has no member " + key);
        }
    }
    *this = std::move(next);
}

QFont TFont::ToQFont() const {
    QFont font;
    font.setFamilies(FontFamilies(name_));
    // Qt accepts only pixel sizes above zero, so 0 is skipped and keeps the default size; -11 and
    // 11 both give 11 pixels.
    if (height_ != 0) {
        font.setPixelSize(std::abs(height_));
    }
    font.setBold(HasStyle(style_, "fsBold"));
    font.setItalic(HasStyle(style_, "fsItalic"));
    font.setUnderline(HasStyle(style_, "fsUnderline"));
    font.setStrikeOut(HasStyle(style_, "fsStrikeOut"));
    return font;
}

QStringList FontFamilies(const std::string& name) {
    if (base::SameText(name, "MS Sans Serif")) {
        return {DesktopSans(), kCjkFamily};
    }
    if (name == "宋体" || base::SameText(name, "SimSun")) {
        // With no other family ahead of it, the CJK font draws the Latin letters and digits of
        // such text too.
        return {kCjkFamily};
    }
    // Order matters: Qt turns to the second family for characters the first lacks, so Latin text
    // keeps the named font while Chinese text still draws.
    return {QString::fromStdString(name), kCjkFamily};
}

}  // namespace forms
