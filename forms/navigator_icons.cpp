// The navigator's pictures; see navigator_icons.h.
#include "forms/navigator_icons.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRectF>
#include <QtMath>
#include <algorithm>

#include "forms/dbnavigator.h"

namespace forms {

namespace {

constexpr double kStroke = 2.2;  // the width of the drawn lines, in box units

// Adding a polygon leaves the path open at its last corner; closing it draws the edge back to the
// first, so callers list each corner once.
QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath Bar(double left, double top, double right, double bottom) {
    QPainterPath path;
    path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    return path;
}

// The outline of a line drawn along `path`, as a shape to fill.
QPainterPath Outline(const QPainterPath& path, Qt::PenCapStyle cap) {
    // The outline reaches half the stroke width, 1.1 units, to each side of `path`, so end points
    // have to keep that distance from the edge of the box: the check mark's 12.8 becomes about
    // 13.9.
    QPainterPathStroker stroker;
    stroker.setWidth(kStroke);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath Line(QPointF from, QPointF to) {
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// The arc runs from 60 to 330 degrees and leaves a quarter open at the upper right. It ends near
// (11.9, 10.25), where `along` is (0.5, -0.87), up and to the right, so the head points into the
// gap.
QPainterPath CircularArrow() {
    const QRectF circle(3.5, 3.5, 9.0, 9.0);
    const double start = 60.0, sweep = 270.0;  // degrees, counter-clockwise from three o'clock
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, sweep);
    QPainterPath shape = Outline(arc, Qt::FlatCap);
    // The head at the arc's end, pointing on along it.
    const double end = qDegreesToRadians(start + sweep);
    const QPointF tip = arc.currentPosition();
    const QPointF along(-std::sin(end), -std::cos(end));  // the direction of travel (y down)
    const QPointF across(along.y(), -along.x());
    const double half = 2.6, length = 2.8;
    // The base of the head is 5.2 wide against the stroke's 2.2, so it stands out 1.5 on each
    // side.
    return shape.united(Polygon({tip + across * half, tip - across * half, tip + along * length}));
}

}  // namespace

// Parts are merged with united() rather than added to one path, so where they overlap, as in the
// middle of the plus sign, the filling does not depend on the fill rule. A value outside the cases
// gives an empty path.
QPainterPath NavigatorGlyph(TNavigateBtn button) {
    switch (button) {
        case TNavigateBtn::nbFirst:
            return Bar(3, 3.5, 5, 12.5).united(Polygon({{13, 3.5}, {13, 12.5}, {5.5, 8}}));
        case TNavigateBtn::nbPrior:
            return Polygon({{11, 3.5}, {11, 12.5}, {4.5, 8}});
        case TNavigateBtn::nbNext:
            return Polygon({{5, 3.5}, {5, 12.5}, {11.5, 8}});
        case TNavigateBtn::nbLast:
            return Polygon({{3, 3.5}, {3, 12.5}, {10.5, 8}}).united(Bar(11, 3.5, 13, 12.5));
        case TNavigateBtn::nbInsert:
            return Bar(7, 3, 9, 13).united(Bar(3, 7, 13, 9));
        case TNavigateBtn::nbDelete:
            return Bar(3, 7, 13, 9);
        case TNavigateBtn::nbEdit:
            // The point at the lower left, the body rising to the upper right, a gap for the
            // ferrule.
            return Polygon({{3, 13}, {4, 9.8}, {6.2, 12}})
                .united(Polygon({{4.9, 9}, {10.9, 3}, {13, 5.1}, {7, 11.1}}));
        case TNavigateBtn::nbPost: {
            QPainterPath check(QPointF(3.2, 8.6));
            check.lineTo(6.4, 11.8);
            check.lineTo(12.8, 4.4);
            return Outline(check, Qt::RoundCap);
        }
        case TNavigateBtn::nbCancel:
            return Outline(Line({4.2, 4.2}, {11.8, 11.8}), Qt::RoundCap)
                .united(Outline(Line({11.8, 4.2}, {4.2, 11.8}), Qt::RoundCap));
        case TNavigateBtn::nbRefresh:
            return CircularArrow();
    }
    return {};
}

void PaintNavigatorGlyph(QPainter& painter, TNavigateBtn button, const QRectF& box,
                         const QColor& color) {
    const double side = std::min(box.width(), box.height());
    if (side <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The calls act on a point in reverse order: (8, 8) goes to the origin, is scaled, then lands
    // on the box's centre. In a 24 by 32 box the scale is 1.5.
    painter.translate(box.center());
    painter.scale(side / kGlyphBox, side / kGlyphBox);
    painter.translate(-kGlyphBox / 2, -kGlyphBox / 2);
    painter.fillPath(NavigatorGlyph(button), color);
    painter.restore();
}

}  // namespace forms
