// Writing rows back: every kind in a round trip, rows found by identity (one of two identical
// rows, a row changed or deleted behind the session's back), defaults, constraints, a full disk,
// read-only results, and names that need quoting. The tests on WriteTest run over both stores
// (tests/testcore/on_both.h), what was written read back with SQLite or libpq; those on
// FileWriteTest are about the file alone, each saying why.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "base/exceptions.h"
#include "fixture.h"
#include "provider/provider.h"

namespace {

using base::Variant;
using provider::RowImage;
using provider::Rowset;
using provider::SourceKind;
using providertest::Change;
using providertest::Image;
using providertest::Query;
using providertest::QueryOne;

// Runs the write and returns the message of the provider error it raises. An exception of another
// type passes through and fails the test. If nothing is thrown, the failure is recorded without
// stopping the test, and the empty result makes the caller's searches in the message fail as well.
std::string ErrorOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const base::EProviderError& e) {
        return e.Message();
    }
    ADD_FAILURE() << "the write succeeded";
    return {};
}

class WriteTest : public providertest::StoreSessionTest {};

// The name given here is the one the file tests pass to Query and QueryOne, which look at the
// stored data apart from the session; the two must stay the same.
class FileWriteTest : public providertest::SessionTest {
protected:
    FileWriteTest() : SessionTest("w.mdb") {}
};

// --- every kind in a round trip ------------------------------------------------------------

const char* const kKinds =
    "CREATE TABLE kinds (t TEXT(50) COLLATE NOCASE, m LONGTEXT, s SMALLINT, i INTEGER,"
    "                    d DOUBLE PRECISION, c CURRENCY, dt DATETIME, b BOOLEAN);";

// One value for one column of the kinds table, with what SQLite should then hold.
struct KindCase {
    const char* name;
    // Position in the column order of kKinds, from 0 for t to 7 for b. Moving a column there means
    // renumbering the cases.
    size_t column;
    Variant value;
    const char* storage;  // SQLite's typeof() of the stored value
    std::string stored;   // the stored value as SQLite writes it as text
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// File only: the storage SQLite chose for each value (typeof); the values going back as they came
// over both stores are ProviderOnBoth.ValuesOfEveryKindGoBackAsTheyCame (both_stores_test.cpp).
class RoundTrip : public FileWriteTest, public ::testing::WithParamInterface<KindCase> {};

// Writes one column through the session, looks at the raw storage with SQLite, reads the row again
// through the session and at last sets the value to null. The update works from the second read,
// so it also shows that a value converted on its way in and out still matches its own row.
TEST_P(RoundTrip, StoresTheValueInItsDocumentedFormAndReadsItBack) {
    Make(kKinds);
    const KindCase& k = GetParam();
    auto rs = Read("kinds", SourceKind::Table);
    const std::string name = rs->columns[k.column].name;

    RowImage insert;
    // Both lists need an entry for each column, as they are indexed by column; Change then fills
    // in the one under test.
    insert.current.assign(rs->columns.size(), Variant::Null());
    insert.changed.assign(rs->columns.size(), false);
    insert = Change(insert, k.column, k.value);
    std::int64_t rowid = session_->InsertRow(*rs, insert);
    // The table was just made and is empty, so SQLite gives its first row the id 1.
    EXPECT_EQ(rowid, 1);
    auto stored = Query("w.mdb", "SELECT typeof(" + name + "), " + name + " FROM kinds");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], k.storage);
    EXPECT_EQ(stored[0][1], k.stored);

    auto again = Read("kinds", SourceKind::Table);
    ASSERT_EQ(again->rows.Size(), 1u);
    EXPECT_EQ(again->rows.Get(0, k.column), k.value);
    for (size_t c = 0; c < again->columns.size(); ++c) {
        if (c != k.column) {
            EXPECT_TRUE(again->rows.IsNull(0, c)) << "an unchanged column takes its default";
        }
    }

    // Written back unchanged, the value finds its own row again; then it is emptied.
    session_->UpdateRow(*again, Change(Image(*again, 0), k.column, Variant::Null()));
    // typeof tells a real null from an empty text or a zero, which could look alike once read as
    // text.
    EXPECT_EQ(QueryOne("w.mdb", "SELECT typeof(" + name + ") FROM kinds"), "null");
}

// Spliced into a statement, the apostrophe would end the literal early and the rest could run as
// SQL. Bound as a parameter, it is stored as it stands, quotes, semicolon and dashes included.
const std::string kAwkwardText = "张三's \"x\"; DROP TABLE kinds; --";

