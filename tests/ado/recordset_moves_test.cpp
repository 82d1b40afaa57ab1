// The cursor's positions and moves: every row of the move table in ado/recordset.h, as cases,
// over each store.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ado/errors.h"
#include "ado/recordset.h"
#include "ado_fixture.h"
#include "base/exceptions.h"

namespace ado::test {
namespace {

// The kinds of step that Run can carry out. A new one needs a case in its switch.
enum class Op { First, Last, Next, Previous, Move };

// One step as plain data, so that a whole sequence of moves can be written in a table row.
struct Step {
    Op op;
    std::int64_t count = 0;  // for Move
};

// One row of the tables below: the setup steps bring the cursor to its start, the step is the move
// being tested, and the last three fields give where it must stand afterwards. They are filled by
// position, so the order of the fields matters.
struct MoveCase {
    const char* name;
    CursorType cursor;
    std::vector<Step> setup;   // each must succeed
    std::optional<Step> step;  // the move under test (none: check the state after open)
    const char* error;         // the move's error, or null
    bool bof;                  // the state afterwards (unchanged when the move failed)
    bool eof;
    std::optional<int> current;  // field 0 of the current row; none: no current row
};

// Turns a step into the matching call. An error raised by the move passes through, and Check
// decides whether it was expected.
void Run(Recordset& rs, const Step& s) {
    switch (s.op) {
        case Op::First:
            return rs.MoveFirst();
        case Op::Last:
            return rs.MoveLast();
        case Op::Next:
            return rs.MoveNext();
        case Op::Previous:
            return rs.MovePrevious();
        case Op::Move:
            return rs.Move(s.count);
    }
}

constexpr auto kKeyset = CursorType::Keyset;
constexpr auto kForward = CursorType::ForwardOnly;
// The extreme counts of a 32-bit caller, held in 64 bits like the count of a step. Moves this far
// must stop just past the end or just before the start, not wrap round.
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
// The tables copy these steps while they are being built. Objects in one source file are
// initialised in the order they are written, so these must stay above the tables.
const Step kFirst{Op::First}, kLast{Op::Last}, kNext{Op::Next}, kPrevious{Op::Previous};
Step MoveBy(std::int64_t n) {
    return {Op::Move, n};
}

// Five rows, field 0 holding 10, 20, 30, 40, 50.
const std::vector<MoveCase> kFiveRows = {
    {"OpenStandsOnFirst", kKeyset, {}, std::nullopt, nullptr, false, false, 10},
    {"MoveLast", kKeyset, {}, kLast, nullptr, false, false, 50},
    {"MoveFirstAfterLast", kKeyset, {kLast}, kFirst, nullptr, false, false, 10},
    {"MoveNextOneOn", kKeyset, {}, kNext, nullptr, false, false, 20},
    {"MoveNextFromLastToEof", kKeyset, {kLast}, kNext, nullptr, false, true, std::nullopt},
    {"MoveNextAtEofFails",
     kKeyset,
     {kLast, kNext},
     kNext,
     msg::kAfterLast,
     false,
     true,
     std::nullopt},
    {"MovePreviousFromFirstToBof", kKeyset, {}, kPrevious, nullptr, true, false, std::nullopt},
    {"MovePreviousAtBofFails",
     kKeyset,
     {kPrevious},
     kPrevious,
     msg::kBeforeFirst,
     true,
     false,
     std::nullopt},
    {"MovePreviousFromEofToLast", kKeyset, {kLast, kNext}, kPrevious, nullptr, false, false, 50},
    {"MoveNextFromBofToFirst", kKeyset, {kPrevious}, kNext, nullptr, false, false, 10},
    {"MoveFirstFromEof", kKeyset, {kLast, kNext}, kFirst, nullptr, false, false, 10},
    {"MoveLastFromBof", kKeyset, {kPrevious}, kLast, nullptr, false, false, 50},
    {"MoveZeroKeepsRow", kKeyset, {MoveBy(2)}, MoveBy(0), nullptr, false, false, 30},
    {"MoveForward", kKeyset, {}, MoveBy(2), nullptr, false, false, 30},
    {"MoveToLastExactly", kKeyset, {}, MoveBy(4), nullptr, false, false, 50},
    {"MoveBack", kKeyset, {MoveBy(3)}, MoveBy(-2), nullptr, false, false, 20},
    {"MoveBackToFirstExactly", kKeyset, {kLast}, MoveBy(-4), nullptr, false, false, 10},
    {"MovePastEndStopsAtEof", kKeyset, {}, MoveBy(5), nullptr, false, true, std::nullopt},
    {"MoveFarPastEndStopsAtEof", kKeyset, {}, MoveBy(kMax), nullptr, false, true, std::nullopt},
    {"MovePastStartStopsAtBof",
     kKeyset,
     {MoveBy(2)},
     MoveBy(-3),
     nullptr,
     true,
     false,
     std::nullopt},
    {"MoveFarPastStartStopsAtBof",
     kKeyset,
     {kLast},
     MoveBy(kMin),
     nullptr,
     true,
     false,
     std::nullopt},
    {"MoveOnFromEofFails",
     kKeyset,
     {kLast, kNext},
     MoveBy(1),
     msg::kAfterLast,
     false,
     true,
     std::nullopt},
    {"MoveBackFromEof", kKeyset, {kLast, kNext}, MoveBy(-2), nullptr, false, false, 40},
    {"MoveBackFromBofFails",
     kKeyset,
     {kPrevious},
     MoveBy(-1),
     msg::kBeforeFirst,
     true,
     false,
     std::nullopt},
    {"MoveOnFromBof", kKeyset, {kPrevious}, MoveBy(2), nullptr, false, false, 20},
    {"MoveZeroAtEofFails",
     kKeyset,
     {kLast, kNext},
     MoveBy(0),
     msg::kNoCurrentRecord,
     false,
     true,
     std::nullopt},
    {"MoveZeroAtBofFails",
     kKeyset,
     {kPrevious},
     MoveBy(0),
     msg::kNoCurrentRecord,
     true,
     false,
     std::nullopt},
    {"ForwardOnlyMovePreviousFails",
     kForward,
     {kNext},
     kPrevious,
     msg::kForwardOnly,
     false,
     false,
     20},
    {"ForwardOnlyMoveBackFails",
     kForward,
     {kNext},
     MoveBy(-1),
     msg::kForwardOnly,
     false,
     false,
     20},
    {"ForwardOnlyMoveOn", kForward, {}, MoveBy(3), nullptr, false, false, 40},
    {"ForwardOnlyMoveFirstAfterEof", kForward, {kLast, kNext}, kFirst, nullptr, false, false, 10},
};

// No rows at all: both flags always set, and every step but the two jumps fails.
const std::vector<MoveCase> kNoRows = {
    {"EmptyOpen", kKeyset, {}, std::nullopt, nullptr, true, true, std::nullopt},
    {"EmptyMoveFirst", kKeyset, {}, kFirst, nullptr, true, true, std::nullopt},
    {"EmptyMoveLast", kKeyset, {}, kLast, nullptr, true, true, std::nullopt},
    {"EmptyMoveNext", kKeyset, {}, kNext, msg::kAfterLast, true, true, std::nullopt},
    {"EmptyMovePrevious", kKeyset, {}, kPrevious, msg::kBeforeFirst, true, true, std::nullopt},
    {"EmptyMoveZero", kKeyset, {}, MoveBy(0), msg::kNoCurrentRecord, true, true, std::nullopt},
    {"EmptyMoveOn", kKeyset, {}, MoveBy(1), msg::kAfterLast, true, true, std::nullopt},
    {"EmptyMoveBack", kKeyset, {}, MoveBy(-1), msg::kBeforeFirst, true, true, std::nullopt},
};

// Five rows in movetest and none in empty, over each store (tests/testcore/on_both.h).
class MoveDb : public AdoOnBoth {
protected:
    // The values are ten times the row number, so a value read tells the position: 30 is the third
    // row, at position 2. The table called empty has a column but no rows.
    void SetUp() override {
        Db().Make("MOVE",
                  "CREATE TABLE movetest (n INTEGER, name TEXT(10));\n"
                  "INSERT INTO movetest VALUES (10,'a'),(20,'b'),(30,'c'),(40,'d'),(50,'e');\n"
                  "CREATE TABLE empty (n INTEGER);");
    }
};

// Plays one case on a freshly opened recordset. Positions can be worked out by hand: five rows are
// 0 to 4, before the first is -1 and after the last is 5. Two back from the end is 5 - 2 = 3, the
// value 40, and two on from the start is -1 + 2 = 1, the value 20.
void Check(const MoveCase& c, Recordset& rs) {
    // Errors are not caught here, so a setup step that fails ends the test instead of letting the
    // case run from a wrong position.
    for (const Step& s : c.setup) {
        Run(rs, s);
    }
    if (c.step) {
        if (c.error) {
            try {
                Run(rs, *c.step);
                // This failure does not leave the function, so the state checks below still run
                // and show where the unexpected move ended.
                ADD_FAILURE() << "the move succeeded; expected: " << c.error;
            } catch (const base::EOleError& e) {
                EXPECT_EQ(e.Message(), c.error);
            }
        } else {
            Run(rs, *c.step);
        }
    }
    // Checked after failed moves too: a refused move must leave both flags and the current row as
    // they were.
    EXPECT_EQ(rs.Bof(), c.bof);
    EXPECT_EQ(rs.Eof(), c.eof);
    if (c.current) {
        EXPECT_EQ(rs.Value(0).AsInteger(), *c.current);
    } else {
        try {
            // Without a current row the read itself has to raise an error. A returned null would
            // hide the difference from a stored null.
            rs.Value(0);
            ADD_FAILURE() << "a value was read with no current row";
        } catch (const base::EOleError& e) {
            EXPECT_EQ(e.Message(), msg::kNoCurrentRecord);
        }
    }
}

// Each case on a recordset of its own, opened on one connection.
TEST_P(MoveDb, EveryMoveOverFiveRows) {
    auto connection = Connect("MOVE.mdb");
    for (const MoveCase& c : kFiveRows) {
        // Adds the case's name to the failures reported in this round, since the checks in the
        // shared function would not tell which case they belong to.
        SCOPED_TRACE(c.name);
        // A new recordset for each case keeps the position left by one case out of the next.
        Recordset rs;
        ASSERT_TRUE(rs.Open(connection, "movetest", provider::SourceKind::Table, {}, c.cursor));
        Check(c, rs);
    }
}

TEST_P(MoveDb, EveryMoveOverNoRows) {
    auto connection = Connect("MOVE.mdb");
    for (const MoveCase& c : kNoRows) {
        SCOPED_TRACE(c.name);
        Recordset rs;
        ASSERT_TRUE(rs.Open(connection, "empty", provider::SourceKind::Table, {}, c.cursor));
        // The count must be exact before any move is made, and zero is a valid answer, not an
        // error.
        EXPECT_EQ(rs.RecordCount(), 0);
        Check(c, rs);
    }
}

using RecordsetStateTest = MoveDb;

// Touches no store.
TEST(ClosedRecordsetTest, RefusesEveryCursorCall) {
    // Never opened, so each call in the list must raise the same error. Requery and SetSort belong
    // to it as well, since they need a source or columns to work on.
    Recordset rs;
    EXPECT_FALSE(rs.Active());
    const std::vector<std::function<void()>> calls = {
        [&] { rs.MoveFirst(); },     [&] { rs.MoveNext(); },          [&] { rs.Move(1); },
        [&] { (void)rs.Eof(); },     [&] { (void)rs.RecordCount(); }, [&] { rs.Value(0); },
        [&] { (void)rs.Columns(); }, [&] { rs.SetSort({0}); },        [&] { rs.Requery(); },
    };
    // A call that wrongly succeeds is recorded without stopping, so one run shows all the calls
    // that fail the rule.
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "a closed recordset accepted a call";
        } catch (const base::EOleError& e) {
            EXPECT_EQ(e.Message(), msg::kRecordsetClosed);
        }
    }
    // Looking up a column is the exception: with no columns it answers -1, meaning not found, and
    // raises nothing.
    EXPECT_EQ(rs.ColumnIndex("n"), -1);
}

