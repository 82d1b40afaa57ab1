// Every column kind at its limits: written through the provider, read with SQLite and through
// the provider again; what a kind cannot store exactly is refused with the file unchanged; and
// cells that another tool filled with what their kind cannot hold open as their stored text and
// stay as they are until changed. The values at and beyond the limits run over both stores
// (tests/testcore/on_both.h, KindLimits); the rest is about the file alone (LimitsTest), each
// saying why.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <ostream>

#include "base/convert.h"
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

const char* const kKinds =
    "CREATE TABLE kinds (t TEXT(50), s SMALLINT, i INTEGER, d DOUBLE PRECISION, c CURRENCY, dt "
    "DATETIME,"
    "                    b BOOLEAN);";
const char* const kColumns[] = {"t", "s", "i", "d", "c", "dt", "b"};

class KindLimits : public providertest::StoreSessionTest {
protected:
    std::unique_ptr<Rowset> Read() { return StoreSessionTest::Read("kinds", SourceKind::Table); }
    // typeof() and the value of column `col` of the first row, as SQLite gives them (file only).
    std::string SqliteStored(size_t col) {
        auto rows = Stored(std::string("SELECT typeof(") + kColumns[col] + ") || ':' || " +
                           kColumns[col] + " FROM kinds ORDER BY rowid");
        return rows.empty() ? "" : rows[0];
    }
};

class LimitsTest : public providertest::SessionTest {
protected:
    LimitsTest() : SessionTest("k.mdb") {}
    // The table of kinds, as the session reads it.
    std::unique_ptr<Rowset> Read() { return SessionTest::Read("kinds", SourceKind::Table); }
    // typeof() and the value of column `col` of the first row, as SQLite gives them.
    std::string Stored(size_t col) {
        auto rows = Query("k.mdb", std::string("SELECT typeof(") + kColumns[col] + ") || ':' || " +
                                       kColumns[col] + " FROM kinds ORDER BY rowid");
        return rows.empty() ? "" : rows[0][0];
    }
};

struct LimitCase {
    const char* name;
    size_t column;
    Variant value;
    const char* stored;  // typeof ':' value, as SQLite writes it
};

// clang-format off
const LimitCase kAtTheLimit[] = {
    {"EmptyText", 0, Variant(""), "text:"},
    {"SmallIntLowest", 1, Variant(std::int16_t{-32768}), "integer:-32768"},
    {"SmallIntHighest", 1, Variant(std::int16_t{32767}), "integer:32767"},
    {"IntegerLowest", 2, Variant(std::int32_t{INT32_MIN}), "integer:-2147483648"},
    {"IntegerHighest", 2, Variant(std::int32_t{INT32_MAX}), "integer:2147483647"},
    {"DoubleLargest", 3, Variant(DBL_MAX), "real:1.79769313486232e+308"},
    {"DoubleMostNegative", 3, Variant(-DBL_MAX), "real:-1.79769313486232e+308"},
    {"DoubleSmallest", 3, Variant(std::numeric_limits<double>::denorm_min()),
              "real:4.94065645841247e-324"},
    {"CurrencyLargestWhole", 4, Variant(base::Currency{922337203685477LL * 10000}),
              "integer:922337203685477"},
    {"CurrencyMostNegativeWhole", 4, Variant(base::Currency{-922337203685477LL * 10000}),
              "integer:-922337203685477"},
    {"CurrencyLargeWithDecimals", 4, Variant(base::Currency{999999999999999LL}),
              "real:99999999999.9999"},
    {"CurrencySmallestStep", 4, Variant(base::Currency{-1}), "real:-0.0001"},
    {"DateFirst", 5, Variant(base::DateTime{-693593.0}), "text:0001-01-01 00:00:00"},
    {"DateLast", 5, Variant(base::DateTime{2958465.0 + 86399.999 / 86400}),
              "text:9999-12-31 23:59:59.999"},
    {"True", 6, Variant(true), "integer:1"},
    {"False", 6, Variant(false), "integer:0"},
};
// clang-format on

// Each value in turn, in a row of its own.
TEST_P(KindLimits, AValueAtTheLimitIsStoredAndReadBackUnchanged) {
    Make(kKinds);
    for (const LimitCase& k : kAtTheLimit) {
        SCOPED_TRACE(k.name);
        Db().Exec("w", "DELETE FROM kinds");
        auto rs = Read();
        RowImage insert;
        insert.current.assign(rs->columns.size(), Variant::Null());
        insert.changed.assign(rs->columns.size(), false);
        session_->InsertRow(*rs, Change(insert, k.column, k.value));
        // How SQLite stored it is the file's alone.
        if (!OnServer()) {
            EXPECT_EQ(SqliteStored(k.column), k.stored);
        }

        auto again = Read();
        ASSERT_EQ(again->rows.Size(), 1u);
        EXPECT_EQ(again->rows.Get(0, k.column), k.value)
            << "read as " << static_cast<int>(again->rows.Get(0, k.column).Type()) << " "
            << base::VarToStr(again->rows.Get(0, k.column));
        // The value read finds its own row: another column of it is written.
        const size_t other = k.column == 0 ? 1 : 0;
        const Variant written = other == 0 ? Variant("found") : Variant(std::int16_t{5});
        session_->UpdateRow(*again, Change(Image(*again, 0), other, written));
        auto after = Read();
        ASSERT_EQ(after->rows.Size(), 1u);
        EXPECT_EQ(after->rows.Get(0, other), written);
        EXPECT_EQ(after->rows.Get(0, k.column), k.value);
        if (!OnServer()) {
            EXPECT_EQ(SqliteStored(k.column), k.stored);
        }
    }
}