// Currency counts ten-thousandths: 12345678 is stored as the real 1234.5678, while 120000 has no
// decimals and becomes the integer 12. Dates count days from 1899-12-30, so 45356 plus 14.5 / 24
// is 14:30 on 2024-03-05. Before day 0 the fraction still runs forward within the day: -1.25 is
// day -1, 1899-12-29, at 0.25 of a day, 06:00, and not 18:00 on the day before.
INSTANTIATE_TEST_SUITE_P(
    FileWriteTest, RoundTrip,
    ::testing::Values(
        KindCase{"TextIsBoundNeverSpliced", 0, Variant(kAwkwardText), "text", kAwkwardText},
        KindCase{"Memo", 1, Variant(std::string("第一行\r\n第二行")), "text", "第一行\r\n第二行"},
        KindCase{"SmallInt", 2, Variant(std::int16_t{-32768}), "integer", "-32768"},
        KindCase{"Integer", 3, Variant(std::int32_t{2147483647}), "integer", "2147483647"},
        KindCase{"Double", 4, Variant(3.25), "real", "3.25"},
        KindCase{"CurrencyWithDecimals", 5, Variant(base::Currency{12345678}), "real", "1234.5678"},
        KindCase{"CurrencyWhole", 5, Variant(base::Currency{120000}), "integer", "12"},
        KindCase{"DateTime", 6, Variant(base::DateTime{45356.0 + 14.5 / 24}), "text",
                 "2024-03-05 14:30:00"},
        KindCase{"DateBefore1899", 6, Variant(base::DateTime{-1.25}), "text",
                 "1899-12-29 06:00:00"},
        KindCase{"True", 7, Variant(true), "integer", "1"},
        KindCase{"False", 7, Variant(false), "integer", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite by itself would keep 40000 in a SMALLINT column, so over the file the provider has to
// refuse it. The message must name the field, and for a number out of range the number too, so a
// user can find the cell. The stored 1 shows that neither attempt got through.
TEST_P(WriteTest, AValueOfTheWrongKindOrRangeIsRefusedNamingTheField) {
    Make(std::string(kKinds) + "INSERT INTO kinds (s) VALUES (1);");
    auto rs = Read("kinds", SourceKind::Table);
    std::string range = ErrorOf(
        [&] { session_->UpdateRow(*rs, Change(Image(*rs, 0), 2, Variant(std::int32_t{40000}))); });
    EXPECT_NE(range.find("'s'"), std::string::npos) << range;
    EXPECT_NE(range.find("40000"), std::string::npos) << range;
    std::string kind =
        ErrorOf([&] { session_->UpdateRow(*rs, Change(Image(*rs, 0), 0, Variant(1.5))); });
    EXPECT_NE(kind.find("'t'"), std::string::npos) << kind;
    EXPECT_EQ(Stored("SELECT s FROM kinds"), std::vector<std::string>{"1"});
}

// --- identity ------------------------------------------------------------------------------

const char* const kTwins =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT);"
    "INSERT INTO 成绩单 VALUES ('张三', 80), ('张三', 80), ('李四', 61);";
// Empties and refills the table instead of making it anew, so the view over it stays in place
// between the sources.
const char* const kTwinsAgain =
    "DELETE FROM 成绩单; INSERT INTO 成绩单 VALUES ('张三', 80), ('张三', 80), ('李四', 61);";

struct SourceCase {
    const char* name;
    const char* source;
    SourceKind kind;
};

// kConflicts picks these by index, so a new source belongs at the end. The view is read by its
// name, like a table; the statement carries a double space and a line end, which must not stop its
// rows from being written back.
const SourceCase kSources[] = {
    {"Table", "成绩单", SourceKind::Table},
    {"Statement", "select * from  成绩单\r\n", SourceKind::Statement},
    {"StoredQuery", "全部", SourceKind::Table},
};

// Each source in turn, on the rows as made.
TEST_P(WriteTest, OfIdenticalRowsUpdatingOneChangesExactlyOne) {
    // The view must exist before the loop, because the last source reads it.
    Make(std::string(kTwins) + "CREATE VIEW 全部 AS SELECT * FROM 成绩单;");
    for (const SourceCase& c : kSources) {
        SCOPED_TRACE(c.name);
        auto rs = Read(c.source, c.kind);
        ASSERT_EQ(rs->rows.Size(), 3u);
        session_->UpdateRow(*rs, Change(Image(*rs, 0), 1, Variant(std::int16_t{90})));
        EXPECT_EQ(InOrder("语文", "成绩单"), (std::vector<std::string>{"90", "80", "61"}));
        // The rows are not read again after the first update. The image of row 1 still says 80,
        // which is what the store holds for it, so it matches; had the first write touched both
        // twins, this one would fail as a conflict.
        session_->UpdateRow(*rs, Change(Image(*rs, 1), 1, Variant(std::int16_t{95})));
        EXPECT_EQ(InOrder("语文", "成绩单"), (std::vector<std::string>{"90", "95", "61"}));
        Db().Exec("w", kTwinsAgain);
    }
}

// Once a twin is gone, its values can't tell which of the two it was. What the test pins down is
// that exactly one goes: a delete by values alone, with no limit, would take both and leave just
// the third row.
TEST_P(WriteTest, OfIdenticalRowsDeletingOneDeletesExactlyOne) {
    Make(std::string(kTwins) + "CREATE VIEW 全部 AS SELECT * FROM 成绩单;");
    for (const SourceCase& c : kSources) {
        SCOPED_TRACE(c.name);
        auto rs = Read(c.source, c.kind);
        session_->DeleteRow(*rs, Image(*rs, 1));
        EXPECT_EQ(InOrder("姓名, 语文", "成绩单"),
                  (std::vector<std::string>{"张三|80", "李四|61"}));
        Db().Exec("w", kTwinsAgain);
    }
}

// A read, an outside change and a write, in that order; the write must then fail.
struct ConflictCase {
    const char* name;
    SourceCase source;
    bool remove;         // delete the row (else update it)
    const char* behind;  // what another program does to the row after it was read
};

const char* const kChangeValue = "UPDATE 成绩单 SET 语文 = 79 WHERE 姓名 = 'zhang'";
// The column compares without regard to case, so a plain = would still take 'ZHANG' for 'zhang'
// and overwrite the other program's change. Finding a row by its old values therefore needs an
// exact comparison.
const char* const kChangeCase = "UPDATE 成绩单 SET 姓名 = 'ZHANG' WHERE 姓名 = 'zhang'";
const char* const kDeleteRow = "DELETE FROM 成绩单 WHERE 姓名 = 'zhang'";

const ConflictCase kConflicts[] = {
    {"TableUpdateValueChanged", kSources[0], false, kChangeValue},
    {"TableUpdateLetterCaseChanged", kSources[0], false, kChangeCase},
    {"TableUpdateRowDeleted", kSources[0], false, kDeleteRow},
    {"TableDeleteValueChanged", kSources[0], true, kChangeValue},
    {"TableDeleteRowDeleted", kSources[0], true, kDeleteRow},
    {"StatementUpdateValueChanged", kSources[1], false, kChangeValue},
    {"StatementUpdateLetterCaseChanged", kSources[1], false, kChangeCase},
    {"StatementDeleteRowDeleted", kSources[1], true, kDeleteRow},
    {"StoredQueryUpdateValueChanged", kSources[2], false, kChangeValue},
};

// Each case in turn, on the rows as made.
TEST_P(WriteTest, AConflictIsDetectedAndChangesNothing) {
    Make(
        "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('zhang', 80), ('李四', 61);"
        "CREATE VIEW 全部 AS SELECT * FROM 成绩单;");
    for (const ConflictCase& c : kConflicts) {
        SCOPED_TRACE(c.name);
        auto rs = Read(c.source.source, c.source.kind);
        // This has to come after the read, so that the rowset holds outdated values, and before
        // the snapshot below. The snapshot then includes the outside change, and the last
        // comparison shows that the refused write neither overwrote nor undid it.
        Db().Exec("w", c.behind);
        const auto before = InOrder("姓名, 语文", "成绩单");
        std::string message = ErrorOf([&] {
            if (c.remove) {
                session_->DeleteRow(*rs, Image(*rs, 0));
            } else {
                session_->UpdateRow(*rs, Change(Image(*rs, 0), 1, Variant(std::int16_t{99})));
            }
        });
        // Changed and deleted rows share one message, and every case expects the same wording.
        EXPECT_NE(message.find("has been changed or deleted by another user"), std::string::npos)
            << message;
        EXPECT_NE(message.find("成绩单"), std::string::npos) << message;
        EXPECT_EQ(InOrder("姓名, 语文", "成绩单"), before);
        // Puts back the rows as made, since the outside change stays in the table and would spoil
        // the next case.
        Db().Exec("w",
                  "DELETE FROM 成绩单; INSERT INTO 成绩单 VALUES ('zhang', 80), ('李四', 61);");
    }
}

TEST_P(WriteTest, AStatementsRowIsFoundByItsValuesAmongOthers) {
    Make(
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('张三', 80, 90), ('李四', 61, 75), ('王五', 60, 82);");
    // The statement leaves out one column and, with 60 not above 60, the last row. The new value
    // 50 takes the row out of the statement's own condition, so the write must not depend on that
    // condition still holding afterwards. The column that was not selected has to keep its 75.
    auto rs = Read("select 姓名, 语文 from 成绩单 where 语文 > 60", SourceKind::Statement);
    ASSERT_EQ(rs->rows.Size(), 2u);
    session_->UpdateRow(*rs, Change(Image(*rs, 1), 1, Variant(std::int16_t{50})));
    EXPECT_EQ(InOrder("姓名, 语文, 英语", "成绩单"),
              (std::vector<std::string>{"张三|80|90", "李四|50|75", "王五|60|82"}));
}

// --- inserts, constraints, the disk --------------------------------------------------------

TEST_P(WriteTest, AnInsertWritesTheChangedColumnsAndTheTableFillsInItsDefaults) {
    Make(
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT DEFAULT 0, 备注 TEXT DEFAULT '无');"
        "INSERT INTO 成绩单 (姓名) VALUES ('张三');");
    auto rs = Read("成绩单", SourceKind::Table);
    RowImage row;
    row.current = {Variant("李四"), Variant::Null(), Variant::Null()};
    // Only the name is marked as changed. The nulls beside it are not written, and the table's
    // defaults 0 and '无' take their place.
    row.changed = {true, false, false};
    EXPECT_EQ(session_->InsertRow(*rs, row), 2);
    // With no column marked, a row is still added, made wholly of defaults. The name in current is
    // ignored, so the third row has a null name.
    row.changed = {false, false, false};
    EXPECT_EQ(session_->InsertRow(*rs, row), 3);
    EXPECT_EQ(InOrder("姓名, 语文, 备注", "成绩单"),
              (std::vector<std::string>{"张三|0|无", "李四|0|无", "<null>|0|无"}));
}

// Shows why a caller must call ReadRow after InsertRow: an update finds its row by the original
// values, and those must be what the store holds, not what was sent.
TEST_P(WriteTest, AnInsertedRowIsReadBackWithItsDefaultsBeforeItIsWrittenAgain) {
    Make("CREATE TABLE SALES (编号 INTEGER PRIMARY KEY, 产品 TEXT(20), 数量 SMALLINT DEFAULT 1);");
    auto rs = Read("SALES", SourceKind::Table);
    RowImage insert;
    insert.current = {Variant::Null(), Variant("鼠标"), Variant::Null()};
    insert.changed = {false, true, false};
    std::int64_t rowid = session_->InsertRow(*rs, insert);
    ASSERT_EQ(rowid, 1);

    // The values as written are not what the store holds: the id and the default were filled in.
    RowImage stale;
    stale.rowid = rowid;
    // These originals say null for the id and the quantity, while the store holds 1 and 1. The row
    // id is right, yet the update is refused as a conflict.
    stale.original = insert.current;
    stale.current = insert.current;
    stale.changed = {false, false, false};
    stale = Change(stale, 2, Variant(std::int16_t{5}));
    EXPECT_NE(ErrorOf([&] { session_->UpdateRow(*rs, stale); }).find("changed or deleted"),
              std::string::npos);

    std::vector<Variant> stored = session_->ReadRow(*rs, rowid);
    // The values come back in their columns' kinds: the id as a 32-bit number and the default as a
    // 16-bit one. The comparison covers the kind as well as the number.
    EXPECT_EQ(stored, (std::vector<Variant>{Variant(std::int32_t{1}), Variant("鼠标"),
                                            Variant(std::int16_t{1})}));
    RowImage fresh;
    fresh.rowid = rowid;
    fresh.original = stored;
    fresh.current = stored;
    fresh.changed = {false, false, false};
    // The same change as before, now starting from the stored values, goes through.
    session_->UpdateRow(*rs, Change(fresh, 2, Variant(std::int16_t{5})));
    EXPECT_EQ(Stored("SELECT 编号, 产品, 数量 FROM SALES"), std::vector<std::string>{"1|鼠标|5"});

    // The row id is now stale. Reading by it must raise an error, not return an empty list or a
    // row of nulls.
    Db().Exec("w", "DELETE FROM SALES");
    EXPECT_NE(ErrorOf([&] { session_->ReadRow(*rs, rowid); }).find("has been deleted"),
              std::string::npos);
}

// File only: a statement's rows carry the file's row ids, by which a row is read back; the
// server's carry none (they are found again by their values), so there is nothing to read back by.
TEST_F(FileWriteTest, ReadingARowBackLeavesComputedFieldsEmpty) {
    Make("CREATE TABLE t (a SMALLINT, b SMALLINT); INSERT INTO t VALUES (1, 2);");
    auto rs = Read("select a, a + b as s from t", SourceKind::Statement);
    // The sum would be 3, but it is no column of the table, so its place holds null. The place
    // itself stays, keeping the values in line with the rowset's columns.
    EXPECT_EQ(session_->ReadRow(*rs, 1),
              (std::vector<Variant>{Variant(std::int16_t{1}), Variant::Null()}));
}

// File only: a table made WITHOUT ROWID is SQLite's own kind of table.
TEST_F(FileWriteTest, ATableWithoutRowidIsWrittenByItsKey) {
    Make(
        "CREATE TABLE 部门 (代码 TEXT PRIMARY KEY, 名称 TEXT) WITHOUT ROWID;"
        "INSERT INTO 部门 VALUES ('B01', '总务部'), ('C01', '销售一部');");
    auto rs = Read("部门", SourceKind::Table);
    EXPECT_FALSE(rs->hasRowid);
    // With no row id, the row is found by what the image holds, its key included.
    session_->UpdateRow(*rs, Change(Image(*rs, 1), 1, Variant("销售部")));
    RowImage insert;
    insert.current = {Variant("D01"), Variant("研发部")};
    insert.changed = {true, true};
    // SQLite has no row id to report for such a table, so callers must be ready for kNoRowid after
    // a successful insert.
    EXPECT_EQ(session_->InsertRow(*rs, insert), provider::kNoRowid);
    // This image comes from the first read; the update and the insert left its row alone, so it
    // still matches.
    session_->DeleteRow(*rs, Image(*rs, 0));
    EXPECT_EQ(QueryOne("w.mdb", "SELECT group_concat(代码 || 名称) FROM 部门"),
              "C01销售部,D01研发部");
}

// The write is a function of the session and the rowset because the cases are built before any
// fixture exists. Each text in mentions must occur in the error message.
struct RefusalCase {
    const char* name;
    std::function<void(provider::Session&, const Rowset&)> write;
    std::vector<std::string> mentions;
};

const char* const kRules =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) NOT NULL UNIQUE,"
    "                    语文 SMALLINT CHECK (语文 BETWEEN 0 AND 100), 备注 TEXT);"
    "INSERT INTO 成绩单 VALUES ('张三', 80, NULL), ('李四', 61, NULL);";

// Marks all three columns as changed, so a null is really written and does not fall back to a
// default; the NOT NULL case depends on this. No row id or original values are set, as a new row
// has none to be found by.
RowImage NewRow(const Variant& name, const Variant& score, const Variant& note) {
    RowImage row;
    row.current = {name, score, note};
    row.changed = {true, true, true};
    return row;
}

// Each case breaks a single rule, so the message can't come from another one: a null name with a
// valid score, a name already present with a valid score, and a score of 101, one past the limit,
// on an existing row. Inserts and updates are both covered.
const RefusalCase kRefusals[] = {
    {"NotNull",
     [](provider::Session& s, const Rowset& rs) {
         s.InsertRow(rs, NewRow(Variant::Null(), Variant(std::int16_t{1}), Variant::Null()));
     },
     {"refused by table '成绩单'", "NOT NULL constraint failed"}},
    {"Unique",
     [](provider::Session& s, const Rowset& rs) {
         s.InsertRow(rs, NewRow(Variant("张三"), Variant(std::int16_t{1}), Variant::Null()));
     },
     {"refused by table '成绩单'", "UNIQUE constraint failed"}},
    {"Check",
     [](provider::Session& s, const Rowset& rs) {
         s.UpdateRow(rs, Change(Image(rs, 0), 1, Variant(std::int16_t{101})));
     },
     {"refused by table '成绩单'", "CHECK constraint failed"}},
};

// Each refusal in turn: none changes anything, so each finds the rows as made.
TEST_P(WriteTest, ARefusalIsReportedClearlyAndChangesNothing) {
    Make(kRules);
    // One read serves all the cases. Since no refusal changes a row, the image the last case takes
    // from it still matches the store.
    auto rs = Read("成绩单", SourceKind::Table);
    const auto before = InOrder("*", "成绩单");
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        std::string message = ErrorOf([&] { c.write(*session_, *rs); });
        for (const std::string& m : c.mentions) {
            EXPECT_NE(message.find(m), std::string::npos) << message << " lacks " << m;
        }
        EXPECT_EQ(InOrder("*", "成绩单"), before);
    }
}

