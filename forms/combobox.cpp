// TComboBox; the event rules are the table in combobox.h. Qt's QComboBox draws the box and the
// list, but none of its selection signals is used: Qt changes its current index on its own (when
// items arrive, when the field loses the focus), and those are no picks. The picks are seen
// here, in the events of the box, the field, the list and the list's viewport; the typing in the
// field's textEdited, which only the user's changes emit.
#include "forms/combobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <algorithm>
#include <limits>

#include "base/exceptions.h"
#include "forms/application.h"
#include "forms/item_height.h"
#include "forms/listbox.h"
#include "forms/properties.h"
#include "forms/strings_model.h"

namespace forms {

namespace {

bool IsPlainKey(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == 0;
}

}  // namespace

TComboBox::TComboBox(base::TComponent* owner) : TWinControl(owner, new QComboBox) {
    QComboBox* combo = Combo();
    combo->setEditable(true);
    // Qt's inline completion and insertion on Enter would change the text behind the user's back.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // No limit of its own (Qt's would cut a longer paste unseen): the text is what the user gave.
    Line()->setMaxLength(std::numeric_limits<int>::max());
    combo->setMaxVisibleItems(dropDownCount_);
    model_ = std::make_unique<StringsModel>(items_);
    combo->setModel(model_.get());
    combo->setItemDelegate(new ItemHeightDelegate(itemHeight_));
    Line()->clear();
    items_.OnChange = [this] { ItemsChanged(); };

    QObject::connect(Line(), &QLineEdit::textEdited, Context(), [this] { Typed(); });
    WatchEvents(combo);
    WatchEvents(Line());
    // view() makes the list's container, which filters the list's events itself; filters run
    // last installed first, so these see every event before Qt's own handling of it.
    WatchEvents(combo->view());
    WatchEvents(combo->view()->viewport());
}

TComboBox::~TComboBox() {
    items_.OnChange = nullptr;
    // The box must not outlive the model it reads: give it an empty one of its own.
    Combo()->setModel(new QStandardItemModel(Combo()));
}

QComboBox* TComboBox::Combo() const {
    return static_cast<QComboBox*>(Widget());
}
QLineEdit* TComboBox::Line() const {
    return Combo()->lineEdit();
}
QWidget* TComboBox::ListView() const {
    return Combo()->view();
}

std::string TComboBox::Text() const {
    return Line()->text().toStdString();
}

void TComboBox::PutText(const std::string& text) {
    QString q = QString::fromStdString(text);
    if (Line()->text() != q) {
        Line()->setText(q);  // setText emits no textEdited
    }
}

void TComboBox::SetText(const std::string& text) {
    PutText(text);
    itemIndex_ = items_.IndexOf(text);
}

void TComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= items_.Count()) {
        itemIndex_ = -1;
        PutText("");
        return;
    }
    itemIndex_ = index;
    PutText(items_[index]);
}

void TComboBox::SetItemHeight(int height) {
    itemHeight_ = std::max(height, 1);
    static_cast<ItemHeightDelegate*>(Combo()->itemDelegate())->SetHeight(itemHeight_);
}

void TComboBox::SetDropDownCount(int count) {
    dropDownCount_ = std::max(count, 1);
    Combo()->setMaxVisibleItems(dropDownCount_);
}

void TComboBox::SetStyle(const std::string& style) {
    if (!base::SameText(style, "csDropDown")) {
        throw base::EReadError("Style " + style + " is not provided; only csDropDown is");
    }
    style_ = "csDropDown";
}

void TComboBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (sorted) {
        SortItems();
    }
}

bool TComboBox::DroppedDown() const {
    return Combo()->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool droppedDown) {
    if (droppedDown == DroppedDown()) {
        return;
    }
    if (droppedDown) {
        Combo()->showPopup();
    } else {
        Combo()->hidePopup();
    }
}

void TComboBox::SortItems() {
    std::vector<std::string> lines = items_.Lines();
    if (std::is_sorted(lines.begin(), lines.end(), SortsBefore)) {
        return;
    }
    std::stable_sort(lines.begin(), lines.end(), SortsBefore);
    sorting_ = true;
    items_.Assign(lines);
    sorting_ = false;
}

