// Each program's icon: a rounded tile in the colour of the program's kind of work with a white
// outline picture on it, drawn from lines and curves only (no text, so no font is needed), on a
// 24-unit grid with strokes two units wide, so that it reads at 16, 24, 32 and 48 pixels. The
// window shows it as its icon, and the installation puts the same picture on the desktop as an
// SVG and as PNGs (desktop/).
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string>

namespace forms {

// Whether `program` (a program's name, "sieve") has an icon.
bool HasProgramIcon(const std::string& program);
// The icon as a window shows it, at the sizes a desktop asks for; null for an unknown program.
QIcon ProgramIcon(const std::string& program);
// The icon drawn `size` pixels square, transparent around the tile; null for an unknown program.
QImage ProgramIconImage(const std::string& program, int size);
// The icon as an SVG document; empty for an unknown program.
QString ProgramIconSvg(const std::string& program);

}  // namespace forms