// File only: the disk is full when the file may grow no further (PRAGMA max_page_count).
TEST_F(FileWriteTest, AFullDiskIsReportedClearlyAndChangesNothing) {
    Make(kRules);
    auto rs = Read("成绩单", SourceKind::Table);
    auto before = Query("w.mdb", "SELECT rowid, * FROM 成绩单");
    std::string message = ErrorOf([&] {
        // SQLite does not lower the limit below the file's present size, so 1 means no further
        // growth. The limit belongs to a connection, so it must be set through the session that
        // does the insert. The note of 100000 characters can't fit in the pages already there and
        // forces the file to grow.
        session_->Open("PRAGMA max_page_count = 1", SourceKind::Statement, {});
        session_->InsertRow(*rs, NewRow(Variant("王五"), Variant(std::int16_t{1}),
                                        Variant(std::string(100000, 'x'))));
    });
    for (const char* m : {"The disk is full", "w.mdb"}) {
        EXPECT_NE(message.find(m), std::string::npos) << message << " lacks " << m;
    }
    // The row ids are compared too, so neither a partly written row nor a renumbered one would go
    // unnoticed.
    EXPECT_EQ(Query("w.mdb", "SELECT rowid, * FROM 成绩单"), before);
}

// --- what cannot be written ----------------------------------------------------------------

