// What the tests of the lookup combo box and of the two master-detail programs share: the
// database files read and changed with SQLite itself, the statements the provider is asked to
// run, the grids and the lookup box as drawn, and the mouse as a user holds it.
#pragma once

#include <QPoint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/variant.h"
#include "tests/testcore/session.h"

class QWidget;

namespace forms {
class TDBGrid;
class TDBLookupComboBox;
}  // namespace forms

namespace linktest {

// The folder holding the built sample databases.
std::filesystem::path SampleFolder();

// The sample DEPT.mdb as the two master-detail programs show it: the managers in the table's
// order, and the employees of four departments in theirs.
using Names = std::vector<std::string>;
inline const Names kManagers = {"王建国", "李明华", "张志强", "陈晓东",
                                "刘德明", "赵文静", "孙立新", "周海涛"};
inline const Names kB01 = {"高红", "林小平"};
inline const Names kC01 = {"郑凯", "吴丹", "徐明"};
inline const Names kC02 = {"马丽", "何军"};
inline const Names kD01 = {"罗斌", "梁静", "宋涛"};

// Runs `sql` on `file` with SQLite itself (the file is made when missing); fails the test on an
// error.
void ExecSql(const std::string& file, const std::string& sql);
// The rows of `query` on `file`, read with SQLite itself, each row its cells joined by "|"
// (NULL as "NULL").
std::vector<std::string> QueryRows(const std::string& file, const std::string& query);

// While it lives, every statement (a source of kind Statement) that a session is asked to run is
// counted, with its parameters, before the real session runs it.
class StatementLog {
public:
    StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    struct Run {
        std::string statement;
        std::vector<base::Variant> params;
    };
    const std::vector<Run>& Runs() const { return *runs_; }
    // The number of runs of statements containing `text`.
    int Count(const std::string& text) const;
    void Clear() { runs_->clear(); }

private:
    std::shared_ptr<std::vector<Run>> runs_;
    testcore::ScopedSessionFactory factory_;
};

// The column titled `title` of the rows the grid shows, top to bottom (empty when there is no
// such column).
std::vector<std::string> GridColumn(const forms::TDBGrid& grid, const std::string& title);
// The index of the column titled `title`, -1 when none.
int GridColumnIndex(const forms::TDBGrid& grid, const std::string& title);
// A click in the middle of the cell of row `row` (of those shown) and column `title`.
void ClickCell(forms::TDBGrid& grid, int row, const std::string& title);

// The centre of row `row` of the open list, in its viewport's coordinates.
QPoint ListRowCenter(const forms::TDBLookupComboBox& box, int row);
// The list's viewport (where the rows are clicked).
QWidget* ListViewport(const forms::TDBLookupComboBox& box);
// A click on the box (press and release in its middle).
void ClickBox(forms::TDBLookupComboBox& box);
// The rows of the open list as shown, top to bottom.
std::vector<std::string> ListRows(const forms::TDBLookupComboBox& box);

// The left button, as a user holds it: pressed on one widget, moved with the button held over
// another, released over a third (each position in its widget's coordinates).
void PressAt(QWidget* widget, QPoint pos);
void DragTo(QWidget* widget, QPoint pos);
void ReleaseAt(QWidget* widget, QPoint pos);

}  // namespace linktest
