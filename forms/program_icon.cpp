// The programs' icons; see program_icon.h.
#include "forms/program_icon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace forms {

namespace {

// One part of a picture: an outline given as SVG path data (absolute M, L, H, V, C, Q and Z
// only, which both the SVG and the painter read the same way), or a circle; either stroked, or
// filled for the small dots.
struct Shape {
    const char* path = nullptr;
    double cx = 0;
    double cy = 0;
    double r = 0;
    bool filled = false;
};

struct Picture {
    const char* program;
    const char* tile;  // the tile's colour: one a kind of work
    std::vector<Shape> shapes;
};

Shape Path(const char* d) {
    return Shape{d, 0, 0, 0, false};
}
Shape Circle(double cx, double cy, double r) {
    return Shape{nullptr, cx, cy, r, false};
}
Shape Dot(double cx, double cy, double r) {
    return Shape{nullptr, cx, cy, r, true};
}

constexpr const char* kBrowse = "#2f6db5";
constexpr const char* kQuery = "#1d8466";
constexpr const char* kLink = "#7a4fb5";
constexpr const char* kFilter = "#c0621a";
constexpr const char* kGuard = "#b53a3a";
constexpr const char* kObjects = "#4a5866";

const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        // A grid of cells.
        {"static", kBrowse, {Path("M5 6 H19 V18 H5 Z M5 10 H19 M5 14 H19 M10 6 V18")}},
        // Two grids over one another.
        {"pairview", kBrowse, {Path("M5 4 H19 V10 H5 Z M5 14 H19 V20 H5 Z M11 4 V10 M11 14 V20")}},
        // An arrow that stops at an end.
        {"edgewalk", kBrowse, {Path("M4 12 H15 M11 8 L15 12 L11 16 M19 5 V19")}},
        // A jump over the records.
        {"leap", kBrowse, {Path("M4 16 C6 6 14 6 17 13 M13.5 12.5 L17 13.5 L18.5 10 M4 19 H20")}},
        // A sum sign.
        {"start", kQuery, {Path("M17 5 H7 L13 12 L7 19 H17")}},
        // A box inside a box.
        {"subquery", kQuery, {Path("M4 5 H20 V19 H4 Z M8 9 H16 V15 H8 Z")}},
        // A list of statements.
        {"querylist",
         kQuery,
         {Path("M9 7 H19 M9 12 H19 M9 17 H19"), Dot(5, 7, 1.5), Dot(5, 12, 1.5), Dot(5, 17, 1.5)}},
        // Columns rising, and an arrow down.
        {"sortcolumn",
         kQuery,
         {Path("M4 19 V15 M8 19 V11 M12 19 V7 M17 5 V19 M14 16 L17 19 L20 16")}},
        // Rows shortening, and an arrow down.
        {"sortpattern",
         kQuery,
         {Path("M4 7 H12 M4 12 H10 M4 17 H8 M17 5 V19 M14 16 L17 19 L20 16")}},
        // A building of departments.
        {"deptpick",
         kQuery,
         {Path("M6 20 V5 H14 V20 M14 10 H18 V20 M4 20 H20 M9 9 H11 M9 13 H11")}},
        // A key.
        {"keylink", kLink, {Circle(7.5, 12, 3.5), Path("M11 12 H20 M17 12 V15.5 M20 12 V15.5")}},
        // Two links of a chain.
        {"paramlink",
         kLink,
         {Path("M10 14 L7.5 16.5 C5.5 18.5 3 16 5 14 L8.5 10.5 C10 9 12 9.5 12.5 11"),
          Path("M14 10 L16.5 7.5 C18.5 5.5 21 8 19 10 L15.5 13.5 C14 15 12 14.5 11.5 13")}},
        // A funnel.
        {"sieve", kFilter, {Path("M4 5 H20 L14 12 V19 L10 17 V12 Z")}},
        // A shield with a tick: each value checked.
        {"entryguard",
         kGuard,
         {Path("M12 4 L19 7 V12 C19 16 16 19 12 20 C8 19 5 16 5 12 V7 Z M9 12 L11 14 L15 10")}},
        // A disk with its label: the record checked as it is saved.
        {"postguard", kGuard, {Path("M5 4 H16 L19 7 V20 H5 Z M8 4 V9 H15 V4 M8 20 V14 H16 V20")}},
        // A page of rows.
        {"rowdump", kObjects, {Path("M6 3 H15 L19 7 V21 H6 Z M9 11 H16 M9 14.5 H16 M9 18 H13")}},
        // A database: a cylinder.
        {"storedquery",
         kObjects,
         {Path("M5 6 C5 2.5 19 2.5 19 6 C19 9.5 5 9.5 5 6 Z"),
          Path("M5 6 V18 C5 21.5 19 21.5 19 18 V6 M5 12 C5 15.5 19 15.5 19 12")}},
        // A pointer at the current row, between two rows.
        {"cursorwalk", kObjects, {Path("M4 5 H20 M4 19 H20 M5 8.5 L10 12 L5 15.5 Z M13 12 H20")}},
    };
    return pictures;
}

