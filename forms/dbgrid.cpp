// TDBGrid: its parts, its settings, what the data link reports, and the layout of the rows that
// fit; see dbgrid.h. The user's keys and clicks are in dbgrid_input.cpp.
#include "forms/dbgrid.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <climits>

#include "base/exceptions.h"
#include "base/variant.h"
#include "db/dataset.h"
#include "db/datasource.h"
#include "db/fields.h"
#include "forms/application.h"
#include "forms/dbgrid_view.h"
#include "forms/properties.h"

namespace forms {

namespace {

// Used twice: as the extent of the indicator header and in RowsThatFit, which adds it to the
// column widths. The two must agree, or the room kept for the horizontal scroll bar is judged
// wrongly.
constexpr int kIndicatorWidth = 12;

struct OptionName {
    const char* name;
    TDBGridOption option;
};

// SetOptionNames looks names up here and refuses any name not listed, so a new option needs a row
// here before it can be set by name.
constexpr OptionName kOptionNames[] = {
    {"dgEditing", TDBGridOption::dgEditing},
    {"dgAlwaysShowEditor", TDBGridOption::dgAlwaysShowEditor},
    {"dgTitles", TDBGridOption::dgTitles},
    {"dgIndicator", TDBGridOption::dgIndicator},
    {"dgColumnResize", TDBGridOption::dgColumnResize},
    {"dgColLines", TDBGridOption::dgColLines},
    {"dgRowLines", TDBGridOption::dgRowLines},
    {"dgTabs", TDBGridOption::dgTabs},
    {"dgRowSelect", TDBGridOption::dgRowSelect},
    {"dgAlwaysShowSelection", TDBGridOption::dgAlwaysShowSelection},
    {"dgConfirmDelete", TDBGridOption::dgConfirmDelete},
    {"dgCancelOnExit", TDBGridOption::dgCancelOnExit},
    {"dgMultiSelect", TDBGridOption::dgMultiSelect},
};

// Builds one column from a parsed object. Settings that are absent keep TColumn's defaults; a
// setting not known here throws instead of being skipped.
TColumn ReadColumn(const base::PropValue& object) {
    if (object.kind != base::PropValue::Kind::Object) {
        throw base::EReadError("a column must be an object");
    }
    TColumn column;
    for (const auto& [key, value] : object.object) {
        if (base::SameText(key, "FieldName")) {
            column.FieldName = value.AsText();
        } else if (base::SameText(key, "Width")) {
            column.Width = value.AsInt();
        } else if (base::SameText(key, "ReadOnly")) {
            column.ReadOnly = value.AsBool();
        } else if (base::SameText(key, "Visible")) {
            column.Visible = value.AsBool();
        } else if (base::SameText(key, "Title")) {
            // Title is itself an object and only its Caption is read. Without one the column's
            // Title stays as it was, and an empty Title makes BuildColumns fall back to the
            // field's label.
            const base::PropValue* caption = value.Find("Caption");
            if (caption) {
                column.Title = caption->AsText();
            }
        } else if (base::SameText(key, "Expanded")) {
            // Only object fields expand; none of this suite's do.
        } else {
            throw base::EReadError("unknown column setting " + key);
        }
    }
    return column;
}

}  // namespace

// Left off by default are dgAlwaysShowEditor, dgRowSelect, dgAlwaysShowSelection and
// dgMultiSelect.
TDBGridOptions DefaultGridOptions() {
    using O = TDBGridOption;
    return {O::dgEditing,  O::dgTitles, O::dgIndicator,     O::dgColumnResize, O::dgColLines,
            O::dgRowLines, O::dgTabs,   O::dgConfirmDelete, O::dgCancelOnExit};
}

// The order matters: the widgets first, then the model that feeds them, then the signals, then the
// link, whose reports touch all of these. ApplyOptions comes last because it ends in Relayout,
// which uses the link without testing it.
TDBGrid::TDBGrid(base::TComponent* owner)
    : TWinControl(owner, new QFrame), options_(DefaultGridOptions()) {
    QFrame* frame = Frame();
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The frame only groups the table and its scroll bar; as a QFrame, assistive tools would
    // report it as a window frame.
    SetAccessibleRole(QAccessible::Grouping);

    view_ = new QTableView(frame);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setFocusPolicy(Qt::StrongFocus);
    // With the view's own Tab handling off, QTableView does not use Tab to step through its cells.
    view_->setTabKeyNavigation(false);
    // The view never opens an editor of its own; the one cell editor is editor_, which PlaceEditor
    // lays over the current cell.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This stops the view selecting cells by itself on clicks and keys. UpdateCurrentCell still
    // selects, as it works on the selection model directly, which the mode does not restrict.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The view holds only the rows that fit, so its own vertical bar would have nothing to scroll.
    // scrollBar_ stands in for it and counts records, not pixels.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setCornerButtonEnabled(false);
    view_->setWordWrap(false);
    view_->setAutoScroll(false);
    // Qt sends input method events only to widgets with this attribute.
    view_->setAttribute(Qt::WA_InputMethodEnabled);
    // Focus given to the frame, which is the control's widget, goes on to the table.
    frame->setFocusProxy(view_);

    titles_ = new detail::GridHeader(Qt::Horizontal, view_);
    indicator_ = new detail::GridHeader(Qt::Vertical, view_);
    indicator_->SetExtent(kIndicatorWidth);
    indicator_->SetIndicator([this](int row) { return Indicator(row); });
    view_->setHorizontalHeader(titles_);
    view_->setVerticalHeader(indicator_);
    indicator_->setSectionResizeMode(QHeaderView::Fixed);
    // The style's default minimum could be larger than RowHeight(). The rows would then be taller
    // than RowsThatFit assumes, and the last ones would not fit.
    indicator_->setMinimumSectionSize(1);

    model_ = std::make_unique<detail::GridModel>(*this);
    view_->setModel(model_.get());

    scrollBar_ = new QScrollBar(Qt::Vertical, frame);
    // Clicking the bar must not take the focus away from the cells.
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();

    // As a child of the viewport the editor shares the coordinates of visualRect, so PlaceEditor
    // needs no mapping.
    editor_ = new detail::GridEditor(view_->viewport());
    editor_->setFrame(false);
    editor_->setFocusPolicy(Qt::ClickFocus);
    editor_->hide();

    WatchEvents(frame);
    WatchEvents(view_);
    WatchEvents(view_->viewport());
    WatchEvents(indicator_->viewport());
    WatchEvents(editor_);

    // Qt does not support exceptions leaving a slot, so the handler runs inside SafeCall.
    QObject::connect(editor_, &QLineEdit::textEdited, Context(),
                     [this] { Application().SafeCall([this] { CellTextEdited(); }); });
    // actionTriggered comes from scroll actions, not from setValue, so UpdateScrollBar does not
    // set it off. It is emitted when the slider has moved but value() has not yet followed.
    QObject::connect(scrollBar_, &QScrollBar::actionTriggered, Context(), [this](int action) {
        Application().SafeCall([this, action] { HandleScrollAction(action); });
    });
    QObject::connect(scrollBar_, &QScrollBar::sliderReleased, Context(),
                     [this] { Application().SafeCall([this] { HandleScrollRelease(); }); });
    // A wider column can bring up the horizontal scroll bar, which takes height from the rows, so
    // the number of rows is worked out again. The resizeSection calls in BuildColumns arrive here
    // too.
    QObject::connect(titles_, &QHeaderView::sectionResized, Context(), [this] {
        Relayout();
        PlaceEditor();
    });
    QObject::connect(titles_, &QHeaderView::sectionMoved, Context(), [this] { PlaceEditor(); });
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, Context(),
                     [this] { PlaceEditor(); });

