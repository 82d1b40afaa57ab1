// A recordset over a table that is still being read behaves as one whose rows were all read at
// open: the count is exact at once, and positions, sort, restriction and writes see every row.
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "ado_fixture.h"

namespace ado::test {
namespace {

constexpr int kRows = 6000;  // well beyond the rows read at open
constexpr size_t kName = 0, kScore = 1;

// Over each store (tests/testcore/on_both.h).
class PartialTest : public AdoOnBoth {
protected:
    void SetUp() override {
        // Scores fall as the rows go on, so that sorting by them reverses most of the table;
        // "末" is the last row only.
        Db().Make("P",
                  "CREATE TABLE scores (name TEXT(10), score INTEGER);\n"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(kRows - 1) +
                      ") INSERT INTO scores SELECT 'n' || i, 100000 - i FROM n;\n"
                      "INSERT INTO scores VALUES ('末', 5);");
        connection_ = Connect("P.mdb");
        ASSERT_TRUE(rs_.Open(connection_, "scores", provider::SourceKind::Table, {},
                             CursorType::Static, LockType::Optimistic));
    }

    // The stored names, ordered by `order` and then as they were added.
    std::vector<std::string> StoredNames(const std::string& order = "") {
        return Db().Rows("P", "SELECT name FROM scores ORDER BY " + order + Db().AddedOrder(), "-");
    }
    std::vector<std::string> ViewNames() {
        std::vector<std::string> names;
        for (std::int64_t pos = 0; pos < rs_.RecordCount(); ++pos) {
            names.push_back(rs_.ValueAt(pos, kName).AsString());
        }
        return names;
    }

    std::shared_ptr<Connection> connection_;
    Recordset rs_;
};

TEST_P(PartialTest, CountAndLastRowAreThereAtOnce) {
    EXPECT_EQ(rs_.RecordCount(), kRows);
    rs_.MoveLast();
    EXPECT_EQ(rs_.Value(kName).AsString(), "末");
    rs_.MoveNext();
    EXPECT_TRUE(rs_.Eof());
    EXPECT_EQ(ViewNames(), StoredNames());
}

TEST_P(PartialTest, SortAndRestrictionSeeEveryRow) {
    rs_.SetSort({kScore});
    EXPECT_EQ(rs_.ValueAt(0, kName).AsString(), "末");
    EXPECT_EQ(ViewNames(), StoredNames("score, "));

    ASSERT_TRUE(rs_.Open(connection_, "scores", provider::SourceKind::Table, {}, CursorType::Static,
                         LockType::Optimistic));
    rs_.SetRestriction({{kName, base::Variant(std::string("n5000"))}});
    ASSERT_EQ(rs_.RecordCount(), 1);
    EXPECT_EQ(rs_.ValueAt(0, kScore).AsInteger(), 95000);
}

TEST_P(PartialTest, WritesBeforeTheRestIsReadKeepEveryRowInItsPlace) {
    rs_.DeleteRow(0);
    EXPECT_EQ(rs_.RecordCount(), kRows - 1);
    rs_.InsertRow(0, {base::Variant(std::string("首")), base::Variant(std::int32_t{1})},
                  {true, true});
    rs_.UpdateRow(kRows - 1, {base::Variant(std::string("尾")), base::Variant(std::int32_t{2})},
                  {true, false});
    // The store has the inserted row last (as added); the view has it where it was inserted.
    auto names = StoredNames();
    ASSERT_EQ(names.back(), "首");
    names.pop_back();
    names.insert(names.begin(), "首");
    EXPECT_EQ(ViewNames(), names);
    EXPECT_EQ(names.back(), "尾");
}

DBSUITE_ON_BOTH_STORES(PartialTest);

}  // namespace
}  // namespace ado::test