const Picture* Find(const std::string& program) {
    for (const Picture& p : Pictures()) {
        if (program == p.program) {
            return &p;
        }
    }
    return nullptr;
}

// The path data of a Shape as a painter path (the commands Shape allows).
QPainterPath ParsePath(const char* data) {
    static const QRegularExpression token(QStringLiteral("[MLHVCQZ]|-?[0-9]*\\.?[0-9]+"));
    QStringList tokens;
    for (auto it = token.globalMatch(QString::fromLatin1(data)); it.hasNext();) {
        tokens << it.next().captured();
    }
    QPainterPath path;
    qsizetype i = 0;
    auto number = [&] { return i < tokens.size() ? tokens[i++].toDouble() : 0.0; };
    QChar command;
    while (i < tokens.size()) {
        if (tokens[i].front().isLetter()) {
            command = tokens[i++].front();
        }
        const QPointF at = path.currentPosition();
        switch (command.toLatin1()) {
            case 'M': {
                const double x = number();
                path.moveTo(x, number());
                command = QLatin1Char('L');  // further pairs after M are lines
                break;
            }
            case 'L': {
                const double x = number();
                path.lineTo(x, number());
                break;
            }
            case 'H':
                path.lineTo(number(), at.y());
                break;
            case 'V':
                path.lineTo(at.x(), number());
                break;
            case 'C': {
                double v[6];
                for (double& n : v) {
                    n = number();
                }
                path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
                break;
            }
            case 'Q': {
                double v[4];
                for (double& n : v) {
                    n = number();
                }
                path.quadTo(v[0], v[1], v[2], v[3]);
                break;
            }
            case 'Z':
                path.closeSubpath();
                break;
            default:
                ++i;  // a number without a command: skipped
                break;
        }
    }
    return path;
}

constexpr double kGrid = 24;
constexpr double kStroke = 2;
// The tile: inset half a unit, its corners rounded.
constexpr double kTileInset = 0.5;
constexpr double kTileRadius = 4.5;

void Paint(QPainter& painter, const Picture& picture, int size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QString::fromLatin1(picture.tile)));
    painter.drawRoundedRect(
        QRectF(kTileInset, kTileInset, kGrid - 2 * kTileInset, kGrid - 2 * kTileInset), kTileRadius,
        kTileRadius);
    QPen pen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const Shape& shape : picture.shapes) {
        painter.setPen(shape.filled ? Qt::NoPen : pen);
        painter.setBrush(shape.filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        if (shape.path) {
            painter.drawPath(ParsePath(shape.path));
        } else {
            painter.drawEllipse(QPointF(shape.cx, shape.cy), shape.r, shape.r);
        }
    }
}

}  // namespace

bool HasProgramIcon(const std::string& program) {
    return Find(program) != nullptr;
}

QImage ProgramIconImage(const std::string& program, int size) {
    const Picture* picture = Find(program);
    if (!picture || size <= 0) {
        return {};
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Paint(painter, *picture, size);
    return image;
}

QIcon ProgramIcon(const std::string& program) {
    QIcon icon;
    if (!Find(program)) {
        return icon;
    }
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(program, size)));
    }
    return icon;
}

QString ProgramIconSvg(const std::string& program) {
    const Picture* picture = Find(program);
    if (!picture) {
        return {};
    }
    QString svg;
    svg += QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
               "viewBox=\"0 0 24 24\">\n  <title>%1</title>\n")
               .arg(QString::fromLatin1(picture->program));
    svg += QStringLiteral(
               "  <rect x=\"%1\" y=\"%1\" width=\"%2\" height=\"%2\" rx=\"%3\" fill=\"%4\"/>\n")
               .arg(kTileInset)
               .arg(kGrid - 2 * kTileInset)
               .arg(kTileRadius)
               .arg(QString::fromLatin1(picture->tile));
    svg += QStringLiteral(
               "  <g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"%1\" stroke-linecap=\"round\" "
               "stroke-linejoin=\"round\">\n")
               .arg(kStroke);
    for (const Shape& shape : picture->shapes) {
        const QString fill =
            shape.filled ? QStringLiteral(" fill=\"#ffffff\" stroke=\"none\"") : QString();
        if (shape.path) {
            svg += QStringLiteral("    <path d=\"%1\"%2/>\n")
                       .arg(QString::fromLatin1(shape.path), fill);
        } else {
            svg += QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4/>\n")
                       .arg(shape.cx)
                       .arg(shape.cy)
                       .arg(shape.r)
                       .arg(fill);
        }
    }
    svg += QStringLiteral("  </g>\n</svg>\n");
    return svg;
}

}  // namespace forms