    link_ = std::make_unique<detail::GridLink>(*this);
    titles_->setFont(titleFont_.ToQFont());
    ApplyOptions();
}

TDBGrid::~TDBGrid() {
    // The link goes while the grid is whole: its last report (no data source) finds every part.
    link_->SetDataSource(nullptr);
    // model_ is a member and is destroyed before the base class part, while the view is a child of
    // the control's widget. Detaching it leaves the view no pointer to a model that is gone.
    view_->setModel(nullptr);
}

QFrame* TDBGrid::Frame() const {
    return static_cast<QFrame*>(Widget());
}

// ---------------------------------------------------------------- settings

db::TDataSource* TDBGrid::DataSource() const {
    return link_->DataSource();
}

void TDBGrid::SetDataSource(db::TDataSource* source) {
    link_->SetDataSource(source);
}

void TDBGrid::SetOptions(const TDBGridOptions& options) {
    options_ = options;
    ApplyOptions();
}

void TDBGrid::SetOptionNames(const std::vector<std::string>& names) {
    // The names are gathered first and applied together, so an unknown name throws before the grid
    // has changed. The list replaces the options, it does not add to them: "dgTitles" alone
    // switches off the other eight defaults.
    TDBGridOptions options;
    for (const std::string& name : names) {
        auto it = std::find_if(std::begin(kOptionNames), std::end(kOptionNames),
                               [&](const OptionName& o) { return base::SameText(o.name, name); });
        if (it == std::end(kOptionNames)) {
            throw base::EReadError("Invalid property value: " + name);
        }
        options.insert(it->option);
    }
    SetOptions(options);
}

