// TDBLookupComboBox over a table of ten records whose names sort differently in name order and in
// the table's order, with one key shared by two neighbours: the key and the text, the list and its
// keys and mouse, accepting and closing, the search by typing, the box without an open list data
// set, what a screen reader sees, and the key bound to a field of another data set.
#include "forms/dblookup.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "db/ado_components.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "tests/dblookup/link_testing.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

using std::chrono::milliseconds;
using Names = std::vector<std::string>;

// In the table's order. In name order (GBK): Abc abd 陈 李华 李明 李明华 王建国 xxx… 张三 周四.
constexpr const char* kTable = R"(
    CREATE TABLE 名单 (代码 TEXT(3), 姓名 TEXT(50));
    INSERT INTO 名单 VALUES ('C01', '王建国'), ('B01', '李明'), ('C02', '李华'), ('D01', '张三'),
        ('D01', '周四'), ('D02', '李明华'), ('D03', 'Abc'), ('E01', 'abd'), ('E02', '陈'),
        ('E03', 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx');
    CREATE TABLE 员工 (姓名 TEXT(10), 代码 TEXT(3));
    INSERT INTO 员工 VALUES ('甲', 'C02'), ('乙', 'X99'), ('丙', NULL);
)";

const std::string kConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=LIST.mdb;Persist Security Info=False";

class LookupWindow : public forms::TForm {
public:
    explicit LookupWindow(const std::string& json) : forms::TForm("TLookupWindow") {
        ReadDefinitionText(json);
    }
    template <class T>
    T* Get(const std::string& name) const {
        return Field<T>(name);
    }
};

// What links the box to its list, as the window definitions give it.
const std::string kListSettings =
    R"("ListSource": "DataSource1", "KeyField": "代码", "ListField": "姓名")";