TEST_P(RecordsetStateTest, ActionStatementLeavesItClosed) {
    Recordset rs;
    // False means that the statement ran but returned no rows, which is different from a failure,
    // reported by an exception. The store confirms it: of five rows, the one with n = 10 is gone.
    EXPECT_FALSE(rs.Open(Connect("MOVE.mdb"), "DELETE FROM movetest WHERE n = 10",
                         provider::SourceKind::Statement));
    EXPECT_FALSE(rs.Active());
    EXPECT_EQ(Db().Rows("MOVE", "SELECT count(*) FROM movetest"), std::vector<std::string>{"4"});
}

TEST_P(RecordsetStateTest, FailedOpenStaysClosedAndReopenReplacesRows) {
    Recordset rs;
    auto connection = Connect("MOVE.mdb");
    ASSERT_TRUE(rs.Open(connection, "movetest", provider::SourceKind::Table));
    // The recordset is open on movetest at this point. The failed Open does not bring those rows
    // back but leaves it closed, and it can be opened again afterwards.
    EXPECT_THROW(rs.Open(connection, "no_such_table", provider::SourceKind::Table),
                 base::EProviderError);
    EXPECT_FALSE(rs.Active());
    ASSERT_TRUE(rs.Open(connection, "empty", provider::SourceKind::Table));
    EXPECT_EQ(rs.RecordCount(), 0);
    // One column instead of the two of movetest shows that the columns were replaced along with
    // the rows.
    EXPECT_EQ(rs.Columns().size(), 1u);
}

