// The recordset's view: stable sort in exact byte order (numbers numeric, null first) and the
// restriction, both through the binary search on the leading sort columns and through the scan.
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "ado_fixture.h"
#include "base/exceptions.h"

namespace ado::test {
namespace {

// Columns of "people": 0 id, 1 dept, 2 name, 3 score.
constexpr size_t kId = 0, kDept = 1, kName = 2, kScore = 3;

// Over each store (tests/testcore/on_both.h).
class ViewTest : public AdoOnBoth {
protected:
    // The rows are picked so that ties and edge values meet: dept repeats C01 three times and B01
    // twice, score repeats 90 and 75, and dept is null in id 3 but empty in id 5. The expected id
    // lists below all rest on these nine rows, so a changed value here changes many of them.
    void SetUp() override {
        // Natural order is by id. "张" is UTF-8 E5 BC A0, above every ASCII byte; "B" (42)
        // sorts before "a" (61) in byte order, and "c01" after "C01".
        Db().Make("VIEW",
                  "CREATE TABLE people (id INTEGER, dept TEXT(5), name TEXT(10), score SMALLINT);\n"
                  "INSERT INTO people VALUES"
                  " (1,'C01','b',90), (2,'B01','a',75), (3,NULL,'c',NULL), (4,'C01','a',9),"
                  " (5,'','d',10), (6,'c01','e',90), (7,'C01','B',100), (8,'张','f',50),"
                  " (9,'B01','',75);");
        connection_ = Connect("VIEW.mdb");
        OpenPeople();
    }
    // people opened afresh in rs_, in natural order.
    void OpenPeople() {
        // ASSERT_TRUE needs a function that returns void, which is why opening is a helper without
        // a result.
        ASSERT_TRUE(rs_.Open(connection_, "people", provider::SourceKind::Table, {},
                             CursorType::Static, LockType::Optimistic));
    }

    // Reads the ids by view position and not by moving the cursor, so a test can still check
    // Position() after calling it.
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (std::int64_t pos = 0; pos < rs_.RecordCount(); ++pos) {
            ids.push_back(rs_.ValueAt(pos, kId).AsInteger());
        }
        return ids;
    }