void TComboBox::ItemsChanged() {
    if (sorted_ && !sorting_) {
        SortItems();
    }
    // Qt makes the first item current when items arrive in an empty box, and writes the current
    // item's text into the field when it changes: the text is put back as it was.
    const QString text = Line()->text();
    const int cursor = Line()->cursorPosition();
    model_->ItemsChanged();
    if (Line()->text() != text) {
        Line()->setText(text);
        Line()->setCursorPosition(cursor);
    }
    const std::string current = text.toStdString();
    bool stillThere =
        itemIndex_ >= 0 && itemIndex_ < items_.Count() && items_[itemIndex_] == current;
    if (!stillThere) {
        itemIndex_ = items_.IndexOf(current);
    }
}

void TComboBox::Pick(int index) {
    itemIndex_ = index;
    PutText(items_[index]);
    Line()->selectAll();
    Application().SafeCall([this] {
        if (OnClick) {
            OnClick(this);
        }
        if (OnChange) {
            OnChange(this);
        }
    });
}

void TComboBox::Step(int delta) {
    const int count = items_.Count();
    if (count == 0) {
        return;
    }
    int target = itemIndex_ < 0 ? 0 : std::clamp(itemIndex_ + delta, 0, count - 1);
    if (target == itemIndex_) {
        return;
    }
    Pick(target);
}

void TComboBox::Typed() {
    itemIndex_ = items_.IndexOf(Text());
    Application().SafeCall([this] {
        if (OnChange) {
            OnChange(this);
        }
    });
}

bool TComboBox::FilterEvent(QObject* watched, QEvent* event) {
    QAbstractItemView* view = Combo()->view();
    if (watched == view->viewport()) {
        return ListMouseEvent(event);
    }
    if (watched == view) {
        return ListKeyEvent(event);
    }
    return ClosedBoxEvent(event);
}

bool TComboBox::ClosedBoxEvent(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        return true;
    }
    if (event->type() != QEvent::KeyPress || DroppedDown()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPlainKey(key)) {
        return false;
    }
    switch (key->key()) {
        case Qt::Key_Up:
            Step(-1);
            return true;
        case Qt::Key_Down:
            Step(+1);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

bool TComboBox::ListKeyEvent(QEvent* event) {
    QAbstractItemView* view = Combo()->view();
    if (event->type() == QEvent::Show) {
        // The list opens on the current item, or on none.
        listArmed_ = false;
        view->setCurrentIndex(itemIndex_ >= 0 ? model_->index(itemIndex_) : QModelIndex());
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPlainKey(key)) {
        return false;
    }
    const int count = items_.Count();
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (count == 0) {
                return true;
            }
            int delta = key->key() == Qt::Key_Up ? -1 : +1;
            int target = row < 0 ? 0 : std::clamp(row + delta, 0, count - 1);
            if (target == row && target == itemIndex_) {
                return true;
            }
            view->setCurrentIndex(model_->index(target));
            Pick(target);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Combo()->hidePopup();
            if (row >= 0 && row < count && row != itemIndex_) {
                Pick(row);
            }
            return true;
        default:
            return false;
    }
}

bool TComboBox::ListMouseEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
            listArmed_ = true;
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !listArmed_) {
                return true;
            }
            QModelIndex index = Combo()->view()->indexAt(mouse->position().toPoint());
            if (!index.isValid() || index.row() >= items_.Count()) {
                return true;
            }
            Combo()->hidePopup();
            Pick(index.row());
            return true;
        }
        default:
            return false;
    }
}

void TComboBox::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TComboBox", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TComboBox(owner));
        });
    AddProperties(info, {
                            {"Items", props::Lines(&TComboBox::Items)},
                            {"Text", props::Value(&TComboBox::SetText)},
                            {"ItemIndex", props::Value(&TComboBox::SetItemIndex)},
                            {"ItemHeight", props::Value(&TComboBox::SetItemHeight)},
                            {"DropDownCount", props::Value(&TComboBox::SetDropDownCount)},
                            {"Style", props::Ident(&TComboBox::SetStyle)},
                            {"Sorted", props::Value(&TComboBox::SetSorted)},
                            {"OnClick", props::Event(&TComboBox::OnClick)},
                            {"OnChange", props::Event(&TComboBox::OnChange)},
                        });
}

}  // namespace forms
