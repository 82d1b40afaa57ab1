// TListBox: an item added shows at the end at once and nothing else changes; tabs draw as blanks
// with no tab stops while the items keep them.
#include "forms/listbox.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>

#include "test_form.h"
#include "tests/support/input.h"

namespace {

using formstest::TTestForm;
using formstest::Window;

class ListBox : public testing::Test {
protected:
    void SetUp() override {
        form = forms::NewForm<TTestForm>(Window(R"(
            {"name": "ListBox1", "class": "TListBox", "properties": {
                "Left": 8, "Top": 8, "Width": 345, "Height": 121, "ItemHeight": 13,
                "TabOrder": 0, "TabWidth": 0}})"));
        list = form->Get<forms::TListBox>("ListBox1");
        view = static_cast<QListView*>(list->Widget());
        ASSERT_TRUE(testsupport::ShowActive(*form));
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> rows;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            rows.push_back(view->model()->index(r, 0).data().toString().toStdString());
        }
        return rows;
    }

    forms::FormPtr<TTestForm> form;
    forms::TListBox* list = nullptr;
    QListView* view = nullptr;
};

TEST_F(ListBox, AnAddedItemShowsAtTheEndAtOnceWithItsTabsAsBlanks) {
    list->Items().Add("张三\t80\t");
    list->Items().Add("李四\t\t");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"张三 80 ", "李四  "}));
    EXPECT_EQ(list->Items().Lines(), (std::vector<std::string>{"张三\t80\t", "李四\t\t"}));
    EXPECT_EQ(list->DisplayText(0), "张三 80 ");
    EXPECT_EQ(list->ItemIndex(), -1);  // the focus marks an item, it selects none
}

TEST_F(ListBox, AddingKeepsTheSelectionAndTheScrollPosition) {
    for (int i = 0; i < 40; ++i) {
        list->Items().Add("row " + std::to_string(i));
    }
    list->SetItemIndex(20);
    view->scrollTo(view->model()->index(20, 0), QAbstractItemView::PositionAtTop);
    int scroll = view->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    list->Items().Add("row 40");
    EXPECT_EQ(list->ItemIndex(), 20);
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(Shown().back(), "row 40");
}

TEST_F(ListBox, ClearAndDeleteShowAtOnce) {
    list->Items().Add("a");
    list->Items().Add("b");
    list->Items().Delete(0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b"}));
    list->Items().Clear();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListBox, EveryItemHasTheItemHeight) {
    list->Items().Add("语文");
    list->Items().Add("英语");
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 13);
    list->SetItemHeight(20);
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 20);
}

TEST_F(ListBox, TabStopsLayTabsOutInColumns) {
    list->SetTabWidth(16);  // a stop every four characters
    list->Items().Add("ab\tc\t");
    EXPECT_EQ(list->DisplayText(0), "ab  c   ");
}

TEST_F(ListBox, ASortedListKeepsItsItemsInOrder) {
    list->SetSorted(true);
    list->Items().Add("b");
    list->Items().Add("C");
    list->Items().Add("a");
    EXPECT_EQ(list->Items().Lines(), (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "C"}));
}

}  // namespace