// The window: the box with `boxSettings`, an edit box to take the focus, and the list table;
// `more` adds components.
std::string Window(const std::string& boxSettings, const std::string& more = "") {
    return R"({"class": "TLookupWindow", "name": "Form1",
               "properties": {"Left": 100, "Top": 100, "ClientWidth": 300, "ClientHeight": 200},
               "components": [
        {"name": "DBLookupComboBox1", "class": "TDBLookupComboBox",
         "properties": {"Left": 8, "Top": 8, "Width": 120, "Height": 21, "TabOrder": 0, )" +
           boxSettings + R"(}},
        {"name": "Edit1", "class": "TEdit",
         "properties": {"Left": 160, "Top": 8, "Width": 100, "Height": 21, "TabOrder": 1}},
        {"name": "ADOTable1", "class": "TADOTable",
         "properties": {"ConnectionString": ")" +
           kConnection + R"(", "TableName": "名单", "Active": true}},
        {"name": "DataSource1", "class": "TDataSource", "properties": {"DataSet": "ADOTable1"}})" +
           more + "]}";
}

class Lookup : public testing::Test {
protected:
    void SetUp() override { linktest::ExecSql("LIST.mdb", kTable); }

    void Make(const std::string& boxSettings = kListSettings, const std::string& more = "") {
        form = forms::NewForm<LookupWindow>(Window(boxSettings, more));
        box = form->Get<forms::TDBLookupComboBox>("DBLookupComboBox1");
        table = form->Get<db::TADOTable>("ADOTable1");
        box->SetClock([this] { return now; });
        ASSERT_TRUE(testsupport::ShowActive(*form));
        ASSERT_TRUE(box->Focused());
    }

    std::string MasterName() const { return table->FieldByName("姓名")->AsString(); }
    std::string Key() const {
        return box->KeyValue().IsNull() ? "null" : box->KeyValue().AsString();
    }
    QWidget* Box() const { return box->Widget(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        testsupport::PressKey(Box(), key, modifiers);
    }
    void Type(const std::string& text) { testsupport::TypeText(Box(), text); }
    void Open() {
        linktest::ClickBox(*box);
        ASSERT_TRUE(box->ListVisible());
    }

    testsupport::ScopedTempDir folder;
    forms::FormPtr<LookupWindow> form;
    forms::TDBLookupComboBox* box = nullptr;
    db::TADOTable* table = nullptr;
    milliseconds now{1'000'000};
};

// ---------------------------------------------------------------- the key and the text

TEST_F(Lookup, StartsEmptyWhileTheListStandsOnItsFirstRecord) {
    Make();
    EXPECT_EQ(box->Text(), "");
    EXPECT_TRUE(box->KeyValue().IsNull());
    EXPECT_EQ(table->RecNo(), 1);
    EXPECT_EQ(box->DropDownRows(), 7);
    EXPECT_EQ(box->ListSource(), form->Get<db::TDataSource>("DataSource1"));
    EXPECT_EQ(box->KeyField(), "代码");
    EXPECT_EQ(box->ListField(), "姓名");
    EXPECT_TRUE(box->ListActive());
    EXPECT_FALSE(box->ListVisible());
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

TEST_F(Lookup, AKeyIsLocatedAndItsRecordsNameShown) {
    Make();
    box->SetKeyValue(base::Variant("D02"));
    EXPECT_EQ(box->Text(), "李明华");
    EXPECT_EQ(table->RecNo(), 6);

    // A shared key locates the first record that carries it.
    table->Last();
    box->SetKeyValue(base::Variant("D01"));
    EXPECT_EQ(box->Text(), "张三");
    EXPECT_EQ(table->RecNo(), 4);

    // A key that no record carries empties the box and leaves the data set where it was.
    table->MoveBy(3);
    box->SetKeyValue(base::Variant("Z99"));
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(table->RecNo(), 7);

    box->SetKeyValue(base::Variant::Null());
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(table->RecNo(), 7);
}

// ---------------------------------------------------------------- the open list

TEST_F(Lookup, TheListShowsAtMostDropDownRowsAsWideAsTheBox) {
    struct Case {
        const char* settings;
        const char* change;  // SQL run on the table first
        Names rows;
    } cases[] = {
        {"", "", {"王建国", "李明", "李华", "张三", "周四", "李明华", "Abc"}},
        {R"(, "DropDownRows": 3)", "", {"王建国", "李明", "李华"}},
        {"", "DELETE FROM 名单 WHERE 代码 NOT IN ('B01', 'E02')", {"李明", "陈"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + std::string(" ") + c.change);
        linktest::ExecSql("LIST.mdb", "DROP TABLE 名单; DROP TABLE 员工;");
        linktest::ExecSql("LIST.mdb", kTable);
        if (*c.change) {
            linktest::ExecSql("LIST.mdb", c.change);
        }
        Make(kListSettings + c.settings);
        Open();
        EXPECT_EQ(linktest::ListRows(*box), c.rows);
        EXPECT_EQ(box->ListCurrentRow(), 0);
        QWidget* popup = box->ListView()->window();
        EXPECT_EQ(popup->width(), Box()->width());
        EXPECT_EQ(popup->geometry().top(), Box()->mapToGlobal(QPoint(0, Box()->height())).y());
        EXPECT_GE(box->ListView()->viewport()->height(),
                  static_cast<int>(c.rows.size()) * box->RowHeight());
        Press(Qt::Key_Escape);
        form.reset();
    }
}

TEST_F(Lookup, OpeningLocatesTheKeyOrGoesToTheFirstRecord) {
    Make();
    table->MoveBy(4);
    Open();  // no key yet
    EXPECT_EQ(table->RecNo(), 1);
    EXPECT_EQ(box->ListRowText(box->ListCurrentRow()), "王建国");
    Press(Qt::Key_Escape);

    box->SetKeyValue(base::Variant("D02"));
    table->First();
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->ListVisible());
    EXPECT_EQ(table->RecNo(), 6);
    EXPECT_EQ(box->ListRowText(box->ListCurrentRow()), "李明华");
    Press(Qt::Key_Escape);

    // A key no longer found: the first record.
    linktest::ExecSql("LIST.mdb", "UPDATE 名单 SET 代码 = 'Q02' WHERE 代码 = 'D02'");
    table->Refresh();
    table->Last();
    Press(Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(box->ListVisible());
    EXPECT_EQ(table->RecNo(), 1);
    EXPECT_EQ(box->Text(), "李明华");  // the text stays until a key is given
}

TEST_F(Lookup, KeysInTheOpenListMoveTheDataSetAtOnce) {
    Make();
    Open();
    struct Step {
        Qt::Key key;
        int recNo;
    } steps[] = {
        {Qt::Key_Down, 2},  {Qt::Key_PageDown, 8}, {Qt::Key_Up, 7},
        {Qt::Key_Home, 1},  {Qt::Key_Up, 1},       {Qt::Key_End, 10},
        {Qt::Key_Down, 10}, {Qt::Key_PageUp, 4},   {Qt::Key_PageUp, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QTest::toString(s.key));
        Press(s.key);
        EXPECT_EQ(table->RecNo(), s.recNo);
        EXPECT_EQ(box->ListRowText(box->ListCurrentRow()), MasterName());
        EXPECT_TRUE(box->ListVisible());
        EXPECT_EQ(box->Text(), "");
    }
}

TEST_F(Lookup, AcceptingTakesTheRowsKeyClosingWithoutKeepsIt) {
    auto releaseOutside = [this] {
        QWidget* list = linktest::ListViewport(*box);
        const QPoint below(list->width() / 2, list->height() + 30);
        linktest::PressAt(list, linktest::ListRowCenter(*box, 2));
        linktest::DragTo(list, below);
        linktest::ReleaseAt(list, below);
    };
    struct Case {
        const char* how;
        std::function<void()> act;
        bool accepts;
    } cases[] = {
        {"Enter", [this] { Press(Qt::Key_Return); }, true},
        {"Alt+Up", [this] { Press(Qt::Key_Up, Qt::AltModifier); }, true},
        {"Alt+Down", [this] { Press(Qt::Key_Down, Qt::AltModifier); }, true},
        {"a click on a row",
         [this] {
             testsupport::ClickAt(linktest::ListViewport(*box), linktest::ListRowCenter(*box, 2));
         },
         true},
        {"Esc", [this] { Press(Qt::Key_Escape); }, false},
        {"a click on the box", [this] { linktest::ClickBox(*box); }, false},
        {"a release outside the list", releaseOutside, false},
        {"the focus leaving", [this] { form->Get<forms::TEdit>("Edit1")->SetFocus(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Make();
        box->SetKeyValue(base::Variant("E02"));
        ASSERT_EQ(box->Text(), "陈");
        Open();
        Press(Qt::Key_Home);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        ASSERT_EQ(table->RecNo(), 3);
        c.act();
        EXPECT_FALSE(box->ListVisible());
        EXPECT_FALSE(box->ListView()->window()->isVisible());
        EXPECT_EQ(box->Text(), c.accepts ? "李华" : "陈");
        EXPECT_EQ(Key(), c.accepts ? "C02" : "E02");
        EXPECT_EQ(table->RecNo(), 3);
        form.reset();
    }
}

TEST_F(Lookup, AcceptingARowWhoseKeyIsSharedShowsTheFirstOfThem) {
    Make();
    box->SetKeyValue(base::Variant("D01"));
    ASSERT_EQ(box->Text(), "张三");
    Open();
    Press(Qt::Key_Home);
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_Down);
    }
    ASSERT_EQ(MasterName(), "周四");
    Press(Qt::Key_Return);
    EXPECT_EQ(box->Text(), "张三");
    EXPECT_EQ(Key(), "D01");
    EXPECT_EQ(table->RecNo(), 4);
}

TEST_F(Lookup, TheMouseHeldOverTheListMovesTheDataSetTheReleaseAccepts) {
    Make();
    // The press that opens the list is still held: its release over the box keeps the list open.
    linktest::PressAt(Box(), Box()->rect().center());
    ASSERT_TRUE(box->ListVisible());
    linktest::ReleaseAt(Box(), Box()->rect().center());
    ASSERT_TRUE(box->ListVisible());
    linktest::ClickBox(*box);
    ASSERT_FALSE(box->ListVisible());

    // Pressed on the box and dragged into the list: the row under the mouse is current at once.
    linktest::PressAt(Box(), Box()->rect().center());
    QWidget* list = linktest::ListViewport(*box);
    linktest::DragTo(list, linktest::ListRowCenter(*box, 4));
    EXPECT_EQ(MasterName(), "周四");
    linktest::DragTo(list, linktest::ListRowCenter(*box, 1));
    EXPECT_EQ(MasterName(), "李明");
    EXPECT_EQ(box->Text(), "");
    EXPECT_TRUE(box->ListVisible());
    linktest::ReleaseAt(list, linktest::ListRowCenter(*box, 1));
    EXPECT_FALSE(box->ListVisible());
    EXPECT_EQ(box->Text(), "李明");
    EXPECT_EQ(Key(), "B01");
}

// Events as the window system delivers them while the popup is open: to the popup, whatever the
// widget under the mouse.
TEST_F(Lookup, ThroughTheWindowSystemTheOpenListTakesTheMouse) {
    Make();
    QWindow* window = form->Widget()->windowHandle();
    const QPoint onBox = Box()->mapTo(form->Widget(), Box()->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onBox);
    ASSERT_TRUE(box->ListVisible());
    QWidget* popup = box->ListView()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));

    const QPoint row = linktest::ListViewport(*box)->mapTo(popup, linktest::ListRowCenter(*box, 3));
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier, row);
    EXPECT_FALSE(box->ListVisible());
    EXPECT_EQ(box->Text(), "张三");

    // A press on the box while the list is open closes it, and does not open it again.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onBox);
    ASSERT_TRUE(box->ListVisible());
    Press(Qt::Key_Down);
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      popup->mapFromGlobal(Box()->mapToGlobal(Box()->rect().center())));
    QCoreApplication::processEvents();  // where a press is handed on, it is posted
    EXPECT_FALSE(box->ListVisible());
    EXPECT_EQ(box->Text(), "张三");
    EXPECT_EQ(MasterName(), "周四");

    // So does a press elsewhere in the window.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onBox);
    ASSERT_TRUE(box->ListVisible());
    QWidget* edit = form->Get<forms::TEdit>("Edit1")->Widget();
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      popup->mapFromGlobal(edit->mapToGlobal(edit->rect().center())));
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->ListVisible());
    EXPECT_EQ(box->Text(), "张三");
}