    std::shared_ptr<Connection> connection_;
    Recordset rs_;
};

// The columns in sort run from the leading one to the last, and an empty list asks for natural
// order.
struct SortCase {
    const char* name;
    std::vector<size_t> sort;
    std::vector<int> ids;
};

// For score the order is null (3), 9 (4), 10 (5), 50 (8), 75 (2, 9), 90 (1, 6), 100 (7); compared
// as text, 10 and 100 would come before 9. With dept and name, the C01 rows 1, 4, 7 have the names
// b, a, B and so come out as 7, 4, 1.
const std::vector<SortCase> kSorts = {
    {"NoSortIsNaturalOrder", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"TextNullFirstThenBytesTiesStable", {kDept}, {3, 5, 2, 9, 1, 4, 7, 6, 8}},
    {"NumbersNumericNullFirst", {kScore}, {3, 4, 5, 8, 2, 9, 1, 6, 7}},
    {"EmptyTextFirstUppercaseBeforeLowercase", {kName}, {9, 7, 2, 4, 1, 3, 5, 6, 8}},
    {"TwoColumns", {kDept, kName}, {3, 5, 9, 2, 7, 4, 1, 6, 8}},
};

// Each case on people opened afresh.
TEST_P(ViewTest, EverySortOrdersTheView) {
    for (const SortCase& c : kSorts) {
        SCOPED_TRACE(c.name);
        OpenPeople();
        // Leaves the first row, so that position 0 further down shows that sorting moved the
        // cursor back to the start.
        rs_.MoveLast();
        rs_.SetSort(c.sort);
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(rs_.Position(), 0);
    }
}

// A row must meet all the conditions to stay in the view, and ids lists the survivors in view
// order.
struct RestrictCase {
    const char* name;
    std::vector<size_t> sort;
    std::vector<Match> conditions;
    std::vector<int> ids;
};

// Must stand before kRestrictions, which uses it: objects at namespace scope in one file are
// initialized in the order of their definitions.
const base::Variant kNull = base::Variant::Null();

// The cases come in pairs that reach the same rows with and without a usable sort column. In text
// columns null and the empty text match each other, so both find ids 3 and 5. In
// "SearchThenFilterTheRun" the search gives the run 1, 4, 7 with scores 90, 9 and 100, and the
// second condition leaves only id 1. A text given for a number is compared as a number, so "9"
// finds the score 9 (id 4) and not 90.
const std::vector<RestrictCase> kRestrictions = {
    {"ScanUnsorted", {}, {{kDept, "C01"}}, {1, 4, 7}},
    {"SearchOnSortColumn", {kDept}, {{kDept, "C01"}}, {1, 4, 7}},
    {"ScanInSortOrderOfAnotherColumn", {kName}, {{kDept, "C01"}}, {7, 4, 1}},
    {"ScanWhenNotTheLeadingSortColumn", {kName, kDept}, {{kDept, "C01"}}, {7, 4, 1}},
    {"SearchIsExactCase", {kDept}, {{kDept, "c01"}}, {6}},
    {"SearchPrefixIsNoMatch", {kDept}, {{kDept, "C0"}}, {}},
    {"SearchMissingValue", {kDept}, {{kDept, "X"}}, {}},
    {"SearchAboveAscii", {kDept}, {{kDept, "张"}}, {8}},
    {"ScanEmptyTextMatchesNullAndEmpty", {}, {{kDept, ""}}, {3, 5}},
    {"SearchEmptyTextMatchesNullAndEmpty", {kDept}, {{kDept, ""}}, {3, 5}},
    {"SearchNullMatchesNullAndEmpty", {kDept}, {{kDept, kNull}}, {3, 5}},
    {"SearchBothColumns", {kDept, kName}, {{kDept, "C01"}, {kName, "a"}}, {4}},
    {"SearchBothColumnsGivenInOtherOrder", {kDept, kName}, {{kName, "a"}, {kDept, "C01"}}, {4}},
    {"SearchThenFilterTheRun", {kDept}, {{kDept, "C01"}, {kScore, std::int32_t{90}}}, {1}},
    {"ScanTwoConditions", {}, {{kScore, std::int32_t{90}}, {kDept, "c01"}}, {6}},
    {"SearchNumber", {kScore}, {{kScore, std::int32_t{90}}}, {1, 6}},
    {"SearchNumberGivenAsDouble", {kScore}, {{kScore, 75.0}}, {2, 9}},
    {"SearchNumberGivenAsText", {kScore}, {{kScore, "90"}}, {1, 6}},
    {"ScanNumberGivenAsText", {}, {{kScore, "9"}}, {4}},
    {"TextThatIsNoNumberMatchesNothing", {kScore}, {{kScore, "abc"}}, {}},
    {"SearchNullNumber", {kScore}, {{kScore, kNull}}, {3}},
    {"ContradictoryConditions", {kDept}, {{kDept, "C01"}, {kDept, "B01"}}, {}},
};

// Each case on people opened afresh.
TEST_P(ViewTest, EveryRestrictionNarrowsTheView) {
    for (const RestrictCase& c : kRestrictions) {
        SCOPED_TRACE(c.name);
        OpenPeople();
        rs_.SetSort(c.sort);
        // Puts the cursor on the last row of the sorted view, a position that most of the narrowed
        // views no longer have.
        rs_.MoveLast();
        rs_.SetRestriction(c.conditions);
        EXPECT_EQ(Ids(), c.ids);
        // Holds for an empty view too, where position 0 names no row.
        EXPECT_EQ(rs_.Position(), 0);
        // Standing on the first row is not Bof here; only a view without rows reports it.
        EXPECT_EQ(rs_.Bof(), c.ids.empty());
        // Lifting the restriction must bring back all nine rows, also after a case that matched
        // none.
        rs_.SetRestriction({});
        EXPECT_EQ(rs_.RecordCount(), 9);
    }
}

// Column 7 lies beyond the last column, 3. Both calls must throw before they change anything, so
// the earlier sort by dept stays in force and no row is filtered out.
TEST_P(ViewTest, BadColumnIsRefusedAndTheViewKept) {
    rs_.SetSort({kDept});
    EXPECT_THROW(rs_.SetSort({7}), base::EOleError);
    EXPECT_THROW(rs_.SetRestriction({{7, "x"}}), base::EOleError);
    EXPECT_EQ(Ids(), (std::vector<int>{3, 5, 2, 9, 1, 4, 7, 6, 8}));
}

// The search must find exactly the rows a scan finds, in the same (stable) order, for every key.
using ViewSearchTest = AdoOnBoth;

// Four recordsets over one table take the same conditions: byKey and byKeyAndM are sorted by them,
// detail is sorted but not yet used, and scanned has no sort and serves as the reference.
TEST_P(ViewSearchTest, SearchAgreesWithScanOnManyRows) {
    // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::string sql = "CREATE TABLE t (id INTEGER, k TEXT(4), m INTEGER);\nINSERT INTO t VALUES ";
    // The texts carry their own SQL quotes so that NULL can stand in the list unquoted. 'B' begins
    // 'BB', and 'A' and 'a' differ only in case, so a search that stops at a prefix or folds case
    // finds too many rows.
    const std::vector<std::string> keys = {"NULL", "'A'", "'B'", "'BB'", "'a'", "'张'", "'~'"};
    // With seven keys this gives runs of roughly 430 rows each, long enough for a wrong run
    // boundary or an unstable tie to show.
    const int rows = 3000;
    for (int i = 0; i < rows; ++i) {
        sql += (i ? ",(" : "(") + std::to_string(i) + "," + keys[random() % keys.size()] + "," +
               (random() % 5 == 0 ? "NULL" : std::to_string(random() % 4)) + ")";
    }
    Db().Make("MANY", sql);
    auto connection = Connect("MANY.mdb");
    // Among rows equal in every sort column the order is natural, so each search must give
    // exactly the unsorted scan's rows in the scan's order.
    // A detail of a master: restricted on its every sort column before its order was ever used,
    // so that it is never sorted, only passed over.
    Recordset byKey, byKeyAndM, scanned, detail;
    ASSERT_TRUE(byKey.Open(connection, "t", provider::SourceKind::Table));
    ASSERT_TRUE(byKeyAndM.Open(connection, "t", provider::SourceKind::Table));
    ASSERT_TRUE(scanned.Open(connection, "t", provider::SourceKind::Table));
    ASSERT_TRUE(detail.Open(connection, "t", provider::SourceKind::Table));
    byKey.SetSort({1});
    // Moves in the sorted view before the first restriction, which detail deliberately does not do
    // after its own SetSort.
    byKey.MoveLast();
    byKeyAndM.SetSort({1, 2});
    byKeyAndM.MoveLast();
    detail.SetSort({1});
    auto ids = [](const Recordset& rs) {
        std::vector<int> out;
        for (std::int64_t pos = 0; pos < rs.RecordCount(); ++pos) {
            out.push_back(rs.ValueAt(pos, 0).AsInteger());
        }
        return out;
    };
    // Covers every stored key and adds "Z", which no row has, so that a search without a hit is
    // compared too.
    const std::vector<base::Variant> keyValues = {
        base::Variant::Null(), "A", "B", "BB", "a", "张", "~", "Z"};
    // The stored values of m are null and 0 to 3, so 9 matches nothing within any key.
    const std::vector<base::Variant> mValues = {base::Variant::Null(), std::int32_t{0},
                                                std::int32_t{3}, std::int32_t{9}};
    // Comparing two results cannot show an error they share, such as both being empty, so the
    // matches are also counted.
    size_t total = 0;
    for (const base::Variant& k : keyValues) {
        byKey.SetRestriction({{1, k}});
        scanned.SetRestriction({{1, k}});
        detail.SetRestriction({{1, k}});
        EXPECT_EQ(ids(byKey), ids(scanned));
        EXPECT_EQ(ids(detail), ids(scanned));
        total += static_cast<size_t>(byKey.RecordCount());
        for (const base::Variant& m : mValues) {
            // The condition on m comes first although k is the leading sort column: the order in
            // which conditions are given must not matter.
            byKeyAndM.SetRestriction({{2, m}, {1, k}});
            scanned.SetRestriction({{1, k}, {2, m}});
            EXPECT_EQ(ids(byKeyAndM), ids(scanned));
        }
    }
    // Each row has exactly one of the listed keys and "Z" adds none, so the counts must add up to
    // all 3000 rows.
    EXPECT_EQ(total, static_cast<size_t>(rows));
    // Without its restriction the detail is in its sort order.
    detail.SetRestriction({});
    // byKey drops its restriction as well, so the two full views are compared row by row, ties
    // included.
    byKey.SetRestriction({});
    EXPECT_EQ(ids(detail), ids(byKey));
}

// Sorting must give the order the rules give when every value is compared in full: texts that
// share long beginnings or begin one another, bytes above ASCII, negative numbers and -0.
TEST_P(ViewSearchTest, SortAgreesWithComparingTheValuesInFull) {
    // The expected order is computed here from the same values that go into the SQL, then compared
    // with the view's order by id.
    std::mt19937 random(11);
    // At most three pieces are joined, so a text has up to 24 bytes and fits TEXT(40). "abcdefg"
    // followed by "a" differs from "abcdefgh" only in the eighth byte, and \x7F is the highest
    // ASCII byte, just below the lead byte of "张".
    const std::vector<std::string> pieces = {"abcdefg", "abcdefgh", "a", "b", "张", "\x7F", "~"};
    // 0 and -0.0 are equal as numbers, so rows holding them must stay in natural order among
    // themselves.
    const std::vector<std::string> numbers = {"NULL",  "0",      "-0.0", "-1",    "1", "-2.5",
                                              "1e300", "-1e300", "0.5",  "-0.25", "7"};
    // An unset optional stands for null, which keeps it apart from the empty text and from 0.
    struct Row {
        int id;
        std::optional<std::string> text;
        std::optional<double> number;
    };
    std::vector<Row> rows;
    std::string sql =
        "CREATE TABLE t (id INTEGER, k TEXT(40), x DOUBLE PRECISION);\n"
        "INSERT INTO t VALUES ";
    for (int i = 0; i < 2000; ++i) {
        Row row{i, std::nullopt, std::nullopt};
        std::string text;
        if (random() % 9 != 0) {
            // Makes the text present but empty; when no piece is drawn, the row stores '' and not
            // null.
            row.text = "";
            for (unsigned n = random() % 4; n > 0; --n) {
                *row.text += pieces[random() % pieces.size()];
            }
            text = "'" + *row.text + "'";
        } else {
            text = "NULL";
        }
        const std::string& number = numbers[random() % numbers.size()];
        if (number != "NULL") {
            row.number = std::stod(number);
        }
        sql += (i ? ",(" : "(") + std::to_string(i) + "," + text + "," + number + ")";
        rows.push_back(row);
    }
    Db().Make("SORT", sql);
    auto compareText = [](const Row& a, const Row& b) {
        if (!a.text || !b.text) {
            // Null counts as 0 and a value as 1, so null against a text gives -1 and two nulls
            // give 0. Null therefore sorts even before the empty text.
            return a.text.has_value() - b.text.has_value();
        }
        // std::string compares its bytes as unsigned, so E5 comes after 7F, as the view's byte
        // order requires.
        const int c = a.text->compare(*b.text);
        return (c > 0) - (c < 0);
    };
    auto compareNumber = [](const Row& a, const Row& b) {
        if (!a.number || !b.number) {
            return a.number.has_value() - b.number.has_value();
        }
        // For 0 and -0.0 both comparisons are false and the result is 0, a tie.
        return (*a.number > *b.number) - (*a.number < *b.number);
    };
    struct Case {
        std::vector<size_t> sort;
        std::function<bool(const Row&, const Row&)> less;
    };
    const std::vector<Case> cases = {
        {{1}, [&](const Row& a, const Row& b) { return compareText(a, b) < 0; }},
        {{2}, [&](const Row& a, const Row& b) { return compareNumber(a, b) < 0; }},
        {{1, 2},
         [&](const Row& a, const Row& b) {
             const int c = compareText(a, b);
             return c != 0 ? c < 0 : compareNumber(a, b) < 0;
         }},
        {{2, 1},
         [&](const Row& a, const Row& b) {
             const int c = compareNumber(a, b);
             return c != 0 ? c < 0 : compareText(a, b) < 0;
         }},
    };
    Recordset rs;
    ASSERT_TRUE(rs.Open(Connect("SORT.mdb"), "t", provider::SourceKind::Table));
    for (const Case& c : cases) {
        // Starts from the rows in id order each time, so that stable_sort leaves ties in natural
        // order.
        std::vector<Row> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), c.less);
        // The same recordset goes from one sort to the next. Ties must fall back to natural order
        // and not to the order left by the sort before.
        rs.SetSort(c.sort);
        ASSERT_EQ(rs.RecordCount(), 2000);
        for (std::int64_t pos = 0; pos < 2000; ++pos) {
            // Stops at the first wrong position, since one misplaced row would shift many after
            // it.
            ASSERT_EQ(rs.ValueAt(pos, 0).AsInteger(), expected[static_cast<size_t>(pos)].id)
                << "sorted by " << c.sort.front() << (c.sort.size() > 1 ? " and more" : "")
                << ", position " << pos;
        }
    }
}