// Only switching on acts at once, by closing an open editor; switching off does not open it again.
void TDBGrid::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (readOnly_ && editorShown_) {
        HideEditor();
    }
}

void TDBGrid::SetTitleFont(const TFont& font) {
    titleFont_ = font;
    titles_->setFont(titleFont_.ToQFont());
    // The title font affects the column widths as well as the title height, since no automatic
    // width is narrower than its title.
    BuildColumns();
    Relayout();
}

void TDBGrid::SetTitleFontProperty(const base::PropValue& object) {
    // Assign works on a copy, so if it throws, the grid keeps the font it had.
    TFont font = titleFont_;
    font.Assign(object);
    SetTitleFont(font);
}

void TDBGrid::SetColumns(std::vector<TColumn> columns) {
    // These are the columns as configured. BuildColumns derives columns_ from them each time, so
    // they outlast closing and reopening the data set.
    storedColumns_ = std::move(columns);
    BuildColumns();
    Relayout();
}

void TDBGrid::SetColumnsProperty(const base::PropValue& list) {
    // Every item is read before any is applied; a bad one throws and the old columns stay.
    std::vector<TColumn> columns;
    for (const base::PropValue& item : list.list) {
        columns.push_back(ReadColumn(item));
    }
    SetColumns(std::move(columns));
}

void TDBGrid::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    Relayout();
}

void TDBGrid::FontChanged() {
    TWinControl::FontChanged();
    // The base class can report a font before the constructor has made the view. There is nothing
    // to lay out then, and the constructor does it at its end.
    if (!view_) {
        return;
    }
    BuildColumns();
    Relayout();
}

void TDBGrid::ApplyOptions() {
    titles_->setVisible(Has(TDBGridOption::dgTitles));
    indicator_->setVisible(Has(TDBGridOption::dgIndicator));
    // QTableView has one switch for its grid, so either option turns it on.
    view_->setShowGrid(Has(TDBGridOption::dgColLines) || Has(TDBGridOption::dgRowLines));
    const bool resizable = Has(TDBGridOption::dgColumnResize);
    // dgColumnResize governs moving the columns as well as resizing them.
    titles_->setSectionsMovable(resizable);
    titles_->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (editorShown_ && !CanEditCell()) {
        HideEditor();
    }
    Relayout();
}

// ---------------------------------------------------------------- what the user sees

