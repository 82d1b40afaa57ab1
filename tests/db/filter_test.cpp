// Filtering through OnFilterRecord: which records are read, how often the test runs, and what
// an error in the test does. Each test runs over both stores (tests/testcore/on_both.h).
#include <memory>
#include <string>
#include <vector>

#include "base/events.h"
#include "db/ado_components.h"
#include "tests/testcore/on_both.h"

namespace {

// Checks how a data set reads its records through OnFilterRecord, over six rows of which one has a
// null score. A filtering test sets the handler first and then calls SetFiltered(true), which
// looks for the first passing record at once, so the handler already runs inside that call. An
// error thrown by the handler does not come out of the call; it reaches the hook set in SetUp,
// which gathers the messages in boxes.
class Filtering : public testcore::OnBothStores {
protected:
    void SetUp() override {
        Db().Make(
            "S",
            "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);\n"
            "INSERT INTO 成绩单 VALUES ('A', 50), ('B', 61), ('C', 60), ('D', 90), ('E', NULL), "
            "('F', 70);");
        table.SetName("ADOTable1");
        table.SetConnectionString(testcore::Backend::Connection("S.mdb"));
        table.SetTableName("成绩单");
        table.Open();
        base::SetExceptionHook([this](const base::Exception& e) { boxes.push_back(e.Message()); });
    }
    // The hook captures this fixture, so it must be cleared before the fixture is destroyed, or a
    // later error would write into a dead boxes.
    void TearDown() override { base::SetExceptionHook(nullptr); }
    std::string Name() { return table.FieldByName("姓名")->AsString(); }

    db::TADOTable table;
    std::vector<std::string> boxes;
};

TEST_P(Filtering, OnlyRecordsThatPassAreVisited) {
    table.OnFilterRecord = [](db::TDataSet& ds, bool& accept) {
        // C's 60 is not above the limit and E's null reads as 0, so both fail, which leaves B, D
        // and F.
        accept = ds.FieldByName("语文")->AsInteger() > 60;
    };
    table.SetFiltered(true);
    EXPECT_EQ(Name(), "B");
    // Bof refers to the filtered records: A lies before B in the table but does not count.
    EXPECT_TRUE(table.Bof());
    std::vector<std::string> seen{Name()};
    while (true) {
        table.Next();
        // Eof turns true only when Next finds no further record, so it is tested before the name
        // is taken.
        if (table.Eof())
            break;
        seen.push_back(Name());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "D", "F"}));
    table.Last();
    EXPECT_EQ(Name(), "F");
    table.Prior();
    EXPECT_EQ(Name(), "D");
    table.SetFiltered(false);
    // Switching the filter off goes back to the first record rather than staying on D.
    EXPECT_EQ(Name(), "A");
}

TEST_P(Filtering, SwitchingToTheSameStateDoesNothing) {
    table.MoveBy(2);
    table.SetFiltered(false);
    // A real switch would have returned to A; staying on C shows that nothing was read again.
    EXPECT_EQ(Name(), "C");
}

TEST_P(Filtering, AcceptIsPresetOnceARead) {
    // A test that never writes Accept: the preset true passes the first record read.
    std::vector<std::string> asked;
    table.OnFilterRecord = [&](db::TDataSet& ds, bool&) {
        asked.push_back(ds.FieldByName("姓名")->AsString());
    };
    table.SetFiltered(true);
    EXPECT_EQ(Name(), "A");
    EXPECT_FALSE(asked.empty());
}

TEST_P(Filtering, AFailureKeepsItsAnswerForTheNextRecordOfTheSameRead) {
    // Rejects only "A" explicitly and leaves Accept alone otherwise: B is then skipped too,
    // because Accept still holds A's answer within the same read.
    table.OnFilterRecord = [](db::TDataSet& ds, bool& accept) {
        // A sets Accept to false and no later record sets it back, so B to F fail as well and the
        // result is empty.
        if (ds.FieldByName("姓名")->AsString() == "A")
            accept = false;
    };
    table.SetFiltered(true);
    EXPECT_TRUE(table.IsEmpty());
}

TEST_P(Filtering, AnErrorInTheTestEndsTheReadAndShowsTwiceForFirst) {
    table.OnFilterRecord = [](db::TDataSet&, bool&) {
        throw base::EVariantError("Invalid variant type conversion");
    };
    table.SetFiltered(true);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid variant type conversion",
                                               "Invalid variant type conversion"}));
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.Eof());
    boxes.clear();
    table.Next();  // EOF set: nothing is read
    EXPECT_TRUE(boxes.empty());
    table.Last();
    // Last tries a read even though the data set is empty, and again shows the message twice; Next
    // did not, because Eof was set.
    EXPECT_EQ(boxes.size(), 2u);
    table.SetFiltered(false);
    EXPECT_EQ(Name(), "A");
}

TEST_P(Filtering, AnUnknownFieldInTheTestNamesTheDataSet) {
    table.OnFilterRecord = [](db::TDataSet& ds, bool& accept) {
        accept = !ds.FieldValues("请选择").IsNull();
    };
    table.SetFiltered(true);
    // Must stop the test on failure, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "ADOTable1: Field '请选择' not found");
}

TEST_P(Filtering, SeveralNamesReadTogetherAsAnArray) {
    // Names joined by a semicolon give an array with one item for each; a single name gives the
    // plain value, 50 for A. An array cannot be compared with text.
    base::Variant v = table.FieldValues("姓名;语文");
    ASSERT_EQ(v.Type(), base::VarType::Array);
    EXPECT_EQ(v.Items().size(), 2u);
    EXPECT_THROW(base::CompareWithText(v, "1"), base::EVariantError);
    EXPECT_EQ(table.FieldValues("语文").AsInteger(), 50);
}

DBSUITE_ON_BOTH_STORES(Filtering);

}  // namespace
