// The grid's model, headers and delegate; see dbgrid_view.h.
#include "forms/dbgrid_view.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace forms::detail {

namespace {

// A cell shows one line of its text, elided at the cell's width. No screen is wide enough to show
// more characters than this, so a longer text is cut here, with the elision mark, before Qt lays
// it out: laying out a text of millions of characters to elide it takes seconds.
constexpr size_t kShownCharacters = 4096;

QString ShownText(const std::string& text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 every byte but a continuation byte (10xxxxxx) starts a character.
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters++ == kShownCharacters) {
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(i)) + QChar(0x2026);
        }
    }
    return QString::fromStdString(text);
}

}  // namespace

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return ShownText(grid_.CellText(index.row(), index.column()));
    }
    if (role == Qt::AccessibleTextRole) {
        return QString::fromStdString(grid_.CellText(index.row(), index.column()));
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return QString::fromStdString(grid_.ColumnTitle(section));
    }
    // The indicator column draws marks, not text; a screen reader hears the row's state.
    if (role == Qt::DisplayRole) {
        return QString();
    }
    switch (grid_.Indicator(section)) {
        case TGridIndicator::Browse:
            return QStringLiteral("current");
        case TGridIndicator::Edit:
            return QStringLiteral("editing");
        case TGridIndicator::Insert:
            return QStringLiteral("new record");
        case TGridIndicator::None:
            break;
    }
    return QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Editable, though the grid edits by itself (the view's own edit triggers are off): Qt lets
    // an input method serve an item view only while its current item is editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridModel::SyncRows(int rows) {
    rows = std::max(rows, 0);
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0 && columns_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    }
    if (rows_ > 0) {
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}

void GridModel::Reset(int columns, int rows) {
    beginResetModel();
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    endResetModel();
}

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setFocusPolicy(Qt::NoFocus);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void GridHeader::SetExtent(int extent) {
    extent_ = std::max(extent, 1);
    updateGeometry();
}

QSize GridHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (orientation() == Qt::Vertical) {
        size.setWidth(extent_);
    } else {
        size.setHeight(extent_);
    }
    return size;
}

namespace {

void DrawBrowseMark(QPainter& painter, const QRect& rect) {
    const int h = std::max(3, std::min(rect.height() / 2, rect.width() - 4));
    const int left = rect.center().x() - h / 4;
    const int mid = rect.center().y();
    QPolygon triangle;
    triangle << QPoint(left, mid - h / 2) << QPoint(left + h / 2, mid) << QPoint(left, mid + h / 2);
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(triangle);
}

void DrawEditMark(QPainter& painter, const QRect& rect) {
    const int x = rect.center().x();
    const int half = std::max(3, rect.height() / 2 - 3);
    const int top = rect.center().y() - half;
    const int bottom = rect.center().y() + half;
    painter.drawLine(x, top, x, bottom);
    painter.drawLine(x - 2, top, x + 2, top);
    painter.drawLine(x - 2, bottom, x + 2, bottom);
}

void DrawInsertMark(QPainter& painter, const QRect& rect) {
    const int r = std::max(2, std::min(rect.width(), rect.height()) / 2 - 2);
    const QPoint c = rect.center();
    painter.drawLine(c.x(), c.y() - r, c.x(), c.y() + r);
    painter.drawLine(c.x() - r, c.y() - r / 2, c.x() + r, c.y() + r / 2);
    painter.drawLine(c.x() - r, c.y() + r / 2, c.x() + r, c.y() - r / 2);
}

}  // namespace

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The style's drawing of the section may leave the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (orientation() != Qt::Vertical || !indicator_) {
        return;
    }
    TGridIndicator mark = indicator_(logicalIndex);
    if (mark == TGridIndicator::None) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::ButtonText));
    switch (mark) {
        case TGridIndicator::Browse:
            DrawBrowseMark(*painter, rect);
            break;
        case TGridIndicator::Edit:
            DrawEditMark(*painter, rect);
            break;
        case TGridIndicator::Insert:
            DrawInsertMark(*painter, rect);
            break;
        case TGridIndicator::None:
            break;
    }
    painter->restore();
}

}  // namespace forms::detail
