// The data sets over a file and over a server schema alike: a table and a query opened, a record
// edited, posted, inserted and deleted and read back from the store, parameters, the table
// master-detail link (keylink's), the query fed by its master (paramlink's), and a filter. Each
// test runs over both stores (tests/testcore/on_both.h).
#include <string>
#include <vector>

#include "base/events.h"
#include "base/exceptions.h"
#include "db/ado_components.h"
#include "tests/db/links.h"
#include "tests/testcore/on_both.h"

namespace {

// The tests work on data sets the way a form would, with edits, moves, posts and filters, and then
// read the result back through Db(), a separate way into the store, so a change that stayed in
// memory can't pass. SetUp makes the store "S" from this text and points the shared connection at
// it; each test adds its own tables and queries. The records are chosen for their edges: 李四 has a
// null score, C01 has two managers, D03 has no employees, and C02 has an employee but no manager.
// Rows read back are joined with "|", and a null reads NULL.
const char* const kData =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT,"
    "                    数学 SMALLINT);\n"
    "INSERT INTO 成绩单 VALUES ('张三', 80, 90, 70), ('李四', 61, NULL, 55), ('王五', 60, 70, 80),"
    "                         ('赵六', 95, 85, 75);\n"
    "CREATE TABLE 主管名单 (部门代码 TEXT(3) COLLATE NOCASE, 主管姓名 TEXT(10) COLLATE NOCASE);\n"
    "INSERT INTO 主管名单 VALUES ('C01','甲'), ('B01','乙'), ('C01','丙'), ('D03','丁');\n"
    "CREATE TABLE 员工名单 (姓名 TEXT(10) COLLATE NOCASE, 部门代号 TEXT(3) COLLATE NOCASE);\n"
    "INSERT INTO 员工名单 VALUES ('e1','C01'), ('e2','B01'), ('e3','C01'), ('e4','C02');\n";

// The connection is a member while the tables and queries are locals of the tests, so they are
// destroyed before the connection they point to.
class DataSetOnBoth : public testcore::OnBothStores {
protected:
    void SetUp() override {
        // The store has to be made first, because the connection string is built from the source
        // that Make returns.
        source_ = Db().Make("S", kData);
        // Messages that reach the hook are kept in boxes; tests that expect an undisturbed run
        // check that it stayed empty.
        base::SetExceptionHook([this](const base::Exception& e) { boxes.push_back(e.Message()); });
        connection.SetName("Connection1");
        connection.SetConnectionString(testcore::Backend::Connection(source_));
    }
    // The hook holds a pointer to this fixture and must not outlive it, or a later exception would
    // write into a destroyed object.
    void TearDown() override { base::SetExceptionHook(nullptr); }

    std::vector<std::string> Stored(const std::string& sql) { return Db().Rows("S", sql); }
    // SQL promises no order without ORDER BY, and the way to ask for the order of insertion is
    // left to the backend. Tests rely on it when they take Scores()[0] for 张三.
    std::vector<std::string> Scores() {
        return Stored("SELECT * FROM 成绩单 ORDER BY " + Db().AddedOrder());
    }
    // Walks the data set itself, so it sees what a filter or a master link lets through. It also
    // moves the cursor and leaves it at the end: a test that goes on with a certain record has to
    // move there first.
    static std::vector<std::string> Names(db::TDataSet& ds, const char* field = "姓名") {
        std::vector<std::string> out;
        ds.First();
        while (!ds.Eof()) {
            out.push_back(ds.FieldByName(field)->AsString());
            ds.Next();
        }
        return out;
    }
    void OpenTable(db::TADOTable& table, const char* name) {
        table.SetName("ADOTable1");
        table.SetConnection(&connection);
        table.SetTableName(name);
        table.Open();
    }

    std::string source_;
    std::vector<std::string> boxes;
    db::TADOConnection connection;
};

TEST_P(DataSetOnBoth, ATableOpensWithItsFieldsAndRecordsInOrder) {
    db::TADOTable table;
    OpenTable(table, "成绩单");
    // A fatal check, because the loop below indexes four fields.
    ASSERT_EQ(table.FieldCount(), 4);
    const char* names[] = {"姓名", "语文", "英语", "数学"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.Fields()[i]->FieldName(), names[i]);
    }
    EXPECT_EQ(table.FieldByName("姓名")->DataType(), db::TFieldType::ftWideString);
    // The length comes from the declaration TEXT(10).
    EXPECT_EQ(table.FieldByName("姓名")->Size(), 10);
    EXPECT_EQ(table.FieldByName("语文")->DataType(), db::TFieldType::ftSmallint);
    EXPECT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"张三", "李四", "王五", "赵六"}));
    table.First();
    table.Next();
    // The second record is 李四, whose 英语 was inserted as NULL; it has to stay a null and not turn
    // into 0.
    EXPECT_TRUE(table.FieldByName("英语")->IsNull());
    // Locate also moves the cursor, so the score read next is the 60 of 王五.
    EXPECT_TRUE(table.Locate("姓名", {base::Variant("王五")}));
    EXPECT_EQ(table.FieldByName("语文")->AsInteger(), 60);
}

