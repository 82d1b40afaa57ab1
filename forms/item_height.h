// The item delegate that gives every row of a list the same height in pixels (ItemHeight).
// Internal to forms/.
#pragma once

#include <QStyledItemDelegate>

namespace forms {

class ItemHeightDelegate : public QStyledItemDelegate {
public:
    explicit ItemHeightDelegate(int height) : height_(height) {}
    void SetHeight(int height) { height_ = height; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

}  // namespace forms
