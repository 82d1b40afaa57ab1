// Editing, inserting, appending, deleting and posting, read back from the store (SQLite's file
// or the server's schema, read with SQLite or libpq). Each test runs over both stores
// (tests/testcore/on_both.h).
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "tests/testcore/on_both.h"

namespace {

// Checks when and how changes made through a TADOTable reach the store. SetUp builds three rows
// and opens the table on the first, 张三; a test changes fields through F, and Stored reads the rows
// past the data set, so a change not yet posted shows in the field but not in the store. Expected
// rows are named by position, so the tests rest on the insertion order SetUp fixes. InsertedRows
// makes its own table, with a key and a default that the store fills in.
class Editing : public testcore::OnBothStores {
protected:
    void SetUp() override {
        Db().Make(
            "STUDENTS1",
            "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
            "INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), ('李四', 61, NULL, 55), ('王五', 60, "
            "70, 80);");
        table.SetName("ADOTable1");
        table.SetConnectionString(testcore::Backend::Connection("STUDENTS1.mdb"));
        table.SetTableName("成绩单");
        table.Open();
    }
    // The stored rows in the order they were added.
    std::vector<std::string> Stored() {
        // SQL promises no row order without ORDER BY, and index 0 must stay 张三 even after that row
        // is updated.
        return Db().Rows("STUDENTS1", "SELECT * FROM 成绩单 ORDER BY " + Db().AddedOrder());
    }
    db::TField& F(const char* name) { return *table.FieldByName(name); }

    db::TADOTable table;
};

TEST_P(Editing, FieldsFollowTheColumnsInOrder) {
    ASSERT_EQ(table.FieldCount(), 4);
    const char* names[] = {"姓名", "语文", "英语", "数学"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.Fields()[static_cast<size_t>(i)]->FieldName(), names[i]);
        EXPECT_EQ(table.Fields()[static_cast<size_t>(i)]->DisplayLabel(), names[i]);
    }
    EXPECT_EQ(F("姓名").DataType(), db::TFieldType::ftWideString);
    EXPECT_EQ(F("语文").DataType(), db::TFieldType::ftSmallint);
    table.Next();
    EXPECT_TRUE(F("英语").IsNull());
    // A null reads as 0 and as empty text, so IsNull alone tells it from a stored zero.
    EXPECT_EQ(F("英语").AsInteger(), 0);
    EXPECT_EQ(F("英语").AsString(), "");
}

TEST_P(Editing, AMoveOffAChangedRecordPostsItAtOnce) {
    table.Edit();
    // The sign and the leading zero are accepted and dropped: "+085" becomes 85. Until the record
    // is left, the store still holds 80.
    F("语文").SetAsString("+085");
    EXPECT_EQ(table.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Stored()[0], "张三|80|90|70");
    table.Next();
    EXPECT_EQ(table.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Stored()[0], "张三|85|90|70");
    table.Prior();
    EXPECT_EQ(F("语文").AsInteger(), 85);
}

TEST_P(Editing, CancelDropsTheChanges) {
    table.Edit();
    F("语文").SetAsInteger(1);
    table.Cancel();
    EXPECT_EQ(F("语文").AsInteger(), 80);
    EXPECT_EQ(Stored()[0], "张三|80|90|70");
}

TEST_P(Editing, ConversionErrorsNameTheTextAndTheField) {
    table.Edit();
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "'abc' is not a valid integer value for field '语文'"},
        {"-", "'-' is not a valid integer value for field '语文'"},
        {"40000",
         "40000 is not a valid value for field '语文'. The allowed range is -32768 to 32767"},
        {"1.5", "'1.5' is not a valid integer value for field '语文'"}};
    // Each text fails before the field changes, so 80 survives them all. "40000" does parse as an
    // integer but exceeds 32767, hence its own message with the range and no quotes around the
    // number.
    for (const Case& c : cases) {
        try {
            F("语文").SetAsString(c.text);
            ADD_FAILURE() << c.text;
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(F("语文").AsInteger(), 80) << "the field keeps its value after " << c.text;
    }
    // Empty text is no conversion error: it sets the field to null.
    F("语文").SetAsString("");
    EXPECT_TRUE(F("语文").IsNull());
}

TEST_P(Editing, OnValidateSeesTheNewValueAndCanRefuseIt) {
    std::vector<int> seen;
    F("语文").OnValidate = [&](db::TField& f) {
        seen.push_back(f.AsInteger());
        if (f.AsInteger() > 100)
            throw base::Exception(f.DisplayLabel() + "分数超过范围");
    };
    table.Edit();
    F("语文").SetAsString("100");
    // The handler records 101 before it throws, so seen holds both values, while the field falls
    // back to 100, the last one accepted.
    EXPECT_THROW(F("语文").SetAsString("101"), base::Exception);
    EXPECT_EQ(F("语文").AsInteger(), 100);
    EXPECT_EQ(seen, (std::vector<int>{100, 101}));
    // OldValue is the value from before the edit, 80, not the previously accepted 100.
    EXPECT_EQ(F("语文").OldValue().AsInteger(), 80);
}

