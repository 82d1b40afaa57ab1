// Values typed into a grid cell and into a data-aware edit box, one table of cases for every
// kind: what is valid is stored as typed (read back with SQLite), what is not is refused with
// the field's message while the cell or box keeps the text and the record stays in editing.
// Then the sample sales table's dates and prices, and cells that another tool filled with what
// their column's kind cannot hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/ado_components.h"
#include "forms/dbedit.h"
#include "forms/dbgrid.h"
#include "forms/form.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace gridtest {
namespace {

using db::TDataSetState;
using testing::ElementsAre;
using testsupport::Boxes;
using testsupport::ErrorBox;

// The name is relative, so the tests create their temporary directory before they run SQL on the
// file or open the form.
constexpr const char* kFile = "kinds.mdb";

// The form's members are looked up by component name, so the names here and in Definition() have
// to be changed together.
class TKindsForm : public forms::TForm {
public:
    explicit TKindsForm(const std::string& json) : forms::TForm("TKindsForm") {
        // The pointers stay null until this callback runs; the fixture's accessors dereference
        // them without a check and may be used only after Open().
        ReadDefinitionText(json, [this] {
            DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
            DBEdit1 = Field<forms::TDBEdit>("DBEdit1");
            ADOTable1 = Field<db::TADOTable>("ADOTable1");
        });
    }
    forms::TDBGrid* DBGrid1 = nullptr;
    forms::TDBEdit* DBEdit1 = nullptr;
    db::TADOTable* ADOTable1 = nullptr;
};

// A grid over `table` of `file` and an edit box on its field `field`.
std::string Definition(const std::string& file, const std::string& table,
                       const std::string& field) {
    // The three arguments are pasted into the JSON as they are, so they must not contain quotes or
    // backslashes. The table is declared Active, which means that file and table must exist before
    // the form is built.
    return R"({"class": "TKindsForm", "name": "KindsForm",
      "properties": {"Left": 10, "Top": 10, "Width": 800, "Height": 300, "Caption": "kinds"},
      "components": [
        {"name": "DBGrid1", "class": "TDBGrid",
         "properties": {"Left": 8, "Top": 8, "Width": 780, "Height": 150,
                        "DataSource": "DataSource1", "TabOrder": 0}},
        {"name": "DBEdit1", "class": "TDBEdit",
         "properties": {"Left": 8, "Top": 200, "Width": 240, "Height": 21,
                        "DataSource": "DataSource1", "DataField": ")" +
           field + R"(", "TabOrder": 1}},
        {"name": "ADOTable1", "class": "TADOTable",
         "properties": {"Active": true,
                        "ConnectionString": "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=)" +
           file + R"(;Persist Security Info=False",
                        "TableName": ")" +
           table + R"("}},
        {"name": "DataSource1", "class": "TDataSource",
         "properties": {"DataSet": "ADOTable1"}}
      ]})";
}

// Grid and edit box share one data source, so both follow the same current record, and a value
// entered in one can be checked through the other.
class KindsWindow : public testing::Test {
protected:
    // A failed ASSERT returns from this helper only, not from the test that called it.
    void Open(const std::string& file, const std::string& table, const std::string& field) {
        form_ = forms::NewForm<TKindsForm>(Definition(file, table, field));
        // The window has to be shown and active, or the clicks and keys sent later would not find
        // the focus where a user would have it.
        ASSERT_TRUE(testsupport::ShowActive(*form_));
    }
    forms::TDBGrid& Grid() { return *form_->DBGrid1; }
    forms::TDBEdit& Box() { return *form_->DBEdit1; }
    db::TADOTable& Table() { return *form_->ADOTable1; }

    // Replaces the box's text as a user does: a click into it, Ctrl+A, the text typed, then Tab.
    void EnterInBox(const std::string& text) {
        QWidget* box = Box().Widget();
        testsupport::ClickAt(box, box->rect().center());
        testsupport::PressKey(box, Qt::Key_A, Qt::ControlModifier);
        // The box is emptied first, so the text typed next stands alone and is not added to the
        // stored value.
        testsupport::PressKey(box, Qt::Key_Delete);
        testsupport::TypeText(box, text);
        // Leaving the box makes it write its text to the field, so a refusal has already been
        // shown when this function returns.
        testsupport::PressKey(box, Qt::Key_Tab);
    }