TEST_P(WriteTest, AComputedFieldAndAJoinedResultCannotBeChanged) {
    Make(
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT);"
        "INSERT INTO 成绩单 VALUES ('张三', 80, 90);"
        "CREATE TABLE 通讯录 (姓名 TEXT(10), 电话 TEXT(20));"
        "INSERT INTO 通讯录 VALUES ('张三', '010-1234');");
    // The sum belongs to no stored column, so the refusal concerns one field and names it by its
    // alias. For the join below, the whole result is read-only, even though the phone number comes
    // straight from one table.
    auto computed = Read("select 姓名, 语文 + 英语 as 总分 from 成绩单", SourceKind::Statement);
    std::string field = ErrorOf([&] {
        session_->UpdateRow(*computed, Change(Image(*computed, 0), 1, Variant(std::int32_t{1})));
    });
    EXPECT_NE(field.find("'总分' cannot be changed"), std::string::npos) << field;

    auto join = Read("select 成绩单.姓名, 电话 from 成绩单, 通讯录 where 成绩单.姓名 = 通讯录.姓名",
                     SourceKind::Statement);
    std::string joined =
        ErrorOf([&] { session_->UpdateRow(*join, Change(Image(*join, 0), 1, Variant("x"))); });
    EXPECT_NE(joined.find("read-only"), std::string::npos) << joined;
    EXPECT_EQ(Stored("SELECT 电话 FROM 通讯录"), std::vector<std::string>{"010-1234"});
}

// Inside a quoted name a double quote is written twice, so the table is really called a"b and its
// first column c"d. Read takes the bare name, which leaves the quoting to the provider; a name put
// in unchanged would break the statement.
TEST_P(WriteTest, NamesThatNeedQuotingAreWrittenAsNames) {
    Make(
        "CREATE TABLE \"a\"\"b\" (\"c\"\"d\" TEXT, \"e f\" SMALLINT);"
        "INSERT INTO \"a\"\"b\" VALUES ('x', 1);");
    auto rs = Read("a\"b", SourceKind::Table);
    session_->UpdateRow(*rs, Change(Image(*rs, 0), 0, Variant("y")));
    EXPECT_EQ(Stored("SELECT \"c\"\"d\", \"e f\" FROM \"a\"\"b\""),
              std::vector<std::string>{"y|1"});
}

// Needed for the WriteTest cases to run at all, since googletest runs a TEST_P only once its suite
// is instantiated. RoundTrip has its own instantiation above, and the TEST_F cases need none.
DBSUITE_ON_BOTH_STORES(WriteTest);

}  // namespace