TEST_P(Editing, AnUnchangedNewRecordIsDroppedWhenLeft) {
    table.Next();
    table.Insert();
    EXPECT_EQ(table.State(), db::TDataSetState::dsInsert);
    EXPECT_TRUE(F("姓名").OldValue().IsEmpty());
    // The blank record leaves no trace: the move counts from 李四, before which it was inserted, and
    // ends on 王五.
    table.Next();
    EXPECT_EQ(table.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(F("姓名").AsString(), "王五");
}

TEST_P(Editing, InsertAndAppendReachTheStore) {
    table.Next();
    // Insert places the record before the current one, 李四, so Prior after the post finds 张三.
    table.Insert();
    F("姓名").SetAsString("赵六");
    table.Post();
    EXPECT_EQ(F("姓名").AsString(), "赵六");
    table.Prior();
    EXPECT_EQ(F("姓名").AsString(), "张三");
    table.Append();
    // Append sets Eof at once, before anything is typed or posted.
    EXPECT_TRUE(table.Eof());
    F("姓名").SetAsString("钱七");
    F("数学").SetAsInteger(99);
    table.Post();
    table.Last();
    EXPECT_EQ(F("姓名").AsString(), "钱七");
    // By code point 赵 sorts before 钱; a pinyin collation would turn the two rows round. 数学 was
    // never set for 赵六 and is stored as NULL.
    EXPECT_EQ(
        Db().Rows("STUDENTS1",
                  "SELECT 姓名, 数学 FROM 成绩单 WHERE 姓名 IN ('赵六','钱七') ORDER BY 姓名"),
        (std::vector<std::string>{"赵六|NULL", "钱七|99"}));
}

TEST_P(Editing, EditOnAnEmptyTableStartsANewRecord) {
    Db().Exec("STUDENTS1", "DELETE FROM 成绩单");
    // The rows were deleted past the open table, so it is reopened to read the table as empty.
    table.Close();
    table.Open();
    EXPECT_TRUE(table.IsEmpty());
    table.Edit();
    EXPECT_EQ(table.State(), db::TDataSetState::dsInsert);
}

TEST_P(Editing, DeleteRemovesTheRecordFromTheStore) {
    table.Next();
    table.Delete();
    // After a delete the following record becomes current, with no call to Next.
    EXPECT_EQ(F("姓名").AsString(), "王五");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"张三|80|90|70", "王五|60|70|80"}));
}

TEST_P(Editing, AConflictingSaveFailsAndKeepsTheTypedValues) {
    table.Edit();
    F("语文").SetAsInteger(99);
    // Changes the row behind the open edit: the table read 80, the store now has 10. Post refuses
    // to overwrite it and stays in dsEdit with 99 still in the field, so the typed value is not
    // lost.
    Db().Exec("STUDENTS1", "UPDATE 成绩单 SET 语文 = 10 WHERE 姓名 = '张三'");
    EXPECT_THROW(table.Post(), base::EProviderError);
    EXPECT_EQ(table.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(F("语文").AsInteger(), 99);
    EXPECT_EQ(Stored()[0], "张三|10|90|70");
}

TEST_P(Editing, ClosingCancelsAnOpenEdit) {
    table.Edit();
    F("语文").SetAsInteger(1);
    // Unlike a move to another record, Close discards the pending change instead of posting it.
    table.Close();
    EXPECT_EQ(Stored()[0], "张三|80|90|70");
}

DBSUITE_ON_BOTH_STORES(Editing);

// A new record keeps what the store gave it (its number, its defaults), so that the next edit
// and delete find it.
class InsertedRows : public testcore::OnBothStores {};

TEST_P(InsertedRows, KeepWhatTheStoreGaveThemSoTheNextEditFindsThem) {
    Db().Make(
        "SALES",
        "CREATE TABLE SALES (编号 INTEGER PRIMARY KEY, 品名 TEXT(10), 数量 INTEGER DEFAULT 1);"
        "INSERT INTO SALES (品名) VALUES ('笔');");
    db::TADOTable t;
    t.SetName("ADOTable1");
    t.SetConnectionString(testcore::Backend::Connection("SALES.mdb"));
    t.SetTableName("SALES");
    t.Open();
    t.Append();
    t.FieldByName("品名")->SetAsString("纸");
    t.Post();
    // The store numbered 笔 as 1, so 纸 gets 2, and 数量 takes its default of 1. Both are read without
    // reopening the table, so Post itself has to bring them into the record.
    EXPECT_EQ(t.FieldByName("编号")->AsInteger(), 2);
    EXPECT_EQ(t.FieldByName("数量")->AsInteger(), 1);
    t.Edit();
    t.FieldByName("数量")->SetAsInteger(5);
    t.Post();
    // Runs straight after the second post, so the record must be found by what it now holds:
    // number 2, quantity 5. Only 笔 may remain.
    t.Delete();
    EXPECT_EQ(Db().Rows("SALES", "SELECT * FROM SALES"), (std::vector<std::string>{"1|笔|1"}));
}

DBSUITE_ON_BOTH_STORES(InsertedRows);

}  // namespace