db::TDataSet* TDBGrid::DataSet() const {
    // The link is made late in the constructor, so a question that comes earlier gets the answer
    // for a grid without data.
    return link_ ? link_->DataSet() : nullptr;
}

bool TDBGrid::LinkActive() const {
    return link_ && link_->Active();
}

int TDBGrid::ColumnCount() const {
    return static_cast<int>(columns_.size());
}

std::string TDBGrid::ColumnTitle(int col) const {
    if (col < 0 || col >= ColumnCount()) {
        return {};
    }
    return columns_[static_cast<size_t>(col)].title;
}

// Null has two meanings: no such column, or a configured column whose FieldName matches no field.
db::TField* TDBGrid::ColumnField(int col) const {
    if (col < 0 || col >= ColumnCount()) {
        return nullptr;
    }
    return columns_[static_cast<size_t>(col)].field;
}

// A column number is an index into columns_ and stays the same when the user drags titles; the
// position is where it now stands. After column 0 is dragged behind column 2, ColumnPosition(0) is
// 2 and LogicalAt(0) is 1.
int TDBGrid::ColumnPosition(int col) const {
    if (col < 0 || col >= ColumnCount()) {
        return -1;
    }
    return titles_->visualIndex(col);
}

int TDBGrid::ColumnWidth(int col) const {
    if (col < 0 || col >= ColumnCount()) {
        return 0;
    }
    // Taken from the header, so it includes the user's resizing, which the width in columns_ does
    // not.
    return titles_->sectionSize(col);
}

int TDBGrid::LogicalAt(int position) const {
    return titles_->logicalIndex(position);
}

int TDBGrid::VisibleRowCount() const {
    return LinkActive() ? link_->RecordCount() : 0;
}

// The number of record buffers the link holds, which Relayout sets from RowsThatFit;
// VisibleRowCount tells how many rows have records.
int TDBGrid::RowCapacity() const {
    return link_->BufferCount();
}

int TDBGrid::CurrentRow() const {
    if (!LinkActive()) {
        return -1;
    }
    const int rows = link_->RecordCount();
    const int row = link_->ActiveRecord();
    // Gives -1 for an empty data set too, and for an active record outside the rows shown. Callers
    // must test for it before using the row as an index.
    return rows > 0 && row >= 0 && row < rows ? row : -1;
}

int TDBGrid::CurrentColumn() const {
    return columns_.empty() ? -1 : col_;
}

// `buffer` counts the data set's buffers, not the grid's rows. A field's DisplayText reads the
// current record only, so the other rows fetch their value by buffer and turn it into text here.
std::string TDBGrid::BufferText(int buffer, const db::TField& field) const {
    db::TDataSet* ds = DataSet();
    if (buffer == ds->ActiveBuffer()) {
        return field.DisplayText();
    }
    base::Variant value = ds->BufferValue(buffer, field);
    // The rows other than the current one are read by buffer; the memo field's two marks are
    // the only display text of the suite's fields that differs from the value's text.
    if (field.DataType() == db::TFieldType::ftWideMemo) {
        return value.IsNull() || value.IsEmpty() ? "(memo)" : "(MEMO)";
    }
    return base::VarToStr(value);
}

std::string TDBGrid::CellText(int row, int col) const {
    // Drawing asks for texts at any time, also while a box is shown in the middle of an
    // operation: nothing here may throw into Qt's painting.
    try {
        if (!LinkActive() || col < 0 || col >= ColumnCount()) {
            return {};
        }
        if (row < 0 || row >= link_->RecordCount()) {
            return {};
        }
        const db::TField* field = columns_[static_cast<size_t>(col)].field;
        if (!field) {
            return {};
        }
        db::TDataSet* ds = DataSet();
        // Rows count from the first record of the link's window: with FirstRecord() 2, row 3 reads
        // buffer 5.
        const int buffer = link_->FirstRecord() + row;
        // The data set may hold fewer buffers than the link's count suggests while it is changing,
        // so the index is checked against it as well.
        if (buffer >= ds->BufferRecordCount()) {
            return {};
        }
        // Text typed but not yet written exists only in the editor, so the cell reports that
        // instead of the field's older value.
        if (cellModified_ && row == CurrentRow() && col == col_) {
            return EditorText();
        }
        return BufferText(buffer, *field);
    } catch (...) {
        return {};
    }
}

