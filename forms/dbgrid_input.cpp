// TDBGrid: what the user's keys, clicks, wheel and scroll bar do, and the in-place editing of a
// cell; the table of keys is in dbgrid.h. Every action runs under the application's guard: an
// error (a conversion, a refused post or delete) is shown in the error box and the action ends
// where it failed, leaving the typed text and the record's state as they were.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <functional>

#include "db/dataset.h"
#include "db/datasource.h"
#include "db/fields.h"
#include "forms/application.h"
#include "forms/dbgrid.h"
#include "forms/dbgrid_view.h"
#include "forms/edit_limit.h"

namespace forms {

namespace {

constexpr const char* kDeleteQuestion = "Delete record?";

// Runs a user action under the application's guard; the event is taken either way.
bool Guarded(const std::function<void()>& action) {
    Application().SafeCall(action);
    return true;
}

bool IsPrintable(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = key->text();
    return !text.isEmpty() && text.at(0) >= QChar(0x20) && text.at(0) != QChar(0x7f);
}

bool ChangesText(const QKeyEvent* key) {
    if (IsPrintable(key)) {
        return true;
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        return true;
    }
    return key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

// Answers the input method's questions to `asked` (the caret's place, the text around it) for the
// editor inside it that holds the composition: places in `asked`'s coordinates.
void AskEditor(QWidget* editor, QWidget* asked, QInputMethodQueryEvent* query) {
    QInputMethodQueryEvent copy(query->queries());
    QCoreApplication::sendEvent(editor, &copy);
    const QPoint offset = editor->mapTo(asked, QPoint(0, 0));
    for (unsigned bit = 1; bit != 0; bit <<= 1) {
        const auto one = static_cast<Qt::InputMethodQuery>(bit);
        if (!(query->queries() & one)) {
            continue;
        }
        QVariant value = copy.value(one);
        if (value.typeId() == QMetaType::QRect) {
            value = value.toRect().translated(offset);
        } else if (value.typeId() == QMetaType::QRectF) {
            value = value.toRectF().translated(offset);
        }
        query->setValue(one, value);
    }
    query->accept();
}

// The same key again, for handing it to the editor.
QKeyEvent CopyOf(const QKeyEvent* key) {
    return QKeyEvent(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                     static_cast<quint16>(key->count()));
}

}  // namespace

bool TDBGrid::FilterEvent(QObject* watched, QEvent* event) {
    if (watched == Widget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            Relayout();
        }
        return false;
    }
    if (watched == view_) {
        return ViewEvent(event);
    }
    if (watched == view_->viewport()) {
        return CellAreaEvent(event);
    }
    if (watched == indicator_->viewport()) {
        return IndicatorEvent(event);
    }
    if (watched == editor_) {
        return EditorEvent(event);
    }
    return false;
}

bool TDBGrid::ViewEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (editorShown_) {
                QKeyEvent copy = CopyOf(static_cast<QKeyEvent*>(event));
                QCoreApplication::sendEvent(editor_, &copy);
                return true;
            }
            return HandleKey(static_cast<QKeyEvent*>(event), false);
        case QEvent::InputMethod:
            return HandleInputMethod(static_cast<QInputMethodEvent*>(event));
        case QEvent::InputMethodQuery:
            if (editorShown_) {
                AskEditor(editor_, view_, static_cast<QInputMethodQueryEvent*>(event));
                return true;
            }
            return false;
        case QEvent::FocusIn:
            UpdateCurrentCell();
            return false;
        case QEvent::FocusOut:
            Guarded([&] { HandleFocusOut(event); });
            UpdateCurrentCell();
            return false;
        default:
            return false;
    }
}

bool TDBGrid::CellAreaEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Guarded([&] { HandleCellPress(static_cast<QMouseEvent*>(event)); });
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // The cells' own selecting by dragging: the grid has one current cell only.
            return true;
        case QEvent::Wheel: {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0) {
                Guarded([&] { MoveBy(delta > 0 ? -1 : 1); });
            }
            return true;
        }
        default:
            return false;
    }
}

