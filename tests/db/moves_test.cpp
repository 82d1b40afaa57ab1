// The end flags and the current record after every kind of move, with and without a window of
// several records (a grid) attached, over each store (tests/testcore/on_both.h).
#include <climits>
#include <functional>
#include <memory>

#include "db/ado_components.h"
#include "fixture.h"
#include "tests/testcore/on_both.h"

namespace {

using namespace dbtest;

// A link that shows `rows` records, as a grid of that height does.
class RowsLink : public db::TDataLink {
public:
    // The size is set before the link is attached to any data source, so the table already opens
    // against a window of this many records.
    explicit RowsLink(int rows) { SetBufferCount(rows); }
    // Running totals from the link's creation; a test compares them with values taken just before
    // its move.
    int changes = 0, scrolls = 0;

protected:
    void DataSetChanged() override { ++changes; }
    void DataSetScrolled(int) override { ++scrolls; }
};

// Members are destroyed in reverse order, so the link goes first, then the table, and the source
// they share last.
class Moves : public testcore::OnBothStores {
protected:
    // Makes SALES of `names` and runs `moves` on it opened afresh with a window of each size.
    void OverEachWindow(const std::vector<std::string>& names,
                        const std::function<void(int rows)>& moves) {
        // Names go between quotes unescaped, so they must hold no apostrophe. An empty list leaves
        // a table without records.
        std::string sql = "CREATE TABLE SALES (名称 TEXT(10));";
        for (const auto& n : names)
            sql += "INSERT INTO SALES VALUES ('" + n + "');";
        Db().Make("SALES", sql);
        // One database serves all three passes, so `moves` must leave its records as they were. 20
        // is more than the longest table here (8 records), so that window can hold all of them.
        for (int rows : {1, 3, 20}) {
            SCOPED_TRACE("a window of " + std::to_string(rows));
            // The old link goes while its table still exists; the assignment below then destroys
            // that table.
            link.reset();
            table = std::make_unique<db::TADOTable>();
            table->SetName("ADOTable1");
            table->SetConnectionString(testcore::Backend::Connection("SALES.mdb"));
            table->SetTableName("SALES");
            source.SetDataSet(table.get());
            link = std::make_unique<RowsLink>(rows);
            link->SetDataSource(&source);
            table->Open();
            moves(rows);
        }
    }
    std::string Current() const { return table->FieldByName("名称")->AsString(); }