// Touches no store.
TEST(ClosedRecordsetTest, OpenOnAClosedConnectionFails) {
    Recordset rs;
    // Created but never opened. Open must raise an error for it and not return false, which stands
    // for a statement without rows.
    auto connection = std::make_shared<Connection>();
    try {
        rs.Open(connection, "movetest", provider::SourceKind::Table);
        ADD_FAILURE() << "opened on a closed connection";
    } catch (const base::EOleError& e) {
        EXPECT_EQ(e.Message(), msg::kConnectionClosed);
    }
    EXPECT_FALSE(rs.Active());
}

TEST_P(RecordsetStateTest, RowsOutliveTheConnectionsClose) {
    auto connection = Connect("MOVE.mdb");
    Recordset rs;
    ASSERT_TRUE(rs.Open(connection, "movetest", provider::SourceKind::Table));
    // Closing comes before the last row is visited, so that row must be available without the
    // connection. Writing does need it, hence CanModify is false afterwards.
    connection->Close();
    rs.MoveLast();
    EXPECT_EQ(rs.Value(0).AsInteger(), 50);
    EXPECT_FALSE(rs.CanModify());
}

TEST_P(RecordsetStateTest, RequeryReadsTheStoreAgainAndStandsOnFirst) {
    Recordset rs;
    // The connection is a temporary that the test does not keep, so the recordset has to hold it
    // for Requery to work later.
    ASSERT_TRUE(rs.Open(Connect("MOVE.mdb"), "movetest", provider::SourceKind::Table));
    rs.MoveLast();
    // The row goes into the store behind the recordset's back, and just reading the source again
    // can bring it in.
    Db().Exec("MOVE", "INSERT INTO movetest VALUES (60, 'f')");
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 6);
    // The cursor stood on the last row before, so position 0 shows that Requery moves it and does
    // not keep the old place.
    EXPECT_EQ(rs.Position(), 0);
    EXPECT_EQ(rs.ValueAt(5, 0).AsInteger(), 60);
}