// ---------------------------------------------------------------- the closed box

TEST_F(Lookup, UpAndDownInTheClosedBoxStepFromTheKey) {
    Make();
    struct Step {
        Qt::Key key;
        const char* text;
        int recNo;
    } steps[] = {
        {Qt::Key_Down, "王建国", 1},  // no key yet: the first record
        {Qt::Key_Down, "李明", 2},
        {Qt::Key_Up, "王建国", 1},
        {Qt::Key_Up, "王建国", 1},
        {Qt::Key_Down, "李明", 2},
        {Qt::Key_Down, "李华", 3},
        {Qt::Key_Down, "张三", 4},
        // The next record shares the key D01, which locates the first of the two again.
        {Qt::Key_Down, "张三", 4},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(box->Text(), s.text);
        EXPECT_EQ(table->RecNo(), s.recNo);
        EXPECT_FALSE(box->ListVisible());
    }
    box->SetKeyValue(base::Variant("E03"));
    Press(Qt::Key_Down);  // the last record
    EXPECT_EQ(table->RecNo(), 10);
    EXPECT_EQ(Key(), "E03");
    box->SetKeyValue(base::Variant("Z99"));
    table->MoveBy(-3);
    Press(Qt::Key_Up);  // a key not found: the first record
    EXPECT_EQ(box->Text(), "王建国");
}

