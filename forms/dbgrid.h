// TDBGrid: the data-aware grid. One column per field of its data set (or per stored column),
// headed by the field's display label, one row per record that fits, an indicator column that
// marks the current record, and in-place editing. The grid shows only the data link's window of
// records (its buffer count is the number of rows that fit), never the whole data set, so a
// table of a million records opens and moves at once; its own vertical scroll bar stands for the
// current record's position among all.
//
// Keys (with the default options; the editor is the in-place edit box over the current cell):
//   key                       effect
//   Up / Down                 previous / next record. Down on the last record appends a new one;
//                             Up on an appended record still unchanged drops it
//   Page Up / Page Down       back / forward by the rows shown
//   Ctrl+Home / Ctrl+End      first / last record (the data set's BOF / EOF follow)
//   Left / Right, Home / End  previous / next column, first / last column (in the editor: at
//                             the text's start or end only; Home / End move the caret there)
//   Tab / Shift+Tab           next / previous column, wrapping to the first column of the next
//                             record (appending after the last) or the last of the previous
//   Ctrl+Tab / Ctrl+Shift+Tab the window's next / previous control (the editor closes first,
//                             its text kept)
//   a printable character     starts editing with that character (the record enters edit state;
//                             in an empty data set a new record is started)
//   F2, Enter                 starts editing with the cell's text; Enter in the editor writes
//                             the text into the field (its conversion) and closes the editor
//   Esc                       drops the typed text; with nothing typed, cancels the record's
//                             edit or insert
//   Insert                    inserts a new record before the current one
//   Ctrl+Delete               "Delete record?" (Confirm, OK / Cancel); OK deletes the record
//   Ctrl+C                    copies the current cell's text (outside the editor)
// Moving off a record posts it when it was changed and drops it when it is a new record still
// unchanged. A new record still unchanged is also dropped when the focus goes to another control
// of the window (dgCancelOnExit; a box or another program taking the focus is no exit). Text
// typed into a cell and not yet written into its field stays with the cell when the grid loses
// the focus, and is written when the record is saved; a text that ends as it began (typed and taken
// back) is not written. The editor of a text field takes no more characters than the field's
// Size (a paste is cut there). An error (a conversion, a refused post or
// delete) is shown in the error box; the typed text stays in the cell and the record in its state.
// Memo fields are shown as
// "(MEMO)" and not edited in place. Dragging a title moves its column, dragging a title's border
// resizes it: display only, the data set is unchanged.
//
// dgColLines and dgRowLines draw or hide the cell lines together (Qt draws both kinds or
// neither): either option on shows them all.
#pragma once

#include <QRect>
#include <QString>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/font.h"

class QFrame;
class QLineEdit;
class QScrollBar;
class QTableView;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

namespace db {
class TDataSource;
class TDataSet;
class TField;
}  // namespace db

namespace forms {

namespace detail {
class GridLink;
class GridModel;
class GridHeader;
}  // namespace detail

enum class TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
};
using TDBGridOptions = std::set<TDBGridOption>;

// dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
// dgConfirmDelete, dgCancelOnExit.
TDBGridOptions DefaultGridOptions();

// What the indicator column shows on a row.
enum class TGridIndicator { None, Browse, Edit, Insert };

// A stored column. An empty stored list gives one column per visible field, in field order.
struct TColumn {
    std::string FieldName;
    std::string Title;  // empty: the field's display label
    int Width = -1;     // pixels; -1: from the field's display width
    bool ReadOnly = false;
    bool Visible = true;
};

class TDBGrid : public TWinControl {
public:
    explicit TDBGrid(base::TComponent* owner);
    ~TDBGrid() override;

    // --- settings ---
    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    const TDBGridOptions& Options() const { return options_; }
    void SetOptions(const TDBGridOptions& options);
    // The definition's set of option names; an unknown name is an EReadError.
    void SetOptionNames(const std::vector<std::string>& names);
    // No editing, inserting or deleting from the grid when on.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The font of the column titles (the class library's default font unless set).
    const TFont& TitleFont() const { return titleFont_; }
    void SetTitleFont(const TFont& font);
    void SetTitleFontProperty(const base::PropValue& object);
    // Names an input method; kept, with no effect on this desktop.
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(std::string imeName) { imeName_ = std::move(imeName); }
    const std::vector<TColumn>& Columns() const { return storedColumns_; }
    void SetColumns(std::vector<TColumn> columns);
    // The definition's list of column objects (FieldName, Title {Caption}, Width, ReadOnly,
    // Visible); another member is an EReadError.
    void SetColumnsProperty(const base::PropValue& list);