bool TDBGrid::IndicatorEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Guarded([&] { HandleIndicatorPress(static_cast<QMouseEvent*>(event)); });
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
    }
}

bool TDBGrid::EditorEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        return HandleEditorKey(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusOut) {
        Guarded([&] { HandleFocusOut(event); });
        UpdateCurrentCell();
    }
    return false;
}

// Reaches the cells only while they have the focus: before the editor opens, and while a
// composition begun there is in progress.
bool TDBGrid::HandleInputMethod(QInputMethodEvent* input) {
    const bool composing = !input->preeditString().isEmpty();
    if (!editorShown_) {
        // Text composed by an input method starts editing as a typed character does.
        if (input->commitString().isEmpty() && !composing) {
            return false;
        }
        bool started = false;
        Application().SafeCall([&] {
            if (CanEditCell() && EnsureEditing()) {
                ShowEditor(false);
                started = editorShown_;
            }
        });
        if (!started) {
            return true;
        }
    }
    QInputMethodEvent copy(input->preeditString(), input->attributes());
    copy.setCommitString(input->commitString(), input->replacementStart(),
                         input->replacementLength());
    QCoreApplication::sendEvent(editor_, &copy);
    // The composition is over, so the focus may move without committing or losing any of it.
    if (!composing && editorShown_ && view_->hasFocus()) {
        editor_->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// ---------------------------------------------------------------- keys

bool TDBGrid::HandleKey(QKeyEvent* key, bool inEditor) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    if (alt) {
        key->ignore();
        return true;
    }
    if (!inEditor && key->matches(QKeySequence::Copy)) {
        if (CurrentRow() >= 0 && CurrentColumn() >= 0) {
            QApplication::clipboard()->setText(
                QString::fromStdString(CellText(CurrentRow(), CurrentColumn())));
        }
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Up:
            return Guarded([&] { PriorRow(); });
        case Qt::Key_Down:
            return Guarded([&] { NextRow(); });
        case Qt::Key_PageUp:
            return Guarded([&] { MoveBy(-std::max(1, VisibleRowCount())); });
        case Qt::Key_PageDown:
            return Guarded([&] { MoveBy(std::max(1, VisibleRowCount())); });
        case Qt::Key_Home:
            if (ctrl) {
                return Guarded([&] { MoveToEnd(false); });
            }
            return Guarded([&] { ChangeColumn(LogicalAt(0)); });
        case Qt::Key_End:
            if (ctrl) {
                return Guarded([&] { MoveToEnd(true); });
            }
            return Guarded([&] { ChangeColumn(LogicalAt(ColumnCount() - 1)); });
        case Qt::Key_Left:
            return Guarded([&] { MoveColumn(-1); });
        case Qt::Key_Right:
            return Guarded([&] { MoveColumn(1); });
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (ctrl) {
                // Ctrl+Tab leaves the grid for the window's next control: the key climbs on to
                // the window, from the cells (the editor closed first, its text kept).
                if (inEditor) {
                    Guarded([&] { HideEditor(); });
                }
                break;
            }
            if (!Has(TDBGridOption::dgTabs)) {
                if (inEditor) {
                    return Guarded([&] { HideEditor(); });
                }
                return false;
            }
            const bool back = shift || key->key() == Qt::Key_Backtab;
            return Guarded([&] {
                if (ColumnCount() == 0) {
                    return;
                }
                const int position = ColumnPosition(col_);
                if (back && position > 0) {
                    ChangeColumn(LogicalAt(position - 1));
                } else if (back) {
                    PriorRow();
                    ChangeColumn(LogicalAt(ColumnCount() - 1));
                } else if (position < ColumnCount() - 1) {
                    ChangeColumn(LogicalAt(position + 1));
                } else {
                    NextRow();
                    ChangeColumn(LogicalAt(0));
                }
            });
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!Has(TDBGridOption::dgEditing) && !inEditor) {
                break;
            }
            return Guarded([&] { ToggleEditor(); });
        case Qt::Key_F2:
            return Guarded([&] { StartEditing(); });
        case Qt::Key_Escape:
            if (!Has(TDBGridOption::dgEditing) && !inEditor) {
                break;
            }
            return Guarded([&] { EscapeCell(); });
        case Qt::Key_Insert:
            if (mods != Qt::NoModifier) {
                break;
            }
            return Guarded([&] { InsertRecord(); });
        case Qt::Key_Delete:
            if (!ctrl) {
                break;
            }
            return Guarded([&] { DeleteRecord(); });
        default:
            if (!inEditor && IsPrintable(key)) {
                return Guarded([&] { TypeIntoCell(key); });
            }
            break;
    }
    // Not the grid's key: it climbs on to the window (Enter and Esc to its buttons), past the
    // cells' own handling.
    key->ignore();
    return true;
}