    // Members are destroyed in reverse order: form_ goes before dir_, and the form with its table
    // is gone before the directory that holds the file.
    std::unique_ptr<testsupport::ScopedTempDir> dir_;
    forms::FormPtr<TKindsForm> form_;
};

// --- one table of typed entries a kind --------------------------------------------------------

struct Entry {
    // The name goes unquoted into the SQL and also appears in the expected messages.
    const char* column;  // and its declared type
    const char* declared;
    const char* typed;
    // The storage class is part of the expectation because it can differ within one kind: CURRENCY
    // 1280.5 is stored as real, 922337203685477 as integer. "+080" in a SMALLINT gives
    // "integer:80".
    const char* stored;  // typeof ':' value as SQLite gives it; "" when refused
    // A SMALLINT has two refusals: 32768 is read as a number and fails the range, while
    // -99999999999 is too large even for 32 bits and is called no valid integer.
    const char* shown;   // what the cell shows once stored, or the message of the refusal
};

// GoogleTest finds this overload through the namespace of its argument and uses it to name the
// case in a failure message, instead of dumping the struct's bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.column << " <- '" << e.typed << "'";
}

// Combine pairs the entries with both paths, so one table checks that grid cell and edit box
// convert alike.
enum class Path { GridCell, EditBox };

void PrintTo(Path p, std::ostream* os) {
    *os << (p == Path::GridCell ? "grid cell" : "edit box");
}

// The parameter is a tuple because Combine builds it: the entry first, then the path.
class TypedEntry : public KindsWindow, public testing::WithParamInterface<std::tuple<Entry, Path>> {
protected:
    const Entry& Case() const { return std::get<0>(GetParam()); }
    // The first record's value as stored.
    std::string Stored() const {
        const std::string c = Case().column;
        // Joining NULL with || gives NULL in SQL, so ifnull turns a missing value into an empty
        // text; an untouched cell then reads "null:".
        return Query(kFile, "SELECT typeof(" + c + ") || ':' || ifnull(" + c +
                                ", '') FROM 表 ORDER BY rowid LIMIT 1")
            .front();
    }
};

// Both paths end in the same checks: a refused entry must leave the file as it was, and a valid
// one must be stored and shown once the record is left.
TEST_P(TypedEntry, IsStoredAsTypedOrRefused) {
    const Entry& e = Case();
    const Path path = std::get<1>(GetParam());
    dir_ = std::make_unique<testsupport::ScopedTempDir>();
    // The column under test comes second, so it is grid column 1. Two records are needed because
    // Down on a last record would append a new one rather than just leave it.
    Exec(kFile, std::string("CREATE TABLE 表 (名 TEXT(4), ") + e.column + " " + e.declared +
                    "); INSERT INTO 表 (名) VALUES ('甲'), ('乙');");
    Open(kFile, "表", e.column);
    const std::string before = Stored();

    if (path == Path::GridCell) {
        ClickCell(Grid(), 0, 1);
        Type(Grid(), e.typed);
        Press(Grid(), Qt::Key_Return);
    } else {
        EnterInBox(e.typed);
    }
    // An empty `stored` marks an entry that has to be refused.
    if (*e.stored == '\0') {
        EXPECT_THAT(Boxes().Shown(), ElementsAre(ErrorBox(e.shown)));
        if (path == Path::GridCell) {
            EXPECT_EQ(Grid().CellText(0, 1), e.typed);
            EXPECT_TRUE(Grid().EditorActive());
        } else {
            EXPECT_EQ(Box().Text(), e.typed);
            // Tab was pressed, but the refusal keeps the focus in the box and selects the whole
            // text, ready to be typed over.
            EXPECT_TRUE(Box().Focused());
            EXPECT_EQ(Box().SelText(), e.typed);
        }
        EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
        // The record is still being edited, and the file holds what it held before the entry.
        EXPECT_EQ(Stored(), before);
        return;
    }
    // front() is evaluated only when the check fails, that is, when there is at least one box; on
    // an empty list it would be undefined.
    EXPECT_TRUE(Boxes().Shown().empty()) << Boxes().Texts().front();
    // Down in the grid leaves the record, which saves it.
    Grid().SetFocus();
    // Both paths have so far filled just the field, so the move is needed before the file can be
    // compared.
    Press(Grid(), Qt::Key_Down);
    EXPECT_TRUE(Boxes().Shown().empty()) << Boxes().Texts().front();
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored(), e.stored);
    // The cell shows the field's own form and not the typed one: "f" appears as False, and
    // 2024-02-29 without the midnight that is stored with it.
    EXPECT_EQ(Grid().CellText(0, 1), e.shown);
}

