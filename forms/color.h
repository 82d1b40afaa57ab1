// Colours as the window definitions name them: the system colours (clBtnFace, clWindow,
// clWindowText, ...), which follow the desktop's palette, and the sixteen fixed ones (clBlack,
// clRed, ...).
#pragma once

#include <QColor>
#include <QPalette>
#include <string>

namespace forms {

// True when `ident` names a colour (regardless of case).
bool IsColorName(const std::string& ident);
// Throws base::EReadError "Invalid colour <ident>" unless IsColorName(ident).
void CheckColorName(const std::string& ident);
// The colour that `ident` stands for under `palette` (the system colours are its roles:
// clBtnFace is the button face, clWindow the base of input fields, ...). Requires IsColorName.
QColor ResolveColor(const std::string& ident, const QPalette& palette);

}  // namespace forms