bool TDBGrid::HandleEditorKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool plain = mods == Qt::NoModifier;
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return HandleKey(key, true);
        case Qt::Key_Insert:
            if (plain) {
                return HandleKey(key, true);
            }
            break;
        case Qt::Key_Delete:
            if (ctrl) {
                return HandleKey(key, true);
            }
            break;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (ctrl) {
                return HandleKey(key, true);
            }
            break;
        case Qt::Key_Left:
            // At the start of the text the caret has nowhere to go: the grid moves instead.
            if (plain && !editor_->hasSelectedText() && editor_->cursorPosition() == 0) {
                return HandleKey(key, true);
            }
            break;
        case Qt::Key_Right:
            if (plain && !editor_->hasSelectedText() &&
                editor_->cursorPosition() == editor_->text().size()) {
                return HandleKey(key, true);
            }
            break;
        default:
            break;
    }
    if (!ChangesText(key)) {
        return false;
    }
    // A change of the text needs the record in edit state first; a refusal keeps the text.
    bool editing = false;
    Application().SafeCall([&] { editing = CanEditCell() && EnsureEditing(); });
    if (!editing) {
        Application().Beep();
        return true;
    }
    return false;
}

void TDBGrid::CellTextEdited() {
    // An input method changes the text without a key press: the record enters edit state now.
    if (!link_->Editing() && !(CanEditCell() && EnsureEditing())) {
        LoadEditor();
        return;
    }
    cellModified_ = true;
}

// ---------------------------------------------------------------- mouse, scroll bar, focus

void TDBGrid::HandleCellPress(QMouseEvent* mouse) {
    const bool wasFocused = Focused();
    if (!wasFocused) {
        view_->setFocus(Qt::MouseFocusReason);
    }
    if (mouse->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = view_->indexAt(mouse->position().toPoint());
    if (!index.isValid()) {
        return;
    }
    const bool onCurrent = index.row() == CurrentRow() && index.column() == col_;
    if (!onCurrent && index.row() != CurrentRow()) {
        link_->MoveToRow(index.row());
    }
    ChangeColumn(index.column());
    // A second click on the current cell opens its editor, as F2 does.
    if (onCurrent && wasFocused && !editorShown_) {
        StartEditing();
    }
}

void TDBGrid::HandleIndicatorPress(QMouseEvent* mouse) {
    if (!Focused()) {
        view_->setFocus(Qt::MouseFocusReason);
    }
    if (mouse->button() != Qt::LeftButton) {
        return;
    }
    const int row = indicator_->logicalIndexAt(mouse->position().toPoint().y());
    if (row >= 0 && row != CurrentRow()) {
        link_->MoveToRow(row);
    }
}

void TDBGrid::HandleFocusOut(QEvent* event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A box or another program taking the focus is no exit from the grid.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        return;
    }
    QWidget* now = QApplication::focusWidget();
    if (now && (now == Widget() || Widget()->isAncestorOf(now))) {
        return;
    }
    if (editorShown_) {
        // The typed text stays with the cell, to be written when the record is saved.
        editorShown_ = false;
        editor_->hide();
    }
    db::TDataSet* ds = DataSet();
    if (Has(TDBGridOption::dgCancelOnExit) && LinkActive() &&
        ds->State() == db::TDataSetState::dsInsert && !ds->Modified() && !cellModified_) {
        ds->Cancel();
    }
}