// clang-format off
const Entry kEntries[] = {
    {"数量", "SMALLINT", "32767", "integer:32767", "32767"},
    {"数量", "SMALLINT", "-32768", "integer:-32768", "-32768"},
    {"数量", "SMALLINT", "+080", "integer:80", "80"},
    {"数量", "SMALLINT", "32768", "",
     "32768 is not a valid value for field '数量'. The allowed range is -32768 to 32767"},
    {"数量", "SMALLINT", "-99999999999", "",
     "'-99999999999' is not a valid integer value for field '数量'"},
    {"数量", "SMALLINT", "1-2", "", "'1-2' is not a valid integer value for field '数量'"},
    {"库存", "INTEGER", "2147483647", "integer:2147483647", "2147483647"},
    {"库存", "INTEGER", "-2147483648", "integer:-2147483648", "-2147483648"},
    {"库存", "INTEGER", "2147483648", "",
     "'2147483648' is not a valid integer value for field '库存'"},
    {"库存", "INTEGER", "-", "", "'-' is not a valid integer value for field '库存'"},
    {"折扣", "DOUBLE", "0.85", "real:0.85", "0.85"},
    {"折扣", "DOUBLE", "-1.7976931348623157e308", "real:-1.79769313486232e+308",
     "-1.79769313486232E+308"},
    {"折扣", "DOUBLE", "1e309", "", "'1e309' is not a valid floating point value for field '折扣'"},
    {"折扣", "DOUBLE", "1.2.3", "", "'1.2.3' is not a valid floating point value for field '折扣'"},
    {"折扣", "DOUBLE", "e5", "", "'e5' is not a valid floating point value for field '折扣'"},
    {"单价", "CURRENCY", "1280.5", "real:1280.5", "1280.5"},
    {"单价", "CURRENCY", "0.0001", "real:0.0001", "0.0001"},
    {"单价", "CURRENCY", "922337203685477", "integer:922337203685477", "922337203685477"},
    {"单价", "CURRENCY", "-922337203685477", "integer:-922337203685477", "-922337203685477"},
    {"单价", "CURRENCY", "1e20", "", "'1e20' is not a valid currency value for field '单价'"},
    {"单价", "CURRENCY", "922337203685477.5808", "",
     "'922337203685477.5808' is not a valid currency value for field '单价'"},
    {"单价", "CURRENCY", "1.2.3", "", "'1.2.3' is not a valid currency value for field '单价'"},
    {"日期", "DATETIME", "2024-02-29", "text:2024-02-29 00:00:00", "2024-02-29"},
    {"日期", "DATETIME", "2024-03-05 14:30", "text:2024-03-05 14:30:00", "2024-03-05 14:30:00"},
    {"日期", "DATETIME", "0001-01-01", "text:0001-01-01 00:00:00", "0001-01-01"},
    {"日期", "DATETIME", "9999-12-31 23:59:59", "text:9999-12-31 23:59:59",
     "9999-12-31 23:59:59"},
    {"日期", "DATETIME", "2024-02-31", "",
     "'2024-02-31' is not a valid date and time value for field '日期'"},
    {"日期", "DATETIME", "2023-04-31 10:00", "",
     "'2023-04-31 10:00' is not a valid date and time value for field '日期'"},
    {"日期", "DATETIME", "2024-03-05 24:00", "",
     "'2024-03-05 24:00' is not a valid date and time value for field '日期'"},
    {"日期", "DATETIME", "0000-01-01", "",
     "'0000-01-01' is not a valid date and time value for field '日期'"},
    {"日期", "DATETIME", "明天", "", "'明天' is not a valid date and time value for field '日期'"},
    {"已付款", "BOOLEAN", "True", "integer:1", "True"},
    {"已付款", "BOOLEAN", "f", "integer:0", "False"},
    {"已付款", "BOOLEAN", "yes", "", "'yes' is not a valid boolean value for field '已付款'"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Kinds, TypedEntry,
                         testing::Combine(testing::ValuesIn(kEntries),
                                          testing::Values(Path::GridCell, Path::EditBox)));

// --- the sample sales table, as the stepping programs show it ---------------------------------

class SalesWindow : public KindsWindow {
protected:
    // The directory is made from the sample directory and the one file name before the form opens
    // that file by its relative name.
    void OpenSales(const std::string& field) {
        dir_ = std::make_unique<testsupport::ScopedTempDir>(SampleDir(),
                                                            std::vector<std::string>{"SALES.mdb"});
        Open("SALES.mdb", "SALES", field);
    }
    // Reads the record with 编号 1, which the tests take to be the one in grid row 0.
    static std::vector<std::string> First() {
        return Query("SALES.mdb", "SELECT 单价, 日期 FROM SALES WHERE 编号 = 1");
    }
    // The definition sets no columns of its own, so the field's index serves as the grid column.
    int Column(const std::string& field) { return Table().FieldByName(field)->Index(); }
};

// A text the first record's cell refuses, typed and then Down: the box, no move, the cell keeping
// the text; after Esc twice the record as it was.
struct SalesEntry {
    const char* field;
    const char* typed;
    const char* message;
};

// Names the case by field and typed text when it fails.
void PrintTo(const SalesEntry& e, std::ostream* os) {
    *os << e.field << " <- '" << e.typed << "'";
}

class RefusedSalesEntry : public SalesWindow, public testing::WithParamInterface<SalesEntry> {};

// Down first has to convert the typed text. When that fails the move is given up as well, so cell,
// current row and file all stay as they were.
TEST_P(RefusedSalesEntry, GivesABoxAndStoresNothing) {
    const SalesEntry& e = GetParam();
    OpenSales(e.field);
    const auto before = First();
    ClickCell(Grid(), 0, Column(e.field));
    Type(Grid(), e.typed);
    Press(Grid(), Qt::Key_Down);
    EXPECT_THAT(Boxes().Shown(), ElementsAre(ErrorBox(e.message)));
    EXPECT_EQ(Grid().CurrentRow(), 0) << "the move does not happen";
    EXPECT_EQ(Grid().CellText(0, Column(e.field)), e.typed);
    EXPECT_EQ(First(), before);
    // The first Esc drops the typed text and the second cancels the record.
    Press(Grid(), Qt::Key_Escape);
    Press(Grid(), Qt::Key_Escape);
    EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(First(), before);
}

// February and April have no day 31, and 1e20 is far above the largest currency amount, about
// 9.2e14.
INSTANTIATE_TEST_SUITE_P(
    Sales, RefusedSalesEntry,
    testing::Values(
        SalesEntry{"日期", "2024-02-31",
                   "'2024-02-31' is not a valid date and time value for field '日期'"},
        SalesEntry{"日期", "2023-04-31 10:00",
                   "'2023-04-31 10:00' is not a valid date and time value for field '日期'"},
        SalesEntry{"单价", "1e20", "'1e20' is not a valid currency value for field '单价'"}));

TEST_F(SalesWindow, AHugePriceIsRefusedAndTheTableStillOpens) {
    OpenSales("单价");
    const auto before = First();

    // The largest amount the kind holds has more digits than the file can keep exactly: the
    // save is refused, nothing is stored, and it is never stored as another amount.
    ClickCell(Grid(), 0, Column("单价"));
    // The field accepts this amount, so the refusal comes at the save. It has 19 digits, and near
    // 9.2e14 neighbouring doubles are 0.125 apart: .5807 would turn into .625.
    Type(Grid(), "922337203685477.5807");
    Press(Grid(), Qt::Key_Down);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    // The message has to name both the field and the amount, so the user can tell which value
    // stopped the save.
    EXPECT_THAT(Boxes().Texts().front(), testing::HasSubstr("'单价'"));
    EXPECT_THAT(Boxes().Texts().front(), testing::HasSubstr("922337203685477.5807"));
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_EQ(First(), before);

    // Cancel drops the refused amount first, so that closing the table has nothing left to save.
    Table().Cancel();
    Table().Close();
    Table().Open();
    EXPECT_EQ(Table().FieldByName("单价")->AsString(), "5999");
}

// --- cells that another tool filled ------------------------------------------------------------

class ForeignCells : public KindsWindow {
protected:
    // SQLite keeps a value that its column type cannot convert: here a text, an integer beyond 32
    // bits, a fraction and a blob, whose bytes E585AB are 八 in UTF-8. The edit box is bound to the
    // same column, 语文.
    void OpenScores() {
        dir_ = std::make_unique<testsupport::ScopedTempDir>();
        Exec(kFile,
             "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
             "INSERT INTO 成绩单 VALUES ('张三', '八十', 90, 70), ('李四', 99999999999, 75, 88),"
             "  ('王五', 3.75, 82, 93), ('赵六', x'E585AB', 60, 61);");
        Open(kFile, "成绩单", "语文");
    }
    static std::vector<std::string> Stored() {
        // typeof shows whether a cell changed its storage class, which the text alone would hide;
        // the cast makes the blob readable as 八.
        return Query(kFile,
                     "SELECT typeof(语文) || ':' || CAST(语文 AS TEXT), 英语 FROM 成绩单 "
                     "ORDER BY rowid");
    }
};

TEST_F(ForeignCells, TheTableOpensAndShowsWhatTheFileHolds) {
    OpenScores();
    EXPECT_TRUE(Table().Active());
    EXPECT_TRUE(Boxes().Shown().empty());
    EXPECT_THAT(AllRecords(Grid()), ElementsAre("张三|八十|90|70", "李四|99999999999|75|88",
                                                "王五|3.75|82|93", "赵六|八|60|61"));
    // The box follows the current record, so the table returns to the first one before the box is
    // read.
    Table().First();
    EXPECT_EQ(Box().Text(), "八十");
}

TEST_F(ForeignCells, ARowChangedElsewhereKeepsItsForeignCell) {
    OpenScores();
    const auto before = Stored();
    // The loop stops before the fourth row: Down on the last record would append a new one. That
    // row is therefore expected unchanged, as before[3].
    for (int row = 0; row < 3; ++row) {
        ClickCell(Grid(), row, 2);
        Type(Grid(), "66");
        Press(Grid(), Qt::Key_Down);
    }
    EXPECT_TRUE(Boxes().Shown().empty()) << Boxes().Texts().front();
    // Saving 英语 must leave 语文 alone. Were it written along, 八十 or 3.75 would have to pass through
    // the integer field and could not come back as they were.
    EXPECT_THAT(Stored(),
                ElementsAre("text:八十|66", "integer:99999999999|66", "real:3.75|66", before[3]));
    EXPECT_EQ(RowText(Grid(), 0), "张三|八十|66|70");
}

TEST_F(ForeignCells, AForeignCellIsWrittenOnlyWhenChangedAndThenAsItsKind) {
    OpenScores();
    ClickCell(Grid(), 0, 1);
    // Once its text is changed, the cell is an ordinary SMALLINT entry: the stored text 八十 gives
    // way to the integer 80.
    Type(Grid(), "80");
    Press(Grid(), Qt::Key_Down);
    EXPECT_EQ(Stored()[0], "integer:80|90");
    EXPECT_EQ(RowText(Grid(), 0), "张三|80|90|70");

    // The box shows the next record's stored text; a changed text goes through the conversion.
    EXPECT_EQ(Box().Text(), "99999999999");
    // 40000 is read as an integer but exceeds 32767, so the range message appears and the larger
    // foreign value stays in the file.
    EnterInBox("40000");
    // Texts() gives the message as shown, with a full stop added because it ends in 7, which sorts
    // above the stop; ErrorBox() takes it without one.
    EXPECT_THAT(Boxes().Texts(), ElementsAre("40000 is not a valid value for field '语文'. The "
                                             "allowed range is -32768 to 32767."));
    EXPECT_EQ(Stored()[1], "integer:99999999999|75");
}

}  // namespace
}  // namespace gridtest