// ---------------------------------------------------------------- typing

TEST_F(Lookup, TypingSearchesTheNamesInNameOrder) {
    Make();
    struct Step {
        int pauseMs;
        const char* typed;  // text, or "\b" Backspace, "\x1b" Esc
        const char* text;
        const char* searchText;
        const char* masterName;
    } steps[] = {
        // 李明 comes first in the table, 李华 first in name order.
        {0, "李", "李华", "李", "李华"},
        {100, "明", "李明", "李明", "李明"},
        {100, "华", "李明华", "李明华", "李明华"},
        // Nothing begins with it: nothing moves, the search text stays.
        {100, "x", "李明华", "李明华", "李明华"},
        // After more than 2000 ms a new search begins; letter case counts.
        {2001, "A", "Abc", "A", "Abc"},
        {0, "\b", "Abc", "", "Abc"},
        {0, "a", "abd", "a", "abd"},
        {2000, "b", "abd", "ab", "abd"},
        {0, "\x1b", "abd", "", "abd"},
        {0, "陈", "陈", "陈", "陈"},
        // Found by its name, taken by its key: the first record of the shared key.
        {2001, "周", "张三", "周", "张三"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        now += milliseconds(s.pauseMs);
        if (std::string(s.typed) == "\b") {
            Press(Qt::Key_Backspace);
        } else if (std::string(s.typed) == "\x1b") {
            Press(Qt::Key_Escape);
        } else {
            Type(s.typed);
        }
        EXPECT_EQ(box->Text(), s.text);
        EXPECT_EQ(box->SearchText(), s.searchText);
        EXPECT_EQ(MasterName(), s.masterName);
    }
}

TEST_F(Lookup, TheSearchTextHoldsAtMost32Characters) {
    Make();
    Type(std::string(33, 'x'));
    EXPECT_EQ(box->SearchText(), std::string(32, 'x'));
    EXPECT_EQ(Key(), "E03");
    now += milliseconds(2001);
    Type("王");
    EXPECT_EQ(box->Text(), "王建国");
}

TEST_F(Lookup, TypingInTheOpenListMovesItsCurrentRow) {
    Make();
    Open();
    Type("陈");
    EXPECT_TRUE(box->ListVisible());
    EXPECT_EQ(MasterName(), "陈");
    EXPECT_EQ(box->ListRowText(box->ListCurrentRow()), "陈");
    EXPECT_EQ(box->Text(), "陈");
    Press(Qt::Key_Escape);
    EXPECT_EQ(box->SearchText(), "");
    EXPECT_EQ(box->Text(), "陈");
}

// ---------------------------------------------------------------- without an open list

TEST_F(Lookup, WithTheListDataSetClosedTheBoxDoesNothing) {
    Make();
    box->SetKeyValue(base::Variant("C02"));
    ASSERT_EQ(box->Text(), "李华");
    Open();
    table->Close();
    EXPECT_FALSE(box->ListVisible());
    EXPECT_FALSE(box->ListActive());
    EXPECT_EQ(box->Text(), "");
    linktest::ClickBox(*box);
    Press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(box->ListVisible());
    Press(Qt::Key_Up);
    Type("王");
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->SearchText(), "");
    EXPECT_EQ(Key(), "C02");

    // Open again, the kept key is located.
    table->Open();
    EXPECT_EQ(box->Text(), "李华");
    EXPECT_EQ(table->RecNo(), 3);
}