    db::TDataSource source;
    std::unique_ptr<db::TADOTable> table;
    std::unique_ptr<RowsLink> link;
};

// One MoveBy and what must hold after it. Steps run in sequence, each from where the one before it
// stopped.
struct Step {
    int by;
    const char* current;
    bool bof, eof;
};

TEST_P(Moves, StepsOneAtATimeAsTheEndAwareButtonsSeeThem) {
    OverEachWindow({"A", "B", "C"}, [&](int) {
        EXPECT_TRUE(table->Bof());
        EXPECT_FALSE(table->Eof());
        // Reaching an end record raises no flag; only a step that can't be made in full does. The
        // second 1 lands on C with Eof false, the third finds nothing beyond and sets it, and -1
        // back to B clears it. Bof mirrors this at A.
        const Step steps[] = {{-1, "A", true, false},  {1, "B", false, false},
                              {1, "C", false, false},  {1, "C", false, true},
                              {1, "C", false, true},   {-1, "B", false, false},
                              {-1, "A", false, false}, {-1, "A", true, false}};
        for (const Step& s : steps) {
            table->MoveBy(s.by);
            EXPECT_EQ(Current(), s.current) << "after " << s.by;
            EXPECT_EQ(table->Bof(), s.bof) << "after " << s.by << " to " << s.current;
            EXPECT_EQ(table->Eof(), s.eof) << "after " << s.by << " to " << s.current;
        }
    });
}

TEST_P(Moves, JumpsByCountsAndStopsAtTheEnds) {
    OverEachWindow({"A", "B", "C", "D", "E"}, [&](int) {
        // A jump past the end stops at the last record and sets the flag: 10 from C has only two
        // records to go, so it ends on E with Eof. 3 then 1 from A lands exactly on E, without it.
        // INT_MIN has no positive counterpart in an int, so a move that simply negated its count
        // would overflow.
        const Step steps[] = {
            {-2, "A", true, false},      {2, "C", false, false},     {0, "C", false, false},
            {10, "E", false, true},      {1, "E", false, true},      {-1, "D", false, false},
            {-10, "A", true, false},     {3, "D", false, false},     {1, "E", false, false},
            {INT_MIN, "A", true, false}, {INT_MAX, "E", false, true}};
        for (const Step& s : steps) {
            table->MoveBy(s.by);
            EXPECT_EQ(Current(), s.current) << "after " << s.by;
            EXPECT_EQ(table->Bof(), s.bof) << "after " << s.by;
            EXPECT_EQ(table->Eof(), s.eof) << "after " << s.by;
        }
    });
}

TEST_P(Moves, FirstAndLastSetTheirFlag) {
    OverEachWindow({"A", "B", "C", "D", "E", "F", "G"}, [&](int) {
        // Unlike a MoveBy that lands exactly on G, Last sets Eof at once.
        table->Last();
        EXPECT_EQ(Current(), "G");
        EXPECT_FALSE(table->Bof());
        EXPECT_TRUE(table->Eof());
        table->MoveBy(-3);
        EXPECT_EQ(Current(), "D");
        table->First();
        EXPECT_EQ(Current(), "A");
        EXPECT_TRUE(table->Bof());
        EXPECT_FALSE(table->Eof());
    });
}

TEST_P(Moves, AnEmptyTableHasBothFlagsAndNothingMoves) {
    OverEachWindow({}, [&](int) {
        EXPECT_TRUE(table->Bof());
        EXPECT_TRUE(table->Eof());
        EXPECT_TRUE(table->IsEmpty());
        EXPECT_EQ(table->MoveBy(5), 0);
        EXPECT_EQ(table->MoveBy(-5), 0);
        EXPECT_TRUE(table->FieldByName("名称")->IsNull());
    });
}

TEST_P(Moves, AZeroMoveTellsTheControlsNothing) {
    OverEachWindow({"A", "B"}, [&](int) {
        // Opening the table may already have notified the link, so the counts are compared with
        // these and not with zero.
        int changes = link->changes, scrolls = link->scrolls;
        table->MoveBy(0);
        EXPECT_EQ(link->changes, changes);
        EXPECT_EQ(link->scrolls, scrolls);
    });
}

TEST_P(Moves, TheWindowHoldsTheRecordsAroundTheCurrentOne) {
    OverEachWindow({"A", "B", "C", "D", "E", "F", "G", "H"}, [&](int rows) {
        // From A to the seventh of eight records, beyond what windows of 1 and 3 can show from the
        // top.
        table->MoveBy(6);
        EXPECT_EQ(Current(), "G");
        // A failed ASSERT leaves only this lambda; the next window size still runs.
        ASSERT_GE(link->RecordCount(), 1);
        const int row = link->ActiveRecord();
        EXPECT_GE(row, 0);
        EXPECT_LT(row, link->RecordCount());
        // ActiveRecord counts from the top of the window and FirstRecord places that top in the
        // data set: were the top at 4, G would be row 2, record 6 from zero.
        EXPECT_EQ(
            table->BufferValue(link->FirstRecord() + row, *table->FieldByName("名称")).AsString(),
            "G");
        EXPECT_LE(link->RecordCount(), rows);
    });
}

DBSUITE_ON_BOTH_STORES(Moves);

// File only: opening a file that is not there makes none.
TEST(ClosedDataSet, EveryOperationNamesTheDataSet) {
    // A fresh current folder, so the relative name SALES.mdb can't find a file left by another
    // test.
    TempFolder folder;
    db::TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(ConnectionString("SALES.mdb"));
    table.SetTableName("SALES");
    EXPECT_THROW(table.Open(), base::EProviderError);
    EXPECT_FALSE(table.Active());
    EXPECT_FALSE(std::filesystem::exists("SALES.mdb"));
    // The unary plus turns each lambda into a plain function pointer; without it their types
    // differ and the list can't be deduced.
    for (auto op : {+[](db::TDataSet& t) { t.Next(); }, +[](db::TDataSet& t) { t.Prior(); },
                    +[](db::TDataSet& t) { t.MoveBy(3); }, +[](db::TDataSet& t) { t.First(); },
                    +[](db::TDataSet& t) { t.Edit(); }}) {
        try {
            op(table);
            ADD_FAILURE() << "no error";
        } catch (const base::EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "ADOTable1: Cannot perform this operation on a closed dataset");
        }
    }
}

}  // namespace
