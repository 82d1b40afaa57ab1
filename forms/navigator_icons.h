// The pictures of the navigator's buttons. Each is one filled QPainterPath in a box 16 units wide
// and high, made of shapes (triangles, bars, strokes turned into outlines), never of pixels, so
// that it is drawn crisp at every size and device pixel ratio.
//
//   | button  | picture                            |
//   |---------|------------------------------------|
//   | First   | a bar, then a triangle to the left |
//   | Prior   | a triangle to the left             |
//   | Next    | a triangle to the right            |
//   | Last    | a triangle to the right, then a bar|
//   | Insert  | a plus sign                        |
//   | Delete  | a minus sign                       |
//   | Edit    | a pencil                           |
//   | Post    | a check mark                       |
//   | Cancel  | a cross                            |
//   | Refresh | a circular arrow                   |
#pragma once

#include <QPainterPath>

class QColor;
class QPainter;
class QRectF;

namespace forms {

enum class TNavigateBtn : int;

// The side of the box the pictures are designed in.
inline constexpr double kGlyphBox = 16.0;

// The picture of `button`, inside (0, 0) .. (16, 16); filled with the winding rule.
QPainterPath NavigatorGlyph(TNavigateBtn button);

// Paints the picture of `button` in `color`, centred in `box` and scaled to fit it.
void PaintNavigatorGlyph(QPainter& painter, TNavigateBtn button, const QRectF& box,
                         const QColor& color);

}  // namespace forms