TEST_P(RecordsetStateTest, SetPositionChecksItsRange) {
    Recordset rs;
    ASSERT_TRUE(rs.Open(Connect("MOVE.mdb"), "movetest", provider::SourceKind::Table));
    // With five rows the valid positions run from -1, before the first, to 5, after the last. One
    // step beyond either end is an error, not clamped as Move does.
    rs.SetPosition(5);
    EXPECT_TRUE(rs.Eof());
    rs.SetPosition(-1);
    EXPECT_TRUE(rs.Bof());
    EXPECT_THROW(rs.SetPosition(6), base::EOleError);
    EXPECT_THROW(rs.SetPosition(-2), base::EOleError);
    // ValueAt needs a real row and column, so it is stricter than SetPosition: row 5 is a valid
    // position but holds no values. Column 2 is past the two columns of movetest.
    EXPECT_THROW(rs.ValueAt(5, 0), base::EOleError);
    EXPECT_THROW(rs.ValueAt(0, 2), base::EOleError);
}

DBSUITE_ON_BOTH_STORES(MoveDb);
// The suite is an alias of MoveDb, but GoogleTest registers parameterised suites by the name
// written in TEST_P, so it needs an instantiation of its own.
DBSUITE_ON_BOTH_STORES(RecordsetStateTest);

}  // namespace
}  // namespace ado::test