    // --- what the user sees (columns numbered as built: in field order, or in the stored
    // columns' order, wherever the user dragged them; rows numbered from the top row shown) ---
    // The columns shown; 0 while the data set is closed.
    int ColumnCount() const;
    // A column's title as drawn.
    std::string ColumnTitle(int col) const;
    // The field a column shows (null for a stored column naming no field of the data set).
    db::TField* ColumnField(int col) const;
    // Where the column is drawn now, 0 the leftmost (the user may have dragged it elsewhere).
    int ColumnPosition(int col) const;
    int ColumnWidth(int col) const;
    // The rows of records shown (at most RowCapacity(); fewer at the end of the data).
    int VisibleRowCount() const;
    // How many rows of records fit into the grid: the data link's buffer count.
    int RowCapacity() const;
    // A cell's text as drawn: the field's display text, or the text typed into the current cell
    // and not yet written into its field. Empty outside the rows and columns shown.
    std::string CellText(int row, int col) const;
    // The row of the current record; -1 when no record is shown (a closed or empty data set).
    int CurrentRow() const;
    // The current column; -1 when there are no columns (a closed data set).
    int CurrentColumn() const;
    // The mark of the indicator column: Browse, Edit or Insert on the current row, None else.
    TGridIndicator Indicator(int row) const;
    // Whether the in-place editor is shown, and its text (the typed text, which may differ from
    // the field's until it is written).
    bool EditorActive() const;
    std::string EditorText() const;
    // The typed text of the current cell is not yet written into its field.
    bool CellModified() const { return cellModified_; }
    // The vertical scroll bar: the position of the current record among Max()+1 steps.
    int ScrollPosition() const;
    int ScrollMax() const;

    // Geometry for tests that click: rectangles in Widget() coordinates (empty when not shown).
    QRect CellRect(int row, int col) const;
    QRect TitleRect(int col) const;
    QRect IndicatorRect(int row) const;
    // The widget that takes the keys now (the focus widget while the grid has the focus): the
    // editor while it is shown, else the cell area. Keys sent to the cell area while the editor
    // is shown are handed on to the editor.
    QWidget* KeyTarget() const;

    std::string ClassName() const override { return "TDBGrid"; }
    void SetBounds(int left, int top, int width, int height) override;
    // Registers TDBGrid (parent TWinControl) with DataSource, Options, ReadOnly, TitleFont,
    // Columns and ImeName.
    static void Register();

protected:
    bool FilterEvent(QObject* watched, QEvent* event) override;
    void FontChanged() override;
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    friend class detail::GridLink;
    friend class detail::GridModel;

    struct GridColumn {
        db::TField* field = nullptr;
        std::string title;
        int width = 0;
        bool readOnly = false;
    };

    // --- the data link's news (dbgrid.cpp) ---
    void LinkActiveChanged();
    void LinkLayoutChanged();
    void LinkDataSetChanged();
    void LinkRecordChanged(db::TField* field);
    void LinkEditingChanged();
    void LinkUpdateData();
    void LinkFocusControl(db::TField* field);

    // --- layout and drawing (dbgrid.cpp) ---
    void BuildColumns();
    void ApplyOptions();
    void Relayout();
    int RowsThatFit() const;
    int RowHeight() const;
    int TitleHeight() const;
    void RefreshRows();
    void UpdateCurrentCell();
    void UpdateScrollBar();
    void PlaceEditor();
    std::string BufferText(int buffer, const db::TField& field) const;
    db::TDataSet* DataSet() const;
    bool LinkActive() const;
    int LogicalAt(int position) const;

    // --- the user's actions (dbgrid_input.cpp) ---
    bool ViewEvent(QEvent* event);
    bool CellAreaEvent(QEvent* event);
    bool IndicatorEvent(QEvent* event);
    bool EditorEvent(QEvent* event);
    bool HandleInputMethod(QInputMethodEvent* input);
    bool HandleKey(QKeyEvent* key, bool inEditor);
    bool HandleEditorKey(QKeyEvent* key);
    void HandleCellPress(QMouseEvent* mouse);
    void HandleIndicatorPress(QMouseEvent* mouse);
    void HandleFocusOut(QEvent* event);
    void HandleScrollAction(int action);
    void HandleScrollRelease();
    void NextRow();
    void PriorRow();
    void MoveBy(int distance);
    void MoveToEnd(bool last);
    void MoveColumn(int direction);
    void ChangeColumn(int col);
    void TypeIntoCell(QKeyEvent* key);
    void StartEditing();
    void ToggleEditor();
    void EscapeCell();
    void InsertRecord();
    void DeleteRecord();
    bool CanEditCell() const;
    bool CanModifyData() const;
    bool EnsureEditing();
    // `takeFocus` false keeps the focus on the cells: an input method's composition in progress
    // belongs to the focus object and is committed or lost when the focus moves.
    void ShowEditor(bool takeFocus = true);
    void LoadEditor();
    void HideEditor();
    void WriteCell();
    void CellTextEdited();
    bool Has(TDBGridOption option) const { return options_.count(option) > 0; }

    QFrame* Frame() const;

    QTableView* view_ = nullptr;  // the cells; a child of Widget()
    QScrollBar* scrollBar_ = nullptr;
    QLineEdit* editor_ = nullptr;  // a child of the cells' viewport
    detail::GridHeader* titles_ = nullptr;
    detail::GridHeader* indicator_ = nullptr;
    std::unique_ptr<detail::GridModel> model_;
    std::unique_ptr<detail::GridLink> link_;
    std::vector<GridColumn> columns_;
    std::vector<TColumn> storedColumns_;
    TDBGridOptions options_;
    TFont titleFont_;
    std::string imeName_;
    bool readOnly_ = false;
    int col_ = 0;                // the current column, in field order
    bool editorShown_ = false;   // the editor stands over the current cell
    bool cellModified_ = false;  // the editor's text is typed and not yet in the field
    QString editorOrigin_;       // the field's text as the editor was last filled with it
    bool ownEdit_ = false;       // the grid itself is putting the data set into edit state
};

}  // namespace forms
