// TListBox; see listbox.h.
#include "forms/listbox.h"

#include <QEvent>
#include <QListView>
#include <algorithm>

#include "base/codepage.h"
#include "forms/item_height.h"
#include "forms/properties.h"
#include "forms/strings_model.h"

namespace forms {

bool SortsBefore(const std::string& a, const std::string& b) {
    return base::CompareGbk(base::LowerAscii(a), base::LowerAscii(b)) < 0;
}

TListBox::TListBox(base::TComponent* owner) : TWinControl(owner, new QListView) {
    model_ = std::make_unique<StringsModel>(
        items_, [this](const std::string& item) { return Display(item); });
    auto* delegate = new ItemHeightDelegate(itemHeight_);
    delegate->setParent(View());
    View()->setItemDelegate(delegate);
    View()->setUniformItemSizes(true);
    View()->setSelectionMode(QAbstractItemView::SingleSelection);
    View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View()->setModel(model_.get());
    WatchEvents(View());
    items_.OnChange = [this] { ItemsChanged(); };
}

TListBox::~TListBox() {
    items_.OnChange = nullptr;
    View()->setModel(nullptr);
}

QListView* TListBox::View() const {
    return static_cast<QListView*>(Widget());
}

QString TListBox::Display(const std::string& item) const {
    QString text = QString::fromStdString(item);
    if (!text.contains(QLatin1Char('\t'))) {
        return text;
    }
    if (tabWidth_ == 0) {
        return text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    const int stop = std::max(1, tabWidth_ / 4);
    QString out;
    for (QChar c : text) {
        if (c != QLatin1Char('\t')) {
            out += c;
            continue;
        }
        do {
            out += QLatin1Char(' ');
        } while (out.size() % stop != 0);
    }
    return out;
}

std::string TListBox::DisplayText(int index) const {
    return Display(items_[index]).toStdString();
}

void TListBox::SyncView() const {
    model_->ItemsChanged();
}

bool TListBox::FilterEvent(QObject* watched, QEvent* event) {
    if (watched == View() && event->type() == QEvent::Show) {
        SyncView();
    }
    return TWinControl::FilterEvent(watched, event);
}

int TListBox::ItemIndex() const {
    SyncView();
    QModelIndexList selected = View()->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index) {
    SyncView();
    if (index < 0 || index >= items_.Count()) {
        View()->clearSelection();
        return;
    }
    QModelIndex row = model_->index(index);
    View()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = std::max(height, 1);
    SyncView();
    static_cast<ItemHeightDelegate*>(View()->itemDelegate())->SetHeight(itemHeight_);
    View()->doItemsLayout();
}

void TListBox::SetTabWidth(int tabWidth) {
    tabWidth_ = std::max(tabWidth, 0);
    model_->DisplayChanged();
}

void TListBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (sorted) {
        SortItems();
    }
}

void TListBox::SortItems() {
    std::vector<std::string> lines = items_.Lines();
    if (std::is_sorted(lines.begin(), lines.end(), SortsBefore)) {
        return;
    }
    std::stable_sort(lines.begin(), lines.end(), SortsBefore);
    sorting_ = true;
    items_.Assign(lines);
    sorting_ = false;
}

void TListBox::ItemsChanged() {
    if (sorted_ && !sorting_) {
        SortItems();
    }
    model_->ItemsChangedSoon();
}

void TListBox::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TListBox", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TListBox(owner));
        });
    AddProperties(info, {
                            {"Items", props::Lines(&TListBox::Items)},
                            {"ItemHeight", props::Value(&TListBox::SetItemHeight)},
                            {"TabWidth", props::Value(&TListBox::SetTabWidth)},
                            {"Sorted", props::Value(&TListBox::SetSorted)},
                        });
}

}  // namespace forms