TEST_P(DataSetOnBoth, AnEditPostedByAMoveReachesTheStoreAndKeepsTheOrder) {
    db::TADOTable table;
    OpenTable(table, "成绩单");
    table.Edit();
    table.FieldByName("语文")->SetAsString("85");
    // Until the post, the edit lives in the data set only and the store still has 80.
    EXPECT_EQ(Scores()[0], "张三|80|90|70");
    // Moving away posts the pending edit first. After that the cursor is on 李四, which is the
    // record edited next.
    table.Next();
    EXPECT_EQ(table.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Scores()[0], "张三|85|90|70");
    // The edited record keeps its place, also when the table is opened again.
    table.Edit();
    // This replaces a null, so the post has to cope with a row whose old value was NULL.
    table.FieldByName("英语")->SetAsInteger(66);
    table.Post();
    // Opening again reads the records afresh, so the order checked below no longer comes from the
    // data set's memory.
    table.Close();
    table.Open();
    EXPECT_EQ(Names(table), (std::vector<std::string>{"张三", "李四", "王五", "赵六"}));
    EXPECT_EQ(Scores(), (std::vector<std::string>{"张三|85|90|70", "李四|61|66|55", "王五|60|70|80",
                                                  "赵六|95|85|75"}));
    // Cancel drops a change.
    table.First();
    table.Edit();
    table.FieldByName("数学")->SetAsInteger(1);
    // Both sides are checked afterwards: the field shows 70 again and the store never saw the 1.
    table.Cancel();
    EXPECT_EQ(table.FieldByName("数学")->AsInteger(), 70);
    EXPECT_EQ(Scores()[0], "张三|85|90|70");
}

