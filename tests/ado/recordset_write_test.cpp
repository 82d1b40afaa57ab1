// Writing rows back: each write reaches the store at once (read back with SQLite or libpq), and a
// write the store refuses changes neither the recordset nor the store. Each test runs over both
// stores (tests/testcore/on_both.h).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ado/errors.h"
#include "ado/recordset.h"
#include "ado_fixture.h"
#include "base/exceptions.h"

namespace ado::test {
namespace {

// Columns of "scores": 0 name, 1 chinese, 2 english. The row 'keep' is kept from a delete by a
// trigger, written in each store's own language.
class WriteTest : public AdoOnBoth {
protected:
    // The table brings its own ways to refuse a write: the CHECK turns away marks outside 0 to
    // 100, and the trigger turns away one delete.
    void SetUp() override {
        Db().Make(
            "W",
            "CREATE TABLE scores (name TEXT(10), chinese SMALLINT CHECK (chinese BETWEEN 0 "
            "AND 100), english SMALLINT);\n"
            "INSERT INTO scores VALUES ('li', 50, 60), ('wang', 70, 80), ('keep', 90, NULL);");
        if (OnServer()) {
            // Returning old lets other deletes go ahead; a BEFORE row trigger that returned null
            // would skip the row without an error.
            Db().Exec("W",
                      "CREATE FUNCTION keep_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                      " IF old.name = 'keep' THEN RAISE EXCEPTION 'this row is kept'; END IF;"
                      " RETURN old; END $$;"
                      "CREATE TRIGGER keep_row BEFORE DELETE ON scores FOR EACH ROW"
                      " EXECUTE FUNCTION keep_row();");
        } else {
            // ABORT undoes the statement and reports an error, so the delete fails visibly, as it
            // does on the server.
            Db().Exec("W",
                      "CREATE TRIGGER keep_row BEFORE DELETE ON scores WHEN old.name = 'keep'"
                      " BEGIN SELECT RAISE(ABORT, 'this row is kept'); END;");
        }
        connection_ = Connect("W.mdb");
    }

    // The lock type decides whether the recordset may write; tests that do not care about it get a
    // writable one.
    void OpenScores(LockType lock = LockType::Optimistic) {
        ASSERT_TRUE(rs_.Open(connection_, "scores", provider::SourceKind::Table, {},
                             CursorType::Static, lock));
    }

    // The stored rows in the order they were added, as "name chinese english" ("-" for null).
    std::vector<std::string> StoredRows() {
        // Asks the store itself and not rs_, so a change held only in the recordset would show as
        // a difference. The explicit order is needed because SQL promises none without ORDER BY,
        // and an updated row could otherwise turn up elsewhere.
        std::vector<std::string> out =
            Db().Rows("W", "SELECT * FROM scores ORDER BY " + Db().AddedOrder(), "-");
        for (std::string& line : out) {
            // Turns the bars between the columns into blanks, so that these lines can be compared
            // directly with ViewRows().
            std::replace(line.begin(), line.end(), '|', ' ');
        }
        return out;
    }

    // The recordset's view, written the same way.
    std::vector<std::string> ViewRows() {
        std::vector<std::string> out;
        for (std::int64_t pos = 0; pos < rs_.RecordCount(); ++pos) {
            std::string line;
            for (size_t c = 0; c < rs_.Columns().size(); ++c) {
                const base::Variant v = rs_.ValueAt(pos, c);
                // A null is written as "-" before any conversion to text, which keeps it apart
                // from an empty text.
                line += (c ? " " : "") + (v.IsNull() ? std::string("-") : v.AsString());
            }
            out.push_back(line);
        }
        return out;
    }

    // The marks are narrowed to 16 bits to match the SMALLINT columns.
    static std::vector<base::Variant> Row(const char* name, int chinese, int english) {
        return {name, static_cast<std::int16_t>(chinese), static_cast<std::int16_t>(english)};
    }