struct RefusedCase {
    const char* name;
    size_t column;
    Variant value;
    const char* why;  // part of the message
};

// clang-format off
const RefusedCase kBeyondTheLimit[] = {
    {"SmallIntAbove", 1, Variant(std::int32_t{32768}), "32768"},
    {"SmallIntFraction", 1, Variant(2.5), "whole number"},
    {"IntegerAbove", 2, Variant(2147483648.0), "2147483648"},
    {"DoubleNotANumber", 3, Variant(std::numeric_limits<double>::quiet_NaN()),
                "finite"},
    {"DoubleInfinite", 3, Variant(std::numeric_limits<double>::infinity()), "finite"},
    {"CurrencyFromAHugeDouble", 4, Variant(1e20), "out of the range"},
    {"CurrencyBeyondExactStorage", 4, Variant(base::Currency{INT64_MAX}),
                "922337203685477.5807"},
    {"DateBeforeYearOne", 5, Variant(base::DateTime{-693594.0}), "out of the range"},
    {"DateAfter9999", 5, Variant(base::DateTime{2958466.0}), "out of the range"},
    {"TextIntoBoolean", 6, Variant("yes"), "true or false"},
};
// clang-format on

// Each refusal in turn: none writes, so each finds the row as made.
TEST_P(KindLimits, AValueBeyondTheLimitIsRefusedNamingTheFieldAndNothingIsWritten) {
    Make(std::string(kKinds) + "INSERT INTO kinds VALUES ('x', 1, 1, 1, 1, '2024-01-01', 1);");
    auto rs = Read();
    const auto before = InOrder("*", "kinds");
    for (const RefusedCase& k : kBeyondTheLimit) {
        SCOPED_TRACE(k.name);
        try {
            session_->UpdateRow(*rs, Change(Image(*rs, 0), k.column, k.value));
            ADD_FAILURE() << "the write succeeded: " << InOrder("*", "kinds")[0];
        } catch (const base::EProviderError& e) {
            EXPECT_NE(e.Message().find(std::string("'") + kColumns[k.column] + "'"),
                      std::string::npos)
                << e.Message();
            EXPECT_NE(e.Message().find(k.why), std::string::npos) << e.Message();
        }
        EXPECT_EQ(InOrder("*", "kinds"), before);
    }
}

// --- values another tool stored that their kind cannot hold ---------------------------------

struct ForeignCase {
    const char* name;
    size_t column;
    const char* literal;  // as SQL writes it
    const char* text;     // what the provider reads
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

// File only: a value SQLite let another tool store in a column of a kind that cannot hold it; a
// server's column holds only its own kind.
class ForeignValue : public LimitsTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignValue, OpensAsItsTextAndStaysUntilChanged) {
    const ForeignCase& k = GetParam();
    Make(std::string(kKinds) + "INSERT INTO kinds (t, " + kColumns[k.column] + ") VALUES ('a', " +
         k.literal + "); INSERT INTO kinds (t) VALUES ('b');");
    const std::string stored = Stored(k.column);
    auto rs = Read();
    ASSERT_EQ(rs->rows.Size(), 2u);
    EXPECT_EQ(rs->rows.Get(0, k.column), Variant(std::string(k.text)));

    // Another column of the row is written: the row is found, the foreign value left alone.
    session_->UpdateRow(*rs, Change(Image(*rs, 0), 0, Variant("changed")));
    EXPECT_EQ(QueryOne("k.mdb", "SELECT t FROM kinds WHERE rowid = 1"), "changed");
    EXPECT_EQ(Stored(k.column), stored);
    rs = Read();
    EXPECT_EQ(rs->rows.Get(0, k.column), Variant(std::string(k.text)));

