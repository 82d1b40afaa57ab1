// The shared test helpers of the lookup box and the master-detail programs; see link_testing.h.
#include "tests/dblookup/link_testing.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

#include "forms/dbgrid.h"
#include "forms/dblookup.h"
#include "provider/provider.h"
#include "tests/support/input.h"
#include "tests/support/sqlite_file.h"

namespace linktest {

namespace {

// Notes each statement on its way to the real session.
class LoggingSession : public provider::Session {
public:
    // Takes over the real session but shares the list of runs with the StatementLog, so whichever
    // of the two lives longer still has a valid list.
    LoggingSession(std::unique_ptr<provider::Session> real,
                   std::shared_ptr<std::vector<StatementLog::Run>> runs)
        : real_(std::move(real)), runs_(std::move(runs)) {}

    const std::string& FileName() const override { return real_->FileName(); }
    bool ReadOnly() const override { return real_->ReadOnly(); }
    provider::SqlDialect Dialect() const override { return real_->Dialect(); }
    // Logs SQL statements alone, with their parameter values in the order given; a source of
    // another kind is opened without a trace in the log.
    provider::OpenResult Open(const std::string& source, provider::SourceKind kind,
                              const std::vector<provider::Param>& params) override {
        if (kind == provider::SourceKind::Statement) {
            StatementLog::Run run{source, {}};
            for (const provider::Param& p : params) {
                run.params.push_back(p.value);
            }
            // Noted before the real session is asked, so a statement that throws there is still in
            // the log.
            runs_->push_back(std::move(run));
        }
        return real_->Open(source, kind, params);
    }
    // Row updates, inserts, re-reads and deletes are passed on unlogged, so StatementLog::Count
    // does not see them.
    void UpdateRow(const provider::Rowset& rowset, const provider::RowImage& row) override {
        real_->UpdateRow(rowset, row);
    }
    std::int64_t InsertRow(const provider::Rowset& rowset, const provider::RowImage& row) override {
        return real_->InsertRow(rowset, row);
    }
    std::vector<base::Variant> ReadRow(const provider::Rowset& rowset,
                                       std::int64_t rowid) override {
        return real_->ReadRow(rowset, rowid);
    }
    void DeleteRow(const provider::Rowset& rowset, const provider::RowImage& row) override {
        real_->DeleteRow(rowset, row);
    }

private:
    std::unique_ptr<provider::Session> real_;
    std::shared_ptr<std::vector<StatementLog::Run>> runs_;
};

// pos is in the widget's own coordinates. The event is handled before this returns and goes
// straight to the given widget, so the caller has to choose the one that would receive it. held is
// the state of the buttons after the event.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

std::filesystem::path SampleFolder() {
    return DBSUITE_SAMPLE_DIR;
}

// An SQL error becomes a non-fatal failure, so the test runs on with whatever the file then holds.
void ExecSql(const std::string& file, const std::string& sql) {
    try {
        testsupport::ExecSql(file, sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "SQLite refused the test's own SQL: " << e.what() << "\n" << sql;
    }
}

// An empty result alone does not tell a refused query from one without rows; the refusal also
// marks the test as failed.
std::vector<std::string> QueryRows(const std::string& file, const std::string& query) {
    try {
        return testsupport::QueryRows(file, query);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "SQLite refused " << query << ": " << e.what();
        return {};
    }
}

// The lambda copies the shared pointer and not this, so the factory and its sessions can outlive
// the log. runs_ has to be initialized before factory_, which copies it.
StatementLog::StatementLog()
    : runs_(std::make_shared<std::vector<Run>>()),
      factory_([runs = runs_](const std::string& connectionString) {
          // Each connection gets a wrapper of its own, and they all append to the one list, in the
          // order the statements run.
          return std::make_unique<LoggingSession>(testcore::OpenRealSession(connectionString),
                                                  runs);
      }) {}

// Counts runs, not occurrences: a statement that holds the text twice adds 1. The match is
// case-sensitive and ignores parameter values.
int StatementLog::Count(const std::string& text) const {
    int count = 0;
    for (const Run& run : *runs_) {
        if (run.statement.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// The first column with exactly this title, or -1; of two columns titled alike the second is never
// found.
int GridColumnIndex(const forms::TDBGrid& grid, const std::string& title) {
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (grid.ColumnTitle(c) == title) {
            return c;
        }
    }
    return -1;
}

// Covers the rows now shown, not the whole data set. An unknown title gives an empty list, just as
// a grid showing no rows does.
std::vector<std::string> GridColumn(const forms::TDBGrid& grid, const std::string& title) {
    std::vector<std::string> cells;
    const int col = GridColumnIndex(grid, title);
    if (col < 0) {
        return cells;
    }
    for (int r = 0; r < grid.VisibleRowCount(); ++r) {
        cells.push_back(grid.CellText(r, col));
    }
    return cells;
}

void ClickCell(forms::TDBGrid& grid, int row, const std::string& title) {
    const int col = GridColumnIndex(grid, title);
    ASSERT_GE(col, 0) << "no column " << title;
    const QRect cell = grid.CellRect(row, col);
    ASSERT_FALSE(cell.isEmpty()) << "row " << row << " is not shown";
    // The click goes to the part of the grid under it, as the window system would send it.
    QWidget* target = grid.Widget()->childAt(cell.center());
    // childAt gives null where no child covers the point; the grid's own widget takes the click
    // then.
    if (!target) {
        target = grid.Widget();
    }
    // The centre is in the grid's coordinates and has to be moved into the target's: (60, 40) on a
    // child placed at (2, 20) becomes (58, 20).
    testsupport::ClickAt(target, target->mapFrom(grid.Widget(), cell.center()));
}

// visualRect answers in viewport coordinates, so the point is meant for ListViewport, not for the
// view or its popup.
QPoint ListRowCenter(const forms::TDBLookupComboBox& box, int row) {
    QAbstractItemView* view = box.ListView();
    return view->visualRect(view->model()->index(row, 0)).center();
}

QWidget* ListViewport(const forms::TDBLookupComboBox& box) {
    return box.ListView()->viewport();
}

void ClickBox(forms::TDBLookupComboBox& box) {
    testsupport::ClickAt(box.Widget(), box.Widget()->rect().center());
}

std::vector<std::string> ListRows(const forms::TDBLookupComboBox& box) {
    std::vector<std::string> rows;
    for (int r = 0; r < box.ListRowCount(); ++r) {
        rows.push_back(box.ListRowText(r));
    }
    return rows;
}

// A press counts its own button among those held, as Qt reports it.
void PressAt(QWidget* widget, QPoint pos) {
    SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

// A move changes no button, hence NoButton, while the left one stays held. pos may lie outside the
// widget, which is how a drag off the list is played.
void DragTo(QWidget* widget, QPoint pos) {
    SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

// The released button is no longer among those held. A drag is PressAt, DragTo, then ReleaseAt,
// and the last two may name another widget than the press did.
void ReleaseAt(QWidget* widget, QPoint pos) {
    SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

}  // namespace linktest