TEST_F(Lookup, AFieldTheListDataSetLacksIsReported) {
    Make(R"("ListSource": "DataSource1", "KeyField": "代码", "ListField": "名字")");
    EXPECT_EQ(testsupport::Boxes().Texts(),
              (std::vector<std::string>{"DBLookupComboBox1: Field '名字' not found."}));
    EXPECT_FALSE(box->ListActive());
    linktest::ClickBox(*box);
    EXPECT_FALSE(box->ListVisible());
}

// ---------------------------------------------------------------- a screen reader

TEST_F(Lookup, AScreenReaderSeesTheTextAndTheList) {
    Make();
    box->SetKeyValue(base::Variant("B01"));
    QAccessibleInterface* boxAccess = QAccessible::queryAccessibleInterface(Box());
    ASSERT_NE(boxAccess, nullptr);
    EXPECT_EQ(boxAccess->role(), QAccessible::ComboBox);
    EXPECT_EQ(boxAccess->text(QAccessible::Value), QString("李明"));
    EXPECT_EQ(boxAccess->text(QAccessible::Name), QString("李明"));
    EXPECT_TRUE(boxAccess->state().collapsed);

    Open();
    EXPECT_TRUE(boxAccess->state().expanded);
    ASSERT_EQ(boxAccess->childCount(), 1);
    QAccessibleInterface* list = boxAccess->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 7);
    std::vector<std::string> items;
    for (int i = 0; i < list->childCount(); ++i) {
        items.push_back(list->child(i)->text(QAccessible::Name).toStdString());
    }
    EXPECT_EQ(items, linktest::ListRows(*box));
    EXPECT_EQ(items[static_cast<size_t>(box->ListCurrentRow())], "李明");
}

// ---------------------------------------------------------------- bound to a field

TEST_F(Lookup, BoundToAFieldTheKeyIsThatFieldsValue) {
    Make(kListSettings + R"(, "DataSource": "DataSource2", "DataField": "代码")",
         R"(, {"name": "ADOTable2", "class": "TADOTable",
               "properties": {"ConnectionString": ")" +
             kConnection + R"(", "TableName": "员工", "Active": true}},
             {"name": "DataSource2", "class": "TDataSource", "properties": {"DataSet": "ADOTable2"}})");
    auto* staff = form->Get<db::TADOTable>("ADOTable2");
    EXPECT_EQ(Key(), "C02");
    EXPECT_EQ(box->Text(), "李华");
    staff->Next();  // X99: no such key
    EXPECT_EQ(box->Text(), "");
    staff->Next();  // null
    EXPECT_EQ(box->Text(), "");
    staff->First();

    // A pick writes the key into the field; the record is saved as any edit is.
    Open();
    Press(Qt::Key_Home);
    Press(Qt::Key_Return);
    EXPECT_EQ(staff->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(staff->FieldByName("代码")->AsString(), "C01");
    EXPECT_EQ(box->Text(), "王建国");
    staff->Post();
    EXPECT_EQ(linktest::QueryRows("LIST.mdb", "SELECT 代码 FROM 员工 WHERE 姓名 = '甲'"),
              (std::vector<std::string>{"C01"}));
}

}  // namespace