TGridIndicator TDBGrid::Indicator(int row) const {
    // The test for a negative row is needed: without a current record CurrentRow() is -1, and a
    // row of -1 would match it and go on to a data set that may be null.
    if (row < 0 || row != CurrentRow()) {
        return TGridIndicator::None;
    }
    switch (DataSet()->State()) {
        case db::TDataSetState::dsEdit:
            return TGridIndicator::Edit;
        case db::TDataSetState::dsInsert:
            return TGridIndicator::Insert;
        default:
            return TGridIndicator::Browse;
    }
}

bool TDBGrid::EditorActive() const {
    return editorShown_;
}

std::string TDBGrid::EditorText() const {
    return editor_->text().toStdString();
}

int TDBGrid::ScrollPosition() const {
    // During a scroll action this is already the new position, while value() is still the old one.
    return scrollBar_->sliderPosition();
}

int TDBGrid::ScrollMax() const {
    return scrollBar_->maximum();
}

// The cell's place in the control's own coordinates, cut to what lies inside it; empty for a cell
// that does not exist. The bounds are the model's, since visualRect works from the model's index.
QRect TDBGrid::CellRect(int row, int col) const {
    if (row < 0 || row >= model_->rowCount() || col < 0 || col >= model_->columnCount()) {
        return {};
    }
    QRect rect = view_->visualRect(model_->index(row, col));
    if (rect.isEmpty()) {
        return {};
    }
    rect.moveTopLeft(view_->viewport()->mapTo(Widget(), rect.topLeft()));
    return rect.intersected(Widget()->rect());
}

QRect TDBGrid::TitleRect(int col) const {
    // isHidden tells whether the titles were switched off, not whether the window is on screen, so
    // the place can be asked for before the grid is shown.
    if (col < 0 || col >= ColumnCount() || titles_->isHidden()) {
        return {};
    }
    QRect rect(titles_->sectionViewportPosition(col), 0, titles_->sectionSize(col),
               titles_->height());
    rect.moveTopLeft(titles_->viewport()->mapTo(Widget(), rect.topLeft()));
    return rect.intersected(Widget()->rect());
}

QRect TDBGrid::IndicatorRect(int row) const {
    if (row < 0 || row >= model_->rowCount() || indicator_->isHidden()) {
        return {};
    }
    QRect rect(0, indicator_->sectionViewportPosition(row), indicator_->width(),
               indicator_->sectionSize(row));
    rect.moveTopLeft(indicator_->viewport()->mapTo(Widget(), rect.topLeft()));
    return rect;
}

QWidget* TDBGrid::KeyTarget() const {
    return editorShown_ ? static_cast<QWidget*>(editor_) : static_cast<QWidget*>(view_);
}

// ---------------------------------------------------------------- the data link's news

void TDBGrid::LinkActiveChanged() {
    // Opening or closing the data set drops typed text without writing it. The flags are cleared
    // before RefreshRows, whose PlaceEditor would otherwise show the editor again.
    editorShown_ = false;
    cellModified_ = false;
    editor_->hide();
    col_ = 0;
    BuildColumns();
    Relayout();
    RefreshRows();
}

// Unlike LinkActiveChanged this keeps the current column, which BuildColumns clamps if there are
// now fewer.
void TDBGrid::LinkLayoutChanged() {
    BuildColumns();
    Relayout();
    RefreshRows();
}

void TDBGrid::LinkDataSetChanged() {
    // The records shown changed or moved: what was typed belonged to the record left (and was
    // written before the move) or to a record that is gone.
    if (!ownEdit_) {
        cellModified_ = false;
        if (editorShown_) {
            HideEditor();
        }
    }
    RefreshRows();
}