TEST_P(DataSetOnBoth, InsertedAndAppendedRecordsAreReadBackAndADeleteRemovesOne) {
    db::TADOTable table;
    OpenTable(table, "成绩单");
    table.Next();
    // With the cursor on 李四, the new record goes in before him, while Append below adds at the
    // end.
    table.Insert();
    table.FieldByName("姓名")->SetAsString("钱七");
    // Only the name was set; the read-back shows 钱七|NULL, so a field left alone is stored as null.
    table.Post();
    table.Append();
    table.FieldByName("姓名")->SetAsString("孙八");
    table.FieldByName("数学")->SetAsInteger(99);
    table.Post();
    EXPECT_EQ(Stored("SELECT 姓名, 数学 FROM 成绩单 WHERE 姓名 IN ('钱七', '孙八') ORDER BY 姓名"),
              (std::vector<std::string>{"孙八|99", "钱七|NULL"}));
    // The new records are edited again as they were read back.
    table.Last();
    EXPECT_EQ(table.FieldByName("姓名")->AsString(), "孙八");
    // The post that follows has to find the very row that was inserted a moment ago, without the
    // table having been opened again.
    table.Edit();
    table.FieldByName("语文")->SetAsInteger(77);
    table.Post();
    EXPECT_EQ(Stored("SELECT 语文 FROM 成绩单 WHERE 姓名 = '孙八'"),
              std::vector<std::string>{"77"});

    ASSERT_TRUE(table.Locate("姓名", {base::Variant("李四")}));
    // The cursor then stands on the record that followed, 王五. Four records plus two new ones less
    // this one leave 5.
    table.Delete();
    EXPECT_EQ(table.FieldByName("姓名")->AsString(), "王五");
    EXPECT_EQ(Stored("SELECT count(*) FROM 成绩单"), std::vector<std::string>{"5"});
    EXPECT_TRUE(Stored("SELECT 姓名 FROM 成绩单 WHERE 姓名 = '李四'").empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_P(DataSetOnBoth, ARecordAnotherUserChangedIsRefusedAtPost) {
    db::TADOTable table;
    OpenTable(table, "成绩单");
    // Changes the row behind the data set's back, after it was read.
    Db().Exec("S", "UPDATE 成绩单 SET 语文 = 1 WHERE 姓名 = '张三'");
    table.Edit();
    // The other user changed 语文 and this edit touches 数学, so the post is refused even though the
    // two changes are in different columns.
    table.FieldByName("数学")->SetAsInteger(2);
    try {
        table.Post();
        ADD_FAILURE() << "a row changed by another user was written";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "The record in '成绩单' has been changed or deleted by another user since it was "
                  "read");
    }
    // The other user's 1 stands and 数学 is still 70: nothing of the refused edit was written.
    EXPECT_EQ(Scores()[0], "张三|1|90|70");
}

TEST_P(DataSetOnBoth, AQueryTakesItsParametersAndItsRecordsCanBeEdited) {
    db::TADOQuery query;
    query.SetName("ADOQuery1");
    query.SetConnection(&connection);
    query.SQL().Add("select * from 成绩单 where 语文 > :最低 order by 语文 desc");
    // The parameter list follows from the SQL text and is filled before the query is opened.
    ASSERT_EQ(query.Parameters().Count(), 1);
    query.Parameters()[0].DataType = db::TFieldType::ftSmallint;
    // Above 60 are 95, 80 and 61, in falling order; 王五 with exactly 60 is left out.
    query.Parameters()[0].Value = base::Variant(std::int16_t{60});
    query.Open();
    EXPECT_EQ(Names(query), (std::vector<std::string>{"赵六", "张三", "李四"}));
    query.Close();
    // The new value takes effect because the query is closed and opened again. Now 张三 with exactly
    // 80 drops out and only 95 remains.
    query.Parameters()[0].Value = base::Variant(std::int16_t{80});
    query.Open();
    EXPECT_EQ(Names(query), std::vector<std::string>{"赵六"});
    query.Edit();
    query.FieldByName("英语")->SetAsInteger(100);
    query.Post();
    EXPECT_EQ(Stored("SELECT 英语 FROM 成绩单 WHERE 姓名 = '赵六'"),
              std::vector<std::string>{"100"});
    // A value that looks like SQL is a value.
    query.Close();
    query.SQL().Clear();
    // The new text brings a new parameter, :名, so position 0 needs its type and value set again.
    query.SQL().Add("select * from 成绩单 where 姓名 = :名");
    query.Parameters()[0].DataType = db::TFieldType::ftWideString;
    // Pasted into the text, this would make the condition true for each record. Bound as a value
    // it is just a name that nobody has.
    query.Parameters()[0].Value = base::Variant("x' or '1'='1");
    query.Open();
    EXPECT_TRUE(query.IsEmpty());
}

TEST_P(DataSetOnBoth, TheDetailTableFollowsTheMastersCode) {
    db::TADOTable master;
    OpenTable(master, "主管名单");
    db::TDataSource masterSource;
    masterSource.SetDataSet(&master);
    db::TADOTable detail;
    dbtest::LinkDetailTable(detail, connection, masterSource);
    detail.Open();
    // The first master record has the code C01, which e1 and e3 share.
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e1", "e3"}));
    master.Next();
    EXPECT_EQ(Names(detail), std::vector<std::string>{"e2"});
    // The last master is D03, for which there are no employees.
    master.Last();
    EXPECT_TRUE(detail.IsEmpty());
    master.First();
    detail.Insert();
    // The link fills in the new record's code from the current master; without it the record would
    // not belong to the group it was inserted into.
    EXPECT_EQ(detail.FieldByName("部门代号")->AsString(), "C01");
    detail.FieldByName("姓名")->SetAsString("e5");
    detail.Post();
    EXPECT_EQ(Stored("SELECT 部门代号 FROM 员工名单 WHERE 姓名 = 'e5'"),
              std::vector<std::string>{"C01"});
    detail.Close();
    detail.Open();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e1", "e3", "e5"}));
}

TEST_P(DataSetOnBoth, TheDetailQueryRunsAgainOnEveryMasterMove) {
    db::TADOTable master;
    OpenTable(master, "主管名单");
    db::TDataSource masterSource;
    masterSource.SetDataSet(&master);
    db::TADOQuery detail;
    // A failed ASSERT inside the helper only leaves the helper, so this check is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(dbtest::LinkDetailQuery(detail, connection, masterSource));
    detail.Open();
    EXPECT_EQ(Names(detail), (std::vector<std::string>{"e1", "e3"}));
    master.Next();
    EXPECT_EQ(Names(detail), std::vector<std::string>{"e2"});
    // From the second record two steps lead to the fourth, D03, which has no employees yet.
    master.MoveBy(2);
    EXPECT_TRUE(detail.IsEmpty());
    // Another user's new record shows at the next move.
    Db().Exec("S", "INSERT INTO 员工名单 VALUES ('e6', 'D03')");
    // Going to the third record and back makes the query run again for D03, and this time it finds
    // e6.
    master.Prior();
    master.Next();
    EXPECT_EQ(Names(detail), std::vector<std::string>{"e6"});
}

TEST_P(DataSetOnBoth, AFilterShowsOnlyTheRecordsThatPass) {
    db::TADOTable table;
    OpenTable(table, "成绩单");
    // The handler is asked about the record that ds currently stands on and answers through
    // accept. 王五 with 60 is turned away, 李四 with 61 passes.
    table.OnFilterRecord = [](db::TDataSet& ds, bool& accept) {
        accept = ds.FieldByName("语文")->AsInteger() > 60;
    };
    table.SetFiltered(true);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"张三", "李四", "赵六"}));
    table.Last();
    table.Edit();
    // With 10 the record no longer passes the filter it was reached through, yet the post must
    // still write it.
    table.FieldByName("语文")->SetAsInteger(10);
    table.Post();
    EXPECT_EQ(Stored("SELECT 语文 FROM 成绩单 WHERE 姓名 = '赵六'"),
              std::vector<std::string>{"10"});
    // Without the filter all four records show again, in their first order, the changed one
    // included.
    table.SetFiltered(false);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"张三", "李四", "王五", "赵六"}));
}