    // Deleting the row finds it by the same identity.
    session_->DeleteRow(*rs, Image(*rs, 0));
    EXPECT_EQ(QueryOne("k.mdb", "SELECT group_concat(t) FROM kinds"), "b");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, ForeignValue, ::testing::Values(
    ForeignCase{"ChineseNumeralInSmallInt", 1, "'八十'", "八十"},
    ForeignCase{"TooLargeForSmallInt", 1, "99999999999", "99999999999"},
    ForeignCase{"FractionInSmallInt", 1, "3.75", "3.75"},
    ForeignCase{"BlobInSmallInt", 1, "x'E585AB'", "八"},
    ForeignCase{"EmptyTextInSmallInt", 1, "''", ""},
    ForeignCase{"TooLargeForInteger", 2, "3000000000", "3000000000"},
    ForeignCase{"TextInDouble", 3, "'n/a'", "n/a"},
    ForeignCase{"InfinityInDouble", 3, "9e999", "Inf"},
    ForeignCase{"TooLargeForCurrency", 4, "1e20", "1.0e+20"},
    ForeignCase{"TooManyUnitsForCurrency", 4, "922337203685478", "922337203685478"},
    ForeignCase{"ImpossibleDate", 5, "'2024-02-31'", "2024-02-31"},
    ForeignCase{"WordInDate", 5, "'later'", "later"},
    ForeignCase{"DateAfterABlank", 5, "' 2024-12-31 10:00'", " 2024-12-31 10:00"},
    ForeignCase{"JulianDayPastTheRange", 5, "9999999", "9999999"},
    ForeignCase{"WordInBoolean", 6, "'yes'", "yes"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// File only: a file may hold a date as a Julian day number.
TEST_F(LimitsTest, AJulianDayNumberReadsAsItsDateToTheMillisecond) {
    Make(std::string(kKinds) +
         "INSERT INTO kinds (dt) VALUES (2415018.5), (2415018.25), (2415018.4999999999),"
         "                               (2460375.0), (1721425.5);");
    auto rs = Read();
    ASSERT_EQ(rs->rows.Size(), 5u);
    EXPECT_EQ(rs->rows.Get(0, 5), Variant(base::DateTime{0.0}));
    EXPECT_EQ(rs->rows.Get(1, 5), Variant(base::DateTime{-1.75}));  // 1899-12-29 18:00
    EXPECT_EQ(rs->rows.Get(2, 5), Variant(base::DateTime{0.0})) << "rounds up into the next day";
    EXPECT_EQ(rs->rows.Get(3, 5), Variant(base::DateTime{45356.5}));    // 2024-03-05 12:00
    EXPECT_EQ(rs->rows.Get(4, 5), Variant(base::DateTime{-693593.0}));  // 0001-01-01
}

// File only: the values are stored as SQLite's reals and texts, rounded as SQLite rounds them.
// Values whose last digits a careless reader or writer would change: each row is still found
// by its values read, and a value that cannot be written back exactly is refused, not changed.
TEST_F(LimitsTest, ValuesAtTheEdgeOfTheirPrecisionStillFindTheirRow) {
    Make(std::string(kKinds) +
         "INSERT INTO kinds (t, dt) VALUES ('a', 2460375.123456789);"
         "INSERT INTO kinds (t, dt) VALUES ('b', '2024-12-31 23:59:59.9999');"
         "INSERT INTO kinds (t, c) VALUES ('c', 549777087398031.94);");
    auto rs = Read();
    ASSERT_EQ(rs->rows.Size(), 3u);
    EXPECT_EQ(rs->rows.Get(1, 5).AsString(), "2025-01-01") << "rounded as SQLite rounds it";
    for (size_t row = 0; row < 3; ++row) {
        session_->UpdateRow(*rs, Change(Image(*rs, row), 1, Variant(std::int16_t{1})));
    }
    EXPECT_EQ(QueryOne("k.mdb", "SELECT group_concat(s) FROM kinds"), "1,1,1");
    const std::string price =
        QueryOne("k.mdb", "SELECT printf('%!.17g', c) FROM kinds WHERE t = 'c'");
    try {
        session_->UpdateRow(*rs, Change(Image(*rs, 2), 4, rs->rows.Get(2, 4)));
        ADD_FAILURE() << "written as " << QueryOne("k.mdb", "SELECT c FROM kinds WHERE t = 'c'");
    } catch (const base::EProviderError& e) {
        EXPECT_NE(e.Message().find("exactly"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(QueryOne("k.mdb", "SELECT printf('%!.17g', c) FROM kinds WHERE t = 'c'"), price);
    EXPECT_EQ(price, "549777087398031.94");
}

// File only: a foreign value, as in ForeignValue.
TEST_F(LimitsTest, AForeignValueIsReplacedOnlyByAValueOfTheKind) {
    Make(std::string(kKinds) + "INSERT INTO kinds (t, s) VALUES ('a', '八十');");
    auto rs = Read();
    session_->UpdateRow(*rs, Change(Image(*rs, 0), 1, Variant(std::int16_t{80})));
    EXPECT_EQ(Stored(1), "integer:80");
    EXPECT_EQ(Read()->rows.Get(0, 1), Variant(std::int16_t{80}));
}

// File only: a default of a kind its column cannot hold, which a server refuses to make.
TEST_F(LimitsTest, ARowInsertedWithAForeignDefaultIsReadBackAsStored) {
    Make("CREATE TABLE kinds (t TEXT(50), s SMALLINT DEFAULT 'none');");
    auto rs = Read();
    RowImage insert;
    insert.current = {Variant("new"), Variant::Null()};
    insert.changed = {true, false};
    const std::int64_t rowid = session_->InsertRow(*rs, insert);
    auto row = session_->ReadRow(*rs, rowid);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[1], Variant("none"));
}

DBSUITE_ON_BOTH_STORES(KindLimits);

}  // namespace