void TDBGrid::LinkRecordChanged(db::TField* field) {
    // A null field stands for the whole record. A change to another column's field leaves the text
    // being typed alone, and so does any report that arrives while ownEdit_ is set.
    if (!ownEdit_ && (!field || field == ColumnField(col_))) {
        cellModified_ = false;
        if (editorShown_ && ColumnField(col_)) {
            LoadEditor();
        }
    }
    RefreshRows();
}

void TDBGrid::LinkEditingChanged() {
    // Once the record has left editing, no typed text is pending. The editor closes too, unless
    // dgAlwaysShowEditor keeps it open.
    if (!ownEdit_ && !link_->Editing()) {
        cellModified_ = false;
        if (editorShown_ && !Has(TDBGridOption::dgAlwaysShowEditor)) {
            HideEditor();
        }
    }
    RefreshRows();
}

// Only one cell can hold unwritten text, the one in column col_, so this is all there is to hand
// to the record.
void TDBGrid::LinkUpdateData() {
    if (!cellModified_) {
        return;
    }
    db::TField* field = ColumnField(col_);
    if (!field) {
        return;
    }
    // A text taken back to where it began is no change: writing it would store the editor's
    // reading of the value rather than the value (bytes that are no UTF-8 would come back as
    // U+FFFD).
    if (editor_->text() == editorOrigin_) {
        cellModified_ = false;
        return;
    }
    // A conversion error leaves the text typed and the cell marked as changed.
    field->SetText(EditorText());
    // Reached only when SetText did not throw.
    cellModified_ = false;
}

// Goes to the first column showing the field, should two configured columns name the same one. A
// field without a column is ignored.
void TDBGrid::LinkFocusControl(db::TField* field) {
    for (int col = 0; col < ColumnCount(); ++col) {
        if (columns_[static_cast<size_t>(col)].field != field) {
            continue;
        }
        ChangeColumn(col);
        if (CanFocus()) {
            SetFocus();
        }
        return;
    }
}

// ---------------------------------------------------------------- layout

int TDBGrid::RowHeight() const {
    // BuildColumns sizes the rows with this and RowsThatFit divides by it, so both must use the
    // same figure. A font 16 pixels high gives rows of 20.
    return QFontMetrics(Widget()->font()).height() + 4;
}

int TDBGrid::TitleHeight() const {
    return QFontMetrics(titleFont_.ToQFont()).height() + 6;
}

// Rebuilds columns_ from the configured columns, or from the data set's fields when there are
// none, then brings the headers and the model into line. It ends by setting every section to its
// computed width, so widths the user dragged are not kept.
void TDBGrid::BuildColumns() {
    columns_.clear();
    const QFontMetrics cells(Widget()->font());
    const QFontMetrics titles(titleFont_.ToQFont());
    auto widthOf = [&](const db::TField* field, const std::string& title) {
        // The wider of cells and title wins. DisplayWidth 10 with a digit 7 pixels wide gives 10 *
        // 7 + 4 = 74; a title 90 pixels wide gives 98, so the column gets 98.
        const int cellWidth =
            field ? field->DisplayWidth() * cells.horizontalAdvance(QLatin1Char('0')) + 4 : 64;
        const int titleWidth = titles.horizontalAdvance(QString::fromStdString(title)) + 8;
        return std::max(cellWidth, titleWidth);
    };
    // Without an active link columns_ stays empty, and the grid shows no columns even if some are
    // configured.
    if (LinkActive()) {
        db::TDataSet* ds = DataSet();
        if (storedColumns_.empty()) {
            for (db::TField* field : ds->Fields()) {
                if (!field->Visible()) {
                    continue;
                }
                std::string title = field->DisplayLabel();
                columns_.push_back({field, title, widthOf(field, title), false});
            }
        } else {
            for (const TColumn& stored : storedColumns_) {
                if (!stored.Visible) {
                    continue;
                }
                // A name that matches no field still gets its column, with empty cells and the
                // configured title or the name itself on top.
                db::TField* field = ds->FindField(stored.FieldName);
                std::string title = !stored.Title.empty() ? stored.Title
                                    : field               ? field->DisplayLabel()
                                                          : stored.FieldName;
                // A configured width is taken as it is, even if the title does not fit in it.
                int width = stored.Width > 0 ? stored.Width : widthOf(field, title);
                columns_.push_back({field, title, width, stored.ReadOnly});
            }
        }
    }
    // The current column must stay a valid index: column 4 of a grid that now has three becomes 2.
    // The empty case is apart because std::clamp needs an upper bound no lower than the lower one.
    col_ = columns_.empty() ? 0 : std::clamp(col_, 0, ColumnCount() - 1);
    titles_->SetExtent(TitleHeight());
    indicator_->setDefaultSectionSize(RowHeight());
    // The header has sections only once the model has columns, so this must come before the
    // resizing below.
    model_->Reset(ColumnCount(), LinkActive() ? link_->RecordCount() : 0);
    for (int col = 0; col < ColumnCount(); ++col) {
        titles_->resizeSection(col, columns_[static_cast<size_t>(col)].width);
    }
}

