// TListBox: an item added is in the items at once and shows at the end once the event loop turns
// (at once where the view must agree), and nothing else changes; tabs draw as blanks with no tab
// stops while the items keep them.
#include "forms/listbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms/button.h"
#include "test_form.h"
#include "tests/support/input.h"

namespace {

using formstest::Notify;
using formstest::TTestForm;
using formstest::Window;

// Lets the event loop turn, as it does once a handler returns: the view is told of lines added.
void TurnTheLoop() {
    QCoreApplication::processEvents();
}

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

    // What the view shows once the event loop has turned.
    std::vector<std::string> Shown() const {
        TurnTheLoop();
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

// Every change of the items, wherever it falls in the list, shows at once as the items hold it;
// the rows the view already had are announced as changed, except after an Add at the end.
TEST_F(ListBox, EveryKindOfChangeShowsAsTheItemsHoldIt) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(base::TStrings&)> change;
        Lines expected;
        bool othersChanged;
    };
    const Case cases[] = {
        {"add to an empty list",
         [](base::TStrings& s) { s.Add("张三\t80\t"); },
         {"张三\t80\t"},
         false},
        {"add an empty line", [](base::TStrings& s) { s.Add(""); }, {"a", "bb", "ccc", ""}, false},
        {"insert at the front",
         [](base::TStrings& s) { s.Insert(0, "x"); },
         {"x", "a", "bb", "ccc"},
         true},
        {"insert in the middle",
         [](base::TStrings& s) { s.Insert(2, "李四"); },
         {"a", "bb", "李四", "ccc"},
         true},
        {"insert at the end",
         [](base::TStrings& s) { s.Insert(3, "z"); },
         {"a", "bb", "ccc", "z"},
         true},
        {"delete the first", [](base::TStrings& s) { s.Delete(0); }, {"bb", "ccc"}, true},
        {"delete the middle", [](base::TStrings& s) { s.Delete(1); }, {"a", "ccc"}, true},
        {"delete the last", [](base::TStrings& s) { s.Delete(2); }, {"a", "bb"}, true},
        {"set the text",
         [](base::TStrings& s) { s.SetText("p\r\nq\n\nr\rs\r\n"); },
         {"p", "q", "", "r", "s"},
         true},
        {"assign",
         [](base::TStrings& s) {
             s.Assign({"王五", "", "赵六"});
         },
         {"王五", "", "赵六"},
         true},
        {"delete, then add",
         [](base::TStrings& s) {
             s.Delete(0);
             s.Add("d");
         },
         {"bb", "ccc", "d"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base::TStrings& items = list->Items();
        items.Clear();
        if (std::string(c.what) != "add to an empty list") {
            items.Assign({"a", "bb", "ccc"});
        }
        const int before = view->model()->rowCount();
        QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
        c.change(items);
        EXPECT_EQ(items.Lines(), c.expected);
        EXPECT_EQ(items.Count(), static_cast<int>(c.expected.size()));
        Lines shown = c.expected;
        for (std::string& line : shown) {
            std::replace(line.begin(), line.end(), '\t', ' ');
        }
        EXPECT_EQ(Shown(), shown);
        for (int i = 0; i < items.Count(); ++i) {
            EXPECT_EQ(items[i], c.expected[static_cast<size_t>(i)]);
            EXPECT_EQ(items.Line(i), c.expected[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(
            items.IndexOf(c.expected.back()),
            static_cast<int>(std::find(c.expected.begin(), c.expected.end(), c.expected.back()) -
                             c.expected.begin()));
        EXPECT_EQ(changed.count() > 0, c.othersChanged && before > 0);
    }
    EXPECT_THROW(list->Items()[list->Items().Count()], std::out_of_range);
    EXPECT_THROW(list->Items().Line(-1), std::out_of_range);
    EXPECT_THROW(list->Items().Insert(list->Items().Count() + 1, "x"), std::out_of_range);
}

// With tab stops set after the items, every item is drawn anew with them.
TEST_F(ListBox, TabStopsSetLaterRedrawEveryItem) {
    list->Items().Add("ab\tc");
    list->Items().Add("d\te");
    QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
    list->SetTabWidth(16);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ab  c", "d   e"}));
}

TEST_F(ListBox, EveryItemHasTheItemHeight) {
    list->Items().Add("语文");
    list->Items().Add("英语");
    TurnTheLoop();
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

// A handler that adds many lines: they are all in Items at once, the view is told of them in one
// insert once the loop turns, and whatever needs the view in the handler (ItemIndex, a line
// deleted or changed) finds it agreeing with the items.
class ListBoxHandler : public testing::Test {
protected:
    void SetUp() override {
        form = forms::NewForm<TTestForm>(
            Window(R"({"name": "ListBox1", "class": "TListBox", "properties": {
                         "Left": 8, "Top": 8, "Width": 345, "Height": 121, "TabOrder": 0}},
                      {"name": "Button1", "class": "TButton", "properties": {
                         "Left": 8, "Top": 136, "Width": 121, "Height": 25, "Caption": "取出",
                         "TabOrder": 1, "OnClick": "Button1Click"}})"),
            TTestForm::Handlers{
                {"Button1Click", Notify([this](base::TComponent*) { handler(list->Items()); })}});
        list = form->Get<forms::TListBox>("ListBox1");
        button = form->Get<forms::TButton>("Button1");
        view = static_cast<QListView*>(list->Widget());
        ASSERT_TRUE(testsupport::ShowActive(*form));
    }

    // Presses the button as the user does; the loop has not turned after it yet.
    void Press() { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

    std::vector<std::string> Shown() const {
        std::vector<std::string> rows;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            rows.push_back(view->model()->index(r, 0).data().toString().toStdString());
        }
        return rows;
    }
    int SelectedRow() const {
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? selected.front().row() : -1;
    }

    forms::FormPtr<TTestForm> form;
    forms::TListBox* list = nullptr;
    forms::TButton* button = nullptr;
    QListView* view = nullptr;
    std::function<void(base::TStrings&)> handler;
};

TEST_F(ListBoxHandler, LinesAddedInOneHandlerShowTogetherAndItemIndexSelectsTheRightRow) {
    // Each press lists 1,500 lines, selecting one of the first 1,000 after adding them and reading
    // the selection back.
    constexpr int kLines = 1500;
    int first = 0;
    int indexInHandler = -2;
    int selectedInHandler = -2;
    handler = [&](base::TStrings& items) {
        first = items.Count();
        for (int i = 0; i < kLines; ++i) {
            items.Add("行 " + std::to_string(first + i));
            if (i == 999) {
                list->SetItemIndex(first + 700);
                indexInHandler = list->ItemIndex();
                selectedInHandler = SelectedRow();
            }
        }
        EXPECT_EQ(items.Count(), first + kLines);
    };
    QSignalSpy inserted(view->model(), &QAbstractItemModel::rowsInserted);
    std::vector<std::string> expected;
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        inserted.clear();
        Press();
        EXPECT_EQ(indexInHandler, first + 700);
        EXPECT_EQ(selectedInHandler, first + 700);
        TurnTheLoop();
        for (int i = 0; i < kLines; ++i) {
            expected.push_back("行 " + std::to_string(first + i));
        }
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(list->Items().Lines(), expected);
        // Selecting told the view of the first 1,000 lines in one insert, the loop's turn of the
        // other 500 in one more.
        ASSERT_EQ(inserted.count(), 2);
        EXPECT_EQ(inserted[0][1].toInt(), first);
        EXPECT_EQ(inserted[0][2].toInt(), first + 999);
        EXPECT_EQ(inserted[1][1].toInt(), first + 1000);
        EXPECT_EQ(inserted[1][2].toInt(), first + kLines - 1);
        EXPECT_EQ(list->ItemIndex(), first + 700);
        EXPECT_EQ(SelectedRow(), first + 700);
        EXPECT_EQ(view->currentIndex().data().toString().toStdString(),
                  "行 " + std::to_string(first + 700));
    }
}

// A list box shown again in the handler that added lines while it was hidden knows them all as it
// shows, before the loop turns.
TEST_F(ListBoxHandler, AListShownInTheHandlerKnowsTheLinesAddedWhileHidden) {
    handler = [&](base::TStrings& items) {
        list->SetVisible(false);
        for (int i = 0; i < 300; ++i) {
            items.Add("行 " + std::to_string(i));
        }
        list->SetVisible(true);
        EXPECT_EQ(view->model()->rowCount(), 300);
    };
    Press();
    EXPECT_EQ(view->model()->rowCount(), 300);
    TurnTheLoop();
    EXPECT_EQ(Shown(), list->Items().Lines());
}

// Lines added, then any other change in the same handler: the view ends as the items hold them.
TEST_F(ListBoxHandler, OtherChangesAmongAddedLinesShowAsTheItemsHoldThem) {
    struct Case {
        const char* what;
        std::function<void(base::TStrings&)> change;
    };
    const Case cases[] = {
        {"delete one added", [](base::TStrings& s) { s.Delete(3); }},
        {"delete the last added", [](base::TStrings& s) { s.Delete(s.Count() - 1); }},
        {"insert among them", [](base::TStrings& s) { s.Insert(5, "插入"); }},
        {"clear", [](base::TStrings& s) { s.Clear(); }},
        {"set the text", [](base::TStrings& s) { s.SetText("p\r\nq"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->Items().Clear();
        list->Items().Add("已有");
        TurnTheLoop();
        handler = [&](base::TStrings& items) {
            for (int i = 0; i < 10; ++i) {
                items.Add("a" + std::to_string(i));
            }
            c.change(items);
            items.Add("末行");
        };
        Press();
        TurnTheLoop();
        EXPECT_EQ(Shown(), list->Items().Lines());
        EXPECT_EQ(list->Items().Lines().back(), "末行");
        EXPECT_EQ(view->model()->rowCount(), list->Items().Count());
    }
}

}  // namespace