void TDBGrid::HandleScrollAction(int action) {
    if (!LinkActive()) {
        return;
    }
    db::TDataSet* ds = DataSet();
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            ds->MoveBy(1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            ds->MoveBy(-1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            ds->MoveBy(std::max(1, VisibleRowCount()));
            break;
        case QAbstractSlider::SliderPageStepSub:
            ds->MoveBy(-std::max(1, VisibleRowCount()));
            break;
        case QAbstractSlider::SliderToMinimum:
            ds->First();
            break;
        case QAbstractSlider::SliderToMaximum:
            ds->Last();
            break;
        default:
            return;  // dragging the thumb: the move comes when it is let go
    }
    UpdateScrollBar();
}

void TDBGrid::HandleScrollRelease() {
    if (!LinkActive()) {
        return;
    }
    db::TDataSet* ds = DataSet();
    const int target = scrollBar_->sliderPosition();
    if (target <= scrollBar_->minimum()) {
        ds->First();
    } else if (target >= scrollBar_->maximum()) {
        ds->Last();
    } else if (!ds->Filtered() && ds->RecNo() > 0) {
        const std::int64_t distance = static_cast<std::int64_t>(target) - (ds->RecNo() - 1);
        ds->MoveBy(static_cast<int>(distance));
    }
    UpdateScrollBar();
}

// ---------------------------------------------------------------- moving

void TDBGrid::NextRow() {
    if (!LinkActive()) {
        return;
    }
    db::TDataSet* ds = DataSet();
    if (ds->State() == db::TDataSetState::dsInsert && !ds->Modified() && !cellModified_) {
        // Leaving a new record that is still blank drops it; at the end there is nowhere to go.
        if (ds->Eof()) {
            return;
        }
        ds->Cancel();
    } else {
        ds->MoveBy(1);
    }
    if (ds->Eof() && CanModifyData()) {
        ds->Append();
    }
}

void TDBGrid::PriorRow() {
    if (!LinkActive()) {
        return;
    }
    db::TDataSet* ds = DataSet();
    if (ds->State() == db::TDataSetState::dsInsert && !ds->Modified() && ds->Eof() &&
        !cellModified_) {
        ds->Cancel();
    } else {
        ds->MoveBy(-1);
    }
}

void TDBGrid::MoveToEnd(bool last) {
    if (!LinkActive()) {
        return;
    }
    if (last) {
        DataSet()->Last();
    } else {
        DataSet()->First();
    }
}

void TDBGrid::MoveBy(int distance) {
    if (LinkActive()) {
        DataSet()->MoveBy(distance);
    }
}

void TDBGrid::MoveColumn(int direction) {
    const int position = ColumnPosition(col_) + direction;
    if (position >= 0 && position < ColumnCount()) {
        ChangeColumn(LogicalAt(position));
    }
}

void TDBGrid::ChangeColumn(int col) {
    if (col == col_ || col < 0 || col >= ColumnCount()) {
        return;
    }
    // The text typed into the cell left goes into its field first; an error keeps the cell.
    WriteCell();
    if (editorShown_) {
        HideEditor();
    }
    col_ = col;
    RefreshRows();
    if (Has(TDBGridOption::dgAlwaysShowEditor) && CanEditCell()) {
        ShowEditor();
    }
}

// ---------------------------------------------------------------- editing

bool TDBGrid::CanModifyData() const {
    return LinkActive() && Has(TDBGridOption::dgEditing) && !readOnly_ && DataSet()->CanModify();
}

bool TDBGrid::CanEditCell() const {
    if (!CanModifyData() || Has(TDBGridOption::dgRowSelect)) {
        return false;
    }
    if (col_ < 0 || col_ >= ColumnCount()) {
        return false;
    }
    const GridColumn& column = columns_[static_cast<size_t>(col_)];
    if (!column.field || column.readOnly || !column.field->CanModify()) {
        return false;
    }
    return column.field->DataType() != db::TFieldType::ftWideMemo;
}

bool TDBGrid::EnsureEditing() {
    if (link_->Editing()) {
        return true;
    }
    // Entering edit state reports the record as changed; that report must not take the
    // editor's text back to the field's.
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } own(ownEdit_);
    link_->Edit();
    return link_->Editing();
}