// Counts whole rows only. With an inner height of 200, titles of 22, a horizontal bar of 19 and
// rows of 20, 159 / 20 gives 7 rows; the 19 pixels left over stay blank.
int TDBGrid::RowsThatFit() const {
    const QRect inner = Frame()->contentsRect();
    int height = inner.height();
    if (Has(TDBGridOption::dgTitles)) {
        height -= TitleHeight();
    }
    int contentWidth = titles_->length();
    if (Has(TDBGridOption::dgIndicator)) {
        contentWidth += kIndicatorWidth;
    }
    // Reads the view's present width, so Relayout must set the view's geometry before it calls
    // this.
    if (contentWidth > view_->width()) {
        height -= view_->horizontalScrollBar()->sizeHint().height();
    }
    // At least one row, so that the link has a buffer even when the grid is too low to show a full
    // row.
    return std::max(1, height / RowHeight());
}

void TDBGrid::Relayout() {
    if (!view_) {
        return;
    }
    const QRect inner = Frame()->contentsRect();
    const bool bar = LinkActive();
    // The vertical bar takes width from the table only while there is data to scroll.
    const int barWidth = bar ? scrollBar_->sizeHint().width() : 0;
    view_->setGeometry(inner.x(), inner.y(), std::max(0, inner.width() - barWidth), inner.height());
    scrollBar_->setGeometry(inner.x() + inner.width() - barWidth, inner.y(), barWidth,
                            inner.height());
    scrollBar_->setVisible(bar);
    // The buffer count follows the height: a taller grid asks the link for more records. The rows
    // are refreshed afterwards, from the new count.
    link_->SetBufferCount(RowsThatFit());
    RefreshRows();
}

// The order matters. The model needs its rows before the current cell can be indexed, and the
// editor is placed after UpdateCurrentCell, whose scrolling can move the cell sideways.
void TDBGrid::RefreshRows() {
    model_->SyncRows(VisibleRowCount());
    UpdateCurrentCell();
    UpdateScrollBar();
    PlaceEditor();
    view_->viewport()->update();
    indicator_->viewport()->update();
}

