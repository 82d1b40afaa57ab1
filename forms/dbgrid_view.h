// The Qt side of TDBGrid (dbgrid.h): its data link, the table model over the rows the grid shows,
// the headers (titles, and the indicator column that marks the current record), and the cell
// delegate that highlights the current cell. They hold no data of their own: every text is asked of
// the grid. Internal to forms/.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>

#include "db/datasource.h"
#include "forms/dbgrid.h"

namespace forms::detail {

// The grid's data link: hands every report of the data set to the grid.
class GridLink : public db::TDataLink {
public:
    explicit GridLink(TDBGrid& grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { grid_.LinkActiveChanged(); }
    void DataSetChanged() override { grid_.LinkDataSetChanged(); }
    void DataSetScrolled(int distance) override {
        (void)distance;
        grid_.LinkDataSetChanged();
    }
    void LayoutChanged() override { grid_.LinkLayoutChanged(); }
    void RecordChanged(db::TField* field) override { grid_.LinkRecordChanged(field); }
    void EditingChanged() override { grid_.LinkEditingChanged(); }
    void UpdateData() override { grid_.LinkUpdateData(); }
    void FocusControl(db::TField* field) override { grid_.LinkFocusControl(field); }

private:
    TDBGrid& grid_;
};

// Rows: the records the grid shows; columns: the grid's columns. The row count changes only
// through SyncRows, so that the views always know the count they were told.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(const TDBGrid& grid) : grid_(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Announces rows added or removed at the end, then every row as changed: the columns (their
    // widths and the order the user dragged them into) stay.
    void SyncRows(int rows);
    // Announces a new set of columns (and rows): the views lay the columns out anew.
    void Reset(int columns, int rows);

private:
    const TDBGrid& grid_;
    int rows_ = 0;
    int columns_ = 0;
};

// A header of fixed extent across (the indicator column's width, the title row's height); the
// vertical one draws the indicator marks.
class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation orientation, QWidget* parent);

    void SetExtent(int extent);
    int Extent() const { return extent_; }
    // The mark for a row (vertical header only).
    void SetIndicator(std::function<TGridIndicator(int)> indicator) {
        indicator_ = std::move(indicator);
    }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int extent_ = 12;
    std::function<TGridIndicator(int)> indicator_;
};

// The in-place editor. It takes every key it is given: a key it has no use for ends with it, so
// that no key climbs back to the grid's cells as if typed there.
class GridEditor : public QLineEdit {
public:
    explicit GridEditor(QWidget* parent) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        event->accept();
    }
};

}  // namespace forms::detail