TEST_P(DataSetOnBoth, TheSampleSalesShowsEveryKindAlikeAndEachEditIsStored) {
    Db().Sample("SALES");
    db::TADOTable table;
    table.SetName("ADOTable1");
    // This table gets a connection string of its own instead of the fixture's connection, which
    // points at the store "S".
    table.SetConnectionString(testcore::Backend::Connection("SALES.mdb"));
    table.SetTableName("SALES");
    table.Open();
    const std::vector<std::pair<const char*, db::TFieldType>> kinds = {
        {"编号", db::TFieldType::ftInteger},  {"产品", db::TFieldType::ftWideString},
        {"数量", db::TFieldType::ftSmallint}, {"单价", db::TFieldType::ftCurrency},
        {"日期", db::TFieldType::ftDateTime}, {"已付款", db::TFieldType::ftBoolean},
    };
    ASSERT_EQ(table.FieldCount(), static_cast<int>(kinds.size()));
    for (const auto& [name, kind] : kinds) {
        EXPECT_EQ(table.FieldByName(name)->DataType(), kind) << name;
    }
    std::vector<std::string> shown;
    for (table.First(); !table.Eof(); table.Next()) {
        std::string line;
        for (const auto& field : table.Fields()) {
            line += (line.empty() ? "" : "|") + field->DisplayText();
        }
        shown.push_back(line);
    }
    // The text has to be the same over both stores: amounts without padding zeros, as in 1280.5,
    // times with seconds, and booleans as True and False.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "1|笔记本电脑|2|5999|2024-01-08 09:30:00|True",
                         "2|激光打印机|1|1280.5|2024-01-15 14:05:00|True",
                         "3|显示器|4|1099.99|2024-02-02 10:00:00|False",
                         "4|键盘|10|89.9|2024-02-20 16:45:00|True",
                         "5|鼠标|15|45.5|2024-03-01 11:20:00|False",
                         "6|U盘|30|39.9|2024-03-18 08:15:00|True",
                         "7|移动硬盘|3|459|2024-04-09 13:40:00|False",
                         "8|投影仪|1|3688.88|2024-04-26 17:00:00|True",
                     }));

    // 键盘 holds an amount with a fraction: each kind typed into it and posted, one at a time.
    struct Edit {
        const char* field;
        const char* typed;
        // The text of the value as the store gives it back: False is stored as 0, and an emptied
        // price becomes NULL rather than 0.
        const char* stored;
    } edits[] = {
        {"产品", "机械键盘", "机械键盘"}, {"数量", "12", "12"},
        {"单价", "99.95", "99.95"},       {"日期", "2024-02-21 08:00:00", "2024-02-21 08:00:00"},
        {"已付款", "False", "0"},         {"单价", "", "NULL"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.field) + " " + e.typed);
        // The record is looked up by its key before each edit. The edits add up on this one
        // record, and 单价 is changed twice, first to 99.95 and then to null.
        ASSERT_TRUE(table.Locate("编号", {base::Variant(std::int32_t{4})}));
        table.Edit();
        table.FieldByName(e.field)->SetAsString(e.typed);
        table.Post();
        EXPECT_EQ(
            Db().Rows("SALES", "SELECT " + std::string(e.field) + " FROM SALES WHERE 编号 = 4"),
            std::vector<std::string>{e.stored});
    }
    EXPECT_TRUE(boxes.empty());
}

// TEST_P bodies run only once their suite is instantiated, so a new suite in this style needs such
// a line too.
DBSUITE_ON_BOTH_STORES(DataSetOnBoth);

}  // namespace