void TDBGrid::UpdateCurrentCell() {
    QItemSelectionModel* selection = view_->selectionModel();
    const int row = CurrentRow();
    if (row < 0 || columns_.empty()) {
        // clear() drops the current index as well as the selection, so no cell is left current
        // when there is no record.
        selection->clear();
        return;
    }
    // The current cell is the view's current index, for the screen reader; it is drawn selected
    // (the whole row with dgRowSelect) while the grid has the focus or dgAlwaysShowSelection is on.
    const QModelIndex current = model_->index(row, col_);
    // NoUpdate moves the current index without selecting; the selection is decided separately
    // below.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (Focused() || Has(TDBGridOption::dgAlwaysShowSelection)) {
        // With dgRowSelect the range runs from column 0 to the last one; otherwise both ends are
        // the current cell.
        const QModelIndex first = model_->index(row, Has(TDBGridOption::dgRowSelect) ? 0 : col_);
        const QModelIndex last =
            model_->index(row, Has(TDBGridOption::dgRowSelect) ? ColumnCount() - 1 : col_);
        selection->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
    }
    // Brings the current column into view when the columns are wider than the grid.
    view_->scrollTo(current);
    // Every row shown fits: the cells never scroll vertically inside the view.
    view_->verticalScrollBar()->setValue(0);
}

void TDBGrid::UpdateScrollBar() {
    // The bar is being set to match the data set here, so its signals are held back and no handler
    // takes this for scrolling by the user.
    QSignalBlocker block(scrollBar_);
    if (!LinkActive()) {
        scrollBar_->setRange(0, 0);
        return;
    }
    db::TDataSet* ds = DataSet();
    if (ds->Filtered()) {
        // Records hidden by the filter have no position: top, middle or bottom only.
        scrollBar_->setRange(0, 2);
        scrollBar_->setPageStep(1);
        // Bof is tested first, so when both ends are reached at once, as in an empty result, the
        // slider stands at the top.
        scrollBar_->setValue(ds->Bof() ? 0 : ds->Eof() ? 2 : 1);
        return;
    }
    const std::int64_t count = ds->RecordCount();
    // The bar counts from 0 and records from 1: 50 records give 0 to 49, and record 10 stands at
    // 9. The clamp turns a count of 0 into the range 0 to 0 and keeps huge counts within int.
    scrollBar_->setRange(0, static_cast<int>(std::clamp<std::int64_t>(count - 1, 0, INT_MAX)));
    scrollBar_->setPageStep(std::max(1, VisibleRowCount()));
    const std::int64_t recNo = ds->RecNo();
    // A current record without a number leaves the slider where it was.
    if (recNo > 0) {
        scrollBar_->setValue(static_cast<int>(std::min<std::int64_t>(recNo - 1, INT_MAX)));
    }
}

void TDBGrid::PlaceEditor() {
    if (!editorShown_) {
        editor_->hide();
        return;
    }
    const int row = CurrentRow();
    if (row < 0) {
        // Only the widget is hidden; editorShown_ stays set, so the editor returns with the next
        // refresh that finds a current row.
        editor_->hide();
        return;
    }
    QRect rect = view_->visualRect(model_->index(row, col_));
    // One pixel less on each side keeps the cell's edge visible around the editor: a cell of 80 by
    // 20 gets an editor of 78 by 18.
    editor_->setGeometry(rect.adjusted(1, 1, -1, -1));
    editor_->show();
}

// ---------------------------------------------------------------- registration

void TDBGrid::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TDBGrid", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TDBGrid(owner));
        });
    AddProperties(info, {
                            {"DataSource", props::Reference(&TDBGrid::SetDataSource)},
                            {"Options", props::Set(&TDBGrid::SetOptionNames)},
                            {"ReadOnly", props::Value(&TDBGrid::SetReadOnly)},
                            {"TitleFont", props::Object(&TDBGrid::SetTitleFontProperty)},
                            {"ImeName", props::Value(&TDBGrid::SetImeName)},
                        });
    // Columns is a list of objects, so its definition is filled in by hand, with a setter that
    // passes the whole list to SetColumnsProperty.
    base::PropertyDef columns;
    columns.kind = base::PropKind::ObjectList;
    columns.set = [](base::TComponent& c, const base::PropValue& v) {
        props::As<TDBGrid>(c).SetColumnsProperty(v);
    };
    base::ClassRegistry::Instance().AddProperty("TDBGrid", "Columns", std::move(columns));
}

}  // namespace forms