TEST_P(ViewTest, WrittenSortValueTakesItsPlaceAtTheNextRestriction) {
    rs_.SetSort({kDept});
    rs_.SetRestriction({{kDept, "C01"}});
    ASSERT_EQ(Ids(), (std::vector<int>{1, 4, 7}));
    std::vector<base::Variant> values(4);
    // Only the flagged column is written; the other three values stay unset and must not reach the
    // row.
    std::vector<bool> changed(4, false);
    values[kDept] = "B01";
    changed[kDept] = true;
    rs_.UpdateRow(1, values, changed);              // id 4
    EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 7}));  // kept in place until the view is rebuilt

    // Id 4 now belongs to the B01 run and stands between 2 and 9, its place in natural order.
    rs_.SetRestriction({{kDept, "B01"}});
    EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 9}));
    rs_.SetRestriction({{kDept, "C01"}});
    EXPECT_EQ(Ids(), (std::vector<int>{1, 7}));

    // Inserted before id 1 in the view: in natural order it also comes before id 1.
    std::vector<base::Variant> row = {std::int32_t{10}, "C01", "z", std::int16_t{1}};
    // The result is the position that the new row took in the view.
    EXPECT_EQ(rs_.InsertRow(0, row, std::vector<bool>(4, true)), 0);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 1, 7}));
    // Rebuilding the view keeps id 10 ahead of id 1, so ties follow the rows' natural order and
    // not the size of the id.
    rs_.SetRestriction({{kDept, "C01"}});
    EXPECT_EQ(Ids(), (std::vector<int>{10, 1, 7}));
    rs_.SetSort({});
    rs_.SetRestriction({});
    // Id 4 is back in its natural place although its dept was changed while the view was sorted by
    // it.
    EXPECT_EQ(Ids(), (std::vector<int>{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_P(ViewTest, RequeryKeepsSortAndRestriction) {
    rs_.SetSort({kName});
    rs_.SetRestriction({{kDept, "C01"}});
    // The row goes straight into the store, so the recordset can learn of it only through Requery.
    Db().Exec("VIEW", "INSERT INTO people VALUES (11,'C01','A',1)");
    rs_.Requery();
    // The C01 names are now A, B, a and b, in byte order 41, 42, 61, 62, which gives ids 11, 7, 4,
    // 1.
    EXPECT_EQ(Ids(), (std::vector<int>{11, 7, 4, 1}));
}

DBSUITE_ON_BOTH_STORES(ViewTest);
DBSUITE_ON_BOTH_STORES(ViewSearchTest);

}  // namespace
}  // namespace ado::test