    std::shared_ptr<Connection> connection_;
    Recordset rs_;
};

// The three rows as SetUp stores them. Tests of refused writes compare both the view and the store
// with this list.
const std::vector<std::string> kOriginal = {"li 50 60", "wang 70 80", "keep 90 -"};

TEST_P(WriteTest, UpdateWritesOnlyTheChangedColumns) {
    OpenScores();
    ASSERT_TRUE(rs_.CanModify());
    // Only the mark 88 is flagged as changed. "ignored" and 0 would show up in the row if the
    // flags were not honoured.
    rs_.UpdateRow(1, Row("ignored", 88, 0), {false, true, false});
    EXPECT_EQ(StoredRows(), (std::vector<std::string>{"li 50 60", "wang 88 80", "keep 90 -"}));
    EXPECT_EQ(ViewRows(), StoredRows());
}

TEST_P(WriteTest, RefusedUpdateChangesNothing) {
    OpenScores();
    // 200 breaks the CHECK, so the refusal comes from the store as EProviderError and not from the
    // recordset's own argument checks.
    EXPECT_THROW(rs_.UpdateRow(1, Row("wang", 200, 80), {false, true, false}),
                 base::EProviderError);
    EXPECT_EQ(StoredRows(), kOriginal);
    EXPECT_EQ(ViewRows(), kOriginal);
}

TEST_P(WriteTest, UpdateOfARowDeletedSinceReadFails) {
    OpenScores();
    // Deletes the row behind the recordset's back, which still shows it at position 1.
    Db().Exec("W", "DELETE FROM scores WHERE name = 'wang'");
    EXPECT_THROW(rs_.UpdateRow(1, Row("wang", 10, 80), {false, true, false}), base::EProviderError);
    // The failed write leaves the view as it was read; the vanished row is not dropped from it.
    EXPECT_EQ(ViewRows(), kOriginal);
    EXPECT_EQ(StoredRows(), (std::vector<std::string>{"li 50 60", "keep 90 -"}));
}

TEST_P(WriteTest, InsertGoesIntoTheStoreAndTheViewAtItsPosition) {
    OpenScores();
    EXPECT_EQ(rs_.InsertRow(1, Row("zhao", 66, 77), {true, true, true}), 1);
    // The cursor moves to the inserted row.
    EXPECT_EQ(rs_.Position(), 1);
    EXPECT_EQ(ViewRows(),
              (std::vector<std::string>{"li 50 60", "zhao 66 77", "wang 70 80", "keep 90 -"}));
    // The position counts only in the view. In the store the new row comes last, in the order of
    // adding.
    EXPECT_EQ(StoredRows(),
              (std::vector<std::string>{"li 50 60", "wang 70 80", "keep 90 -", "zhao 66 77"}));
    // The new row is written back by its own identity.
    rs_.UpdateRow(1, Row("zhao", 67, 77), {false, true, false});
    EXPECT_EQ(StoredRows().back(), "zhao 67 77");
}

TEST_P(WriteTest, AppendAtTheEnd) {
    OpenScores();
    // Position 3 equals the row count and means appending. english is not flagged, so the given 2
    // is left out and the column becomes null.
    EXPECT_EQ(rs_.InsertRow(3, Row("zhao", 1, 2), {true, true, false}), 3);
    EXPECT_EQ(ViewRows().back(), "zhao 1 -");
    EXPECT_EQ(StoredRows().back(), "zhao 1 -");
}

TEST_P(WriteTest, RefusedInsertChangesNothing) {
    OpenScores();
    // Moves off the first row, so that a cursor changed by the refused insert at position 0 would
    // be noticed.
    rs_.MoveLast();
    EXPECT_THROW(rs_.InsertRow(0, Row("bad", -5, 0), {true, true, true}), base::EProviderError);
    EXPECT_EQ(ViewRows(), kOriginal);
    EXPECT_EQ(StoredRows(), kOriginal);
    EXPECT_EQ(rs_.Position(), 2);
}

TEST_P(WriteTest, DeleteRemovesTheRowAndTheCursorKeepsItsRow) {
    OpenScores();
    // The cursor stands on 'keep' while a row before it is deleted, so keeping the same position
    // number would not keep the same row.
    rs_.MoveLast();
    rs_.DeleteRow(0);
    EXPECT_EQ(StoredRows(), (std::vector<std::string>{"wang 70 80", "keep 90 -"}));
    EXPECT_EQ(ViewRows(), StoredRows());
    // Read through the cursor: it still names 'keep' although that row moved up by one.
    EXPECT_EQ(rs_.Value(0).AsString(), "keep");
    // Positions now name the rows that remain.
    rs_.UpdateRow(0, Row("wang", 71, 80), {false, true, false});
    // Position 0 was 'li' before the delete and is 'wang' now, so the update must reach that row
    // in the store.
    EXPECT_EQ(StoredRows().front(), "wang 71 80");
}

// A position names its row whatever the order went through: a cell may be read straight from
// the rows read only while positions are rows in turn, and through the view after an insert
// before the end, a delete, a sort or a restriction, also once they are lifted.
TEST_P(WriteTest, EveryPositionReadsItsRowWhateverTheOrderWentThrough) {
    OpenScores();
    // One change to the recordset and the whole view expected after it.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> view;
    };
    // The steps share one recordset and build on each other, so their order matters: the insert at
    // position 3 counts on the restriction having been lifted, and the last step expects both
    // added rows.
    const std::vector<Step> steps = {
        {"open", [] {}, kOriginal},
        {"sorted by name", [&] { rs_.SetSort({0}); }, {"keep 90 -", "li 50 60", "wang 70 80"}},
        {"sort lifted", [&] { rs_.SetSort({}); }, kOriginal},
        {"restricted",
         [&] {
             rs_.SetRestriction({{0, base::Variant("wang")}});
         },
         {"wang 70 80"}},
        {"restriction lifted", [&] { rs_.SetRestriction({}); }, kOriginal},
        {"appended",
         [&] {
             rs_.InsertRow(3, Row("zhao", 1, 2), {true, true, true});
         },
         {"li 50 60", "wang 70 80", "keep 90 -", "zhao 1 2"}},
        {"inserted before the end",
         [&] {
             rs_.InsertRow(1, Row("qian", 3, 4), {true, true, true});
         },
         {"li 50 60", "qian 3 4", "wang 70 80", "keep 90 -", "zhao 1 2"}},
        {"first deleted",
         [&] { rs_.DeleteRow(0); },
         {"qian 3 4", "wang 70 80", "keep 90 -", "zhao 1 2"}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(ViewRows(), step.view) << step.what;
        // The first position past the end, which changes with each step from 1 up to 5.
        const auto n = static_cast<std::int64_t>(step.view.size());
        EXPECT_THROW(rs_.ValueAt(n, 0), base::EOleError) << step.what;
        EXPECT_THROW(rs_.ValueAt(-1, 0), base::EOleError) << step.what;
        // Row 0 exists after every step, so only column 3, one past the last, can be the cause of
        // the error.
        EXPECT_THROW(rs_.ValueAt(0, 3), base::EOleError) << step.what;
    }
}

TEST_P(WriteTest, RefusedDeleteChangesNothing) {
    OpenScores();
    // Position 2 is 'keep', the row whose delete the trigger refuses.
    EXPECT_THROW(rs_.DeleteRow(2), base::EProviderError);
    EXPECT_EQ(ViewRows(), kOriginal);
    EXPECT_EQ(StoredRows(), kOriginal);
}

TEST_P(WriteTest, ReadOnlyLockRefusesEveryWrite) {
    OpenScores(LockType::ReadOnly);
    EXPECT_FALSE(rs_.CanModify());
    // One call for each kind of write, with arguments that would be valid under a writable lock,
    // so that only the lock can refuse them.
    const std::vector<std::function<void()>> writes = {
        [&] {
            rs_.UpdateRow(0, Row("x", 1, 1), {true, true, true});
        },
        [&] {
            rs_.InsertRow(0, Row("x", 1, 1), {true, true, true});
        },
        [&] { rs_.DeleteRow(0); },
    };
    for (const auto& write : writes) {
        // Written as try and catch because the message is checked too: it must name the lock as
        // the reason.
        try {
            write();
            ADD_FAILURE() << "a read-only recordset wrote";
        } catch (const base::EOleError& e) {
            EXPECT_EQ(e.Message(), msg::kReadOnlyLock);
        }
    }
    EXPECT_EQ(StoredRows(), kOriginal);
}

TEST_P(WriteTest, WritableLocks) {
    for (LockType lock : {LockType::Optimistic, LockType::Pessimistic, LockType::BatchOptimistic}) {
        OpenScores(lock);
        EXPECT_TRUE(rs_.CanModify());
    }
    // A recordset opened without a stated lock type counts as read-only.
    OpenScores(LockType::Unspecified);
    EXPECT_FALSE(rs_.CanModify());
}

TEST_P(WriteTest, ComputedResultCannotBeChanged) {
    // The lock is a writable one, so the refusal must come from the result itself: a count belongs
    // to no stored row that could be changed.
    ASSERT_TRUE(rs_.Open(connection_, "SELECT count(*) AS n FROM scores",
                         provider::SourceKind::Statement, {}, CursorType::Static,
                         LockType::Optimistic));
    EXPECT_FALSE(rs_.CanModify());
    try {
        rs_.DeleteRow(0);
        ADD_FAILURE() << "deleted a computed row";
    } catch (const base::EOleError& e) {
        // The message differs from that of a read-only lock, which tells the two reasons apart.
        EXPECT_EQ(e.Message(), msg::kNoBaseTable);
    }
    EXPECT_EQ(StoredRows(), kOriginal);
}

TEST_P(WriteTest, StatementRowsAreWrittenToTheirTable) {
    ASSERT_TRUE(rs_.Open(connection_, "SELECT name, chinese FROM scores WHERE chinese > 60",
                         provider::SourceKind::Statement, {}, CursorType::Static,
                         LockType::Optimistic));
    // 'li' with 50 is filtered out, leaving 'wang' and 'keep'.
    ASSERT_EQ(rs_.RecordCount(), 2);
    // Position 0 of the result is 'wang', the second row of the table. The update must find it by
    // the row's identity; going by position would rename 'li'.
    rs_.UpdateRow(0, {"wong", std::int16_t{70}}, {true, false});
    EXPECT_EQ(StoredRows(), (std::vector<std::string>{"li 50 60", "wong 70 80", "keep 90 -"}));
}

TEST_P(WriteTest, RowOfTheWrongWidthIsRefused) {
    OpenScores();
    // One value and one flag against three columns.
    EXPECT_THROW(rs_.UpdateRow(0, {"li"}, {true}), base::EOleError);
    // The rows are at 0 to 2, so position 3 names none to update.
    EXPECT_THROW(rs_.UpdateRow(3, Row("li", 1, 1), {true, true, true}), base::EOleError);
    // Inserting allows one position more than updating, since 3 appends; 4 would leave a gap.
    EXPECT_THROW(rs_.InsertRow(4, Row("li", 1, 1), {true, true, true}), base::EOleError);
    EXPECT_EQ(StoredRows(), kOriginal);
}

DBSUITE_ON_BOTH_STORES(WriteTest);

}  // namespace
}  // namespace ado::test
