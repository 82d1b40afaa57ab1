// The grid driver of the tests; see grid_driver.h.
#include "tests/dbgrid/grid_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "db/dataset.h"
#include "db/datasource.h"
#include "tests/dbgrid/program_test.h"
#include "tests/support/input.h"
#include "tests/support/sqlite_file.h"

namespace gridtest {

// Gives the grid tests a small vocabulary for reading a grid as text, sending it input and running
// SQL on a database file. The readers build on one another, from single cells to a row's text to
// lists of rows. Input goes to the child widgets as simulated events, and SQL errors become test
// failures instead of exceptions.
std::filesystem::path SampleDir() {
    return DBSUITE_SAMPLE_DIR;
}

std::vector<std::string> Titles(const forms::TDBGrid& grid) {
    std::vector<std::string> titles;
    for (int col = 0; col < grid.ColumnCount(); ++col) {
        titles.push_back(grid.ColumnTitle(col));
    }
    return titles;
}

// Joins the cells with bars, so an empty cell still keeps its place: "a", "" and "c" give "a||c".
std::string RowText(const forms::TDBGrid& grid, int row) {
    std::string text;
    for (int col = 0; col < grid.ColumnCount(); ++col) {
        if (col > 0) {
            text += "|";
        }
        text += grid.CellText(row, col);
    }
    return text;
}

std::vector<std::string> Rows(const forms::TDBGrid& grid) {
    std::vector<std::string> rows;
    for (int row = 0; row < grid.VisibleRowCount(); ++row) {
        rows.push_back(RowText(grid, row));
    }
    return rows;
}

std::string CurrentRowText(const forms::TDBGrid& grid) {
    return grid.CurrentRow() < 0 ? std::string() : RowText(grid, grid.CurrentRow());
}

std::vector<std::string> AllRecords(forms::TDBGrid& grid) {
    std::vector<std::string> records;
    db::TDataSet* dataSet = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) {
        return records;
    }
    // Walks the data set itself and reads each record from the grid's current row, so the grid
    // must follow every move. Afterwards the data set stands at its end, not where it was before.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        records.push_back(CurrentRowText(grid));
    }
    return records;
}

namespace {

void ClickInGrid(forms::TDBGrid& grid, const QRect& rect) {
    ASSERT_FALSE(rect.isEmpty()) << "the point to click is not shown";
    const QPoint point = rect.center();
    // Sends the click to the child widget under the point, as a real mouse would, with the point
    // mapped into that child's coordinates.
    QWidget* target = grid.Widget()->childAt(point);
    ASSERT_NE(target, nullptr);
    testsupport::ClickAt(target, target->mapFrom(grid.Widget(), point));
}

}  // namespace

void ClickCell(forms::TDBGrid& grid, int row, int col) {
    ClickInGrid(grid, grid.CellRect(row, col));
}

void ClickIndicator(forms::TDBGrid& grid, int row) {
    ClickInGrid(grid, grid.IndicatorRect(row));
}

void Press(forms::TDBGrid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    testsupport::PressKey(grid.KeyTarget(), key, modifiers);
}

void Type(forms::TDBGrid& grid, const std::string& utf8) {
    // The first character opens the editor, which takes the ones after it.
    const QString text = QString::fromStdString(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The key target is asked for again for each character, because it changes once the editor
        // has opened.
        testsupport::TypeText(grid.KeyTarget(), text.mid(i, 1).toStdString());
    }
}

void Exec(const std::string& file, const std::string& sql) {
    try {
        testsupport::ExecSql(file, sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << sql;
    }
}

std::vector<std::string> Query(const std::string& file, const std::string& sql) {
    try {
        return testsupport::QueryRows(file, sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << sql;
        // The failure is already recorded, so the test goes on with an empty result.
        return {};
    }
}

std::string SalesOfProducts(const std::vector<std::string>& products) {
    // Clears the table first, so the ids can start from 1: two products give rows 1 and 2.
    std::string sql = "DELETE FROM SALES;";
    for (size_t i = 0; i < products.size(); ++i) {
        sql += "INSERT INTO SALES VALUES (" + std::to_string(i + 1) + ", '" + products[i] +
               "', 1, 10, '2024-01-01 00:00:00', 1);";
    }
    return sql;
}

}  // namespace gridtest
