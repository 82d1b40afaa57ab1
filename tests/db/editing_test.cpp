// Editing, inserting, appending, deleting and posting, read back from the file with SQLite.
#include <memory>

#include "db/ado_components.h"
#include "fixture.h"

namespace {

using namespace dbtest;

class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        Exec("STUDENTS1.mdb",
             "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
             "INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), ('李四', 61, NULL, 55), ('王五', 60, "
             "70, 80);");
        table.SetName("ADOTable1");
        table.SetConnectionString(ConnectionString("STUDENTS1.mdb"));
        table.SetTableName("成绩单");
        table.Open();
    }
    std::vector<std::string> File() {
        return Rows("STUDENTS1.mdb", "SELECT * FROM 成绩单 ORDER BY rowid");
    }
    db::TField& F(const char* name) { return *table.FieldByName(name); }

    TempFolder folder;
    db::TADOTable table;
};

TEST_F(Editing, FieldsFollowTheColumnsInOrder) {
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
    EXPECT_EQ(F("英语").AsInteger(), 0);
    EXPECT_EQ(F("英语").AsString(), "");
}

TEST_F(Editing, AMoveOffAChangedRecordPostsItAtOnce) {
    table.Edit();
    F("语文").SetAsString("+085");
    EXPECT_EQ(table.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(File()[0], "张三|80|90|70");
    table.Next();
    EXPECT_EQ(table.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(File()[0], "张三|85|90|70");
    table.Prior();
    EXPECT_EQ(F("语文").AsInteger(), 85);
}

TEST_F(Editing, CancelDropsTheChanges) {
    table.Edit();
    F("语文").SetAsInteger(1);
    table.Cancel();
    EXPECT_EQ(F("语文").AsInteger(), 80);
    EXPECT_EQ(File()[0], "张三|80|90|70");
}

TEST_F(Editing, ConversionErrorsNameTheTextAndTheField) {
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
    for (const Case& c : cases) {
        try {
            F("语文").SetAsString(c.text);
            ADD_FAILURE() << c.text;
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(F("语文").AsInteger(), 80) << "the field keeps its value after " << c.text;
    }
    F("语文").SetAsString("");
    EXPECT_TRUE(F("语文").IsNull());
}

TEST_F(Editing, OnValidateSeesTheNewValueAndCanRefuseIt) {
    std::vector<int> seen;
    F("语文").OnValidate = [&](db::TField& f) {
        seen.push_back(f.AsInteger());
        if (f.AsInteger() > 100)
            throw base::Exception(f.DisplayLabel() + "分数超过范围");
    };
    table.Edit();
    F("语文").SetAsString("100");
    EXPECT_THROW(F("语文").SetAsString("101"), base::Exception);
    EXPECT_EQ(F("语文").AsInteger(), 100);
    EXPECT_EQ(seen, (std::vector<int>{100, 101}));
    EXPECT_EQ(F("语文").OldValue().AsInteger(), 80);
}

TEST_F(Editing, AnUnchangedNewRecordIsDroppedWhenLeft) {
    table.Next();
    table.Insert();
    EXPECT_EQ(table.State(), db::TDataSetState::dsInsert);
    EXPECT_TRUE(F("姓名").OldValue().IsEmpty());
    table.Next();
    EXPECT_EQ(table.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(File().size(), 3u);
    EXPECT_EQ(F("姓名").AsString(), "王五");
}

TEST_F(Editing, InsertAndAppendReachTheFile) {
    table.Next();
    table.Insert();
    F("姓名").SetAsString("赵六");
    table.Post();
    EXPECT_EQ(F("姓名").AsString(), "赵六");
    table.Prior();
    EXPECT_EQ(F("姓名").AsString(), "张三");
    table.Append();
    EXPECT_TRUE(table.Eof());
    F("姓名").SetAsString("钱七");
    F("数学").SetAsInteger(99);
    table.Post();
    table.Last();
    EXPECT_EQ(F("姓名").AsString(), "钱七");
    EXPECT_EQ(Rows("STUDENTS1.mdb",
                   "SELECT 姓名, 数学 FROM 成绩单 WHERE 姓名 IN ('赵六','钱七') ORDER BY 姓名"),
              (std::vector<std::string>{"赵六|NULL", "钱七|99"}));
}

TEST_F(Editing, EditOnAnEmptyTableStartsANewRecord) {
    Exec("STUDENTS1.mdb", "DELETE FROM 成绩单");
    table.Close();
    table.Open();
    EXPECT_TRUE(table.IsEmpty());
    table.Edit();
    EXPECT_EQ(table.State(), db::TDataSetState::dsInsert);
}

TEST_F(Editing, DeleteRemovesTheRecordFromTheFile) {
    table.Next();
    table.Delete();
    EXPECT_EQ(F("姓名").AsString(), "王五");
    EXPECT_EQ(File(), (std::vector<std::string>{"张三|80|90|70", "王五|60|70|80"}));
}

TEST_F(Editing, AConflictingSaveFailsAndKeepsTheTypedValues) {
    table.Edit();
    F("语文").SetAsInteger(99);
    Exec("STUDENTS1.mdb", "UPDATE 成绩单 SET 语文 = 10 WHERE 姓名 = '张三'");
    EXPECT_THROW(table.Post(), base::EProviderError);
    EXPECT_EQ(table.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(F("语文").AsInteger(), 99);
    EXPECT_EQ(File()[0], "张三|10|90|70");
}

TEST_F(Editing, ClosingCancelsAnOpenEdit) {
    table.Edit();
    F("语文").SetAsInteger(1);
    table.Close();
    EXPECT_EQ(File()[0], "张三|80|90|70");
}

}  // namespace

namespace {

TEST(InsertedRows, KeepWhatTheFileGaveThemSoTheNextEditFindsThem) {
    dbtest::TempFolder folder;
    dbtest::Exec(
        "SALES.mdb",
        "CREATE TABLE SALES (编号 INTEGER PRIMARY KEY, 品名 TEXT(10), 数量 INTEGER DEFAULT 1);"
        "INSERT INTO SALES (品名) VALUES ('笔');");
    db::TADOTable t;
    t.SetName("ADOTable1");
    t.SetConnectionString(dbtest::ConnectionString("SALES.mdb"));
    t.SetTableName("SALES");
    t.Open();
    t.Append();
    t.FieldByName("品名")->SetAsString("纸");
    t.Post();
    EXPECT_EQ(t.FieldByName("编号")->AsInteger(), 2);
    EXPECT_EQ(t.FieldByName("数量")->AsInteger(), 1);
    t.Edit();
    t.FieldByName("数量")->SetAsInteger(5);
    t.Post();
    t.Delete();
    EXPECT_EQ(dbtest::Rows("SALES.mdb", "SELECT * FROM SALES"),
              (std::vector<std::string>{"1|笔|1"}));
}

}  // namespace