void TDBGrid::ShowEditor(bool takeFocus) {
    db::TField* field = ColumnField(col_);
    if (!field || CurrentRow() < 0) {
        return;
    }
    if (!cellModified_) {
        LoadEditor();
    }
    editorShown_ = true;
    editor_->setAccessibleName(QString::fromStdString(ColumnTitle(col_)));
    PlaceEditor();
    editor_->selectAll();
    if (takeFocus) {
        editor_->setFocus(Qt::OtherFocusReason);
    }
}

void TDBGrid::LoadEditor() {
    const db::TField* field = ColumnField(col_);
    editorOrigin_ = field ? QString::fromStdString(field->Text()) : QString();
    // The limit first: a text longer than the limit would be cut as it is set.
    editor_->setMaxLength(EditLimit(field, 0, static_cast<int>(editorOrigin_.size())));
    editor_->setText(editorOrigin_);
}

void TDBGrid::HideEditor() {
    editorShown_ = false;
    // The focus goes back to the cells before the editor is hidden, never on to the next control.
    if (Widget()->window()->focusWidget() == editor_) {
        view_->setFocus(Qt::OtherFocusReason);
    }
    editor_->hide();
    view_->viewport()->update();
}

void TDBGrid::WriteCell() {
    if (!cellModified_ || !LinkActive()) {
        return;
    }
    link_->UpdateRecord();
    RefreshRows();
}

void TDBGrid::TypeIntoCell(QKeyEvent* key) {
    if (!CanEditCell()) {
        Application().Beep();
        return;
    }
    if (!EnsureEditing()) {
        return;
    }
    ShowEditor();
    if (!editorShown_) {
        return;
    }
    QKeyEvent copy = CopyOf(key);
    QCoreApplication::sendEvent(editor_, &copy);
}

void TDBGrid::StartEditing() {
    if (editorShown_ || !CanEditCell()) {
        return;
    }
    if (!EnsureEditing()) {
        return;
    }
    ShowEditor();
}

void TDBGrid::ToggleEditor() {
    if (!editorShown_) {
        StartEditing();
        return;
    }
    WriteCell();
    HideEditor();
}

void TDBGrid::EscapeCell() {
    if (cellModified_) {
        cellModified_ = false;
        LoadEditor();
        if (editorShown_) {
            HideEditor();
        }
        RefreshRows();
        return;
    }
    if (editorShown_) {
        HideEditor();
    }
    if (LinkActive() && link_->Editing()) {
        DataSet()->Cancel();
    }
}

void TDBGrid::InsertRecord() {
    if (CanModifyData()) {
        DataSet()->Insert();
    }
}

void TDBGrid::DeleteRecord() {
    if (!LinkActive() || readOnly_) {
        return;
    }
    db::TDataSet* ds = DataSet();
    if (ds->IsEmpty() || !ds->CanModify()) {
        return;
    }
    if (Has(TDBGridOption::dgConfirmDelete) && !Application().MessageDlgConfirm(kDeleteQuestion)) {
        return;
    }
    ds->Delete();
}

}  // namespace forms
