// The database provider: opens the .mdb files (SQLite databases) named by a connection string,
// runs tables, stored queries and statements, and writes changed rows back one at a time.
//
// Public interface only; the SQLite implementation lives in sqlite_session.cpp. Tests replace
// the session factory with one of their own (SetSessionFactory) to inject faults.
//
// Contract of every call: on failure it throws base::EProviderError whose message names what
// failed (the file, the table or query, the field, or the statement's fault as SQLite reports
// it) and changes nothing.
//
// Values, by column kind (cell_codec.h has the whole table):
//   kind      variant read           stored in the file as
//   Text,Memo text (UTF-8)           TEXT
//   SmallInt  16-bit integer         INTEGER
//   Integer   32-bit integer         INTEGER
//   Double    double                 REAL
//   Currency  base::Currency         the amount in units: INTEGER when whole, else REAL with at
//                                    most four decimals (a CURRENCY column has SQLite's numeric
//                                    affinity, so 12.5 is stored as 12.5 and 12.0 as 12)
//   DateTime  base::DateTime         TEXT 'YYYY-MM-DD HH:MM:SS' (".mmm" only when the seconds
//                                    have a fraction); a number found there is read as a Julian
//                                    day, SQLite's convention
//   Boolean   bool                   INTEGER 1 or 0 (any non-zero number reads as true)
// NULL is a null variant in every kind. Declare long texts LONGTEXT (or TEXT), not MEMO: SQLite
// gives a column declared MEMO numeric affinity, which would store the text "1.50" as 1.5.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "provider/rowstore.h"
#include "provider/sql_scan.h"
#include "provider/types.h"

namespace provider {

// The provider name that connection strings must give.
inline constexpr const char* kProviderName = "Microsoft.Jet.OLEDB.4.0";

// "key=value" pairs separated by ";". Keys keep their spelling; blanks around keys and unquoted
// values are dropped; values are unquoted (a value in double quotes, or in single quotes, may
// hold ";"; two quotes inside stand for one, and "" alone is empty). Empty pairs (";;", a final
// ";") are skipped. Malformed text (a pair without "=", a value without a key, an unterminated
// quote, text after a closing quote) throws EProviderError.
std::vector<std::pair<std::string, std::string>> ParseConnectionString(const std::string& text);
// The value of `key` (matched regardless of case), or nullopt. A key given twice takes its last
// value.
std::optional<std::string> FindConnectionValue(
    const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key);

// A positional parameter ("?" in a statement), with the type the caller declares for it.
struct Param {
    base::Variant value;  // null matches nothing in a comparison
    ColumnType type = ColumnType::Text;
    int size = 0;
};

// What running a statement would do beyond reading: change the open database, or write a file
// (another database, a copy of this one).
enum class StatementEffect { None, ChangesDatabase, WritesFile };

// What a source is.
enum class SourceKind {
    Table,      // a table (or stored query) by name
    Statement,  // an SQL statement
    Auto,       // a table or stored query when one has that name, else a statement
};

// The rows of a result that are still to be read into its store (see Rowset::feed).
class RowFeed {
public:
    virtual ~RowFeed() = default;
    // The rows the result has in all, read or not, in the state of the file the rows come from. A
    // feed counts them at the open, or only when their number is first asked for (Rowset::ReadTo
    // asks before it reads on); a read of the rest (Read) never asks, so a result read to its end
    // before anyone asks is never counted. A count made when asked throws as Read does, but the
    // feed goes on.
    virtual size_t Total() const = 0;
    // True once the last row is read, or once a read failed.
    virtual bool Done() const = 0;
    // Reads up to `count` more rows into the store. Throws base::EProviderError when the file
    // fails; the feed is then done, and the result holds the rows read before.
    virtual void Read(size_t count) = 0;
    // The result's last rows, read ahead of the rows before them, from the same state of the file:
    // at least the last `count` of them, read now when they are not yet. Row i of the store given
    // is the result's row Total() - 1 - i. Null when this feed cannot read ahead (or not that
    // far); the rows are then read in order. Throws as Read does, but the feed goes on.
    virtual const RowStore* LastRows([[maybe_unused]] size_t count) { return nullptr; }
};

// An open result: its columns, its rows, and where rows are written back.
struct Rowset {
    std::vector<Column> columns;
    RowStore rows{{}};
    // Rows not read yet, or null. A table or view opened by name, and a query, reads at once
    // only its first rows (enough for a window), counts the others (at the open, or when their
    // number is first asked for: RowFeed::Total), and holds the file in the state it had at that
    // moment until it has read them: every row belongs to one state of the file and the count
    // stays exact. The rest is read when a row of it is asked for (ReadTo), while the application
    // waits for events (ReadPendingRows), and before anything is written through any session, so
    // that the reading never meets a change of its own process.
    std::unique_ptr<RowFeed> feed;
    // The one base table that changes are written to; empty when the result is read-only.
    std::string baseTable;
    // True when every row carries its base table's row id; else rows are found again by their
    // original values (never more than one row is changed).
    bool hasRowid = false;

    // The rows the result has, read or not.
    size_t Total() const { return Complete() ? rows.Size() : feed->Total(); }
    bool Complete() const { return !feed || feed->Done(); }
    // Reads on until row `row` is read (or the result ends). Throws as RowFeed::Read does.
    void ReadTo(size_t row);
    // The store that holds row `row` (< Total()) and the row's index in it: the rows read in
    // order, or, for a row near the end while the rest is still being read, the last rows read
    // ahead of the others (RowFeed::LastRows), so that the end of a long result shows at once;
    // else it reads on up to the row. The store is null when the file failed before the row was
    // read. Throws as RowFeed::Read does.
    std::pair<const RowStore*, size_t> Find(size_t row);
    // Reads every row not read yet.
    void ReadAll();
};

// The result of opening a source: rows, or, for an action statement, the count it changed.
struct OpenResult {
    std::unique_ptr<Rowset> rowset;  // null when the statement returns no rows
    std::int64_t rowsAffected = 0;
};

// One row as it was read and as it is to be written back.
struct RowImage {
    std::int64_t rowid = kNoRowid;
    std::vector<base::Variant> original;  // per column, the values as read (empty for an insert)
    std::vector<base::Variant> current;   // per column, the values to write
    std::vector<bool> changed;            // per column, written by an update or insert
};

// One condition of Session::MatchingRows: the text of result column `column` equals `text` byte
// for byte, as the row's cell reads into the store; an empty text asks for null or the empty text.
struct TextMatch {
    size_t column = 0;
    std::string text;
};

// One open database file.
class Session {
public:
    virtual ~Session() = default;
    // The file as the connection string named it.
    virtual const std::string& FileName() const = 0;
    // True when the file may only be read: every write then fails with a clear message.
    virtual bool ReadOnly() const = 0;
    // The rules by which the database reads a statement's text (strings, names, comments), so
    // that the data components find their ":name" markers where the database would. SQLite's
    // by default.
    virtual SqlDialect Dialect() const { return {}; }

    // Opens a table, stored query or statement with positional parameters. An action
    // statement is carried out and reported with rowset null and its rowsAffected.
    virtual OpenResult Open(const std::string& source, SourceKind kind,
                            const std::vector<Param>& params) = 0;

    // Writes back one changed row. Fails, changing nothing, when the row was changed or
    // deleted since it was read, when the result is read-only, or when the file refuses.
    virtual void UpdateRow(const Rowset& rowset, const RowImage& row) = 0;
    // Inserts one row into the base table; returns its row id (kNoRowid when it has none).
    // The columns not written take the table's defaults (an INTEGER PRIMARY KEY its new id):
    // read the row back with ReadRow before it is written again, or its original values will
    // not match the file.
    virtual std::int64_t InsertRow(const Rowset& rowset, const RowImage& row) = 0;
    // The row of the base table with row id `rowid` as the file now holds it, one value per
    // column of `rowset` (computed columns null). Fails when the table has no row ids or the
    // row is gone. Sessions that cannot read a row back (test doubles) keep this default,
    // which fails.
    virtual std::vector<base::Variant> ReadRow(const Rowset& rowset, std::int64_t rowid);
    // Deletes one row; fails, changing nothing, when it was changed or deleted since read.
    virtual void DeleteRow(const Rowset& rowset, const RowImage& row) = 0;
    // The rows of `rowset`, opened from `source` of `kind` by this session and still being read,
    // whose text columns hold the texts of `matches`: found by the file's own scan, in the state of
    // the file the rest is read from, in the rowset's order, each with its row id and its cells
    // read as the rowset reads them. Null when this session cannot find them so (the caller then
    // reads every row and matches them itself). Throws as reading the rowset does. Sessions that
    // cannot keep this default, which gives null.
    virtual std::unique_ptr<RowStore> MatchingRows(const std::string& source, SourceKind kind,
                                                   const Rowset& rowset,
                                                   const std::vector<TextMatch>& matches);
    // True when running `sql` would change the database (an action statement). A text that does
    // not compile counts as not changing anything: opening it reports its fault. Sessions that
    // cannot tell (test doubles) keep this default, false.
    virtual bool ChangesData(const std::string& sql);
    // What running `sql` would do (see StatementEffect); a text that does not compile is None.
    // Sessions that cannot tell keep this default, which follows ChangesData.
    virtual StatementEffect Effect(const std::string& sql);
};

// The results that are still being read, across every session of the process (used on the thread
// that opened them). ReadPendingRows reads up to `count` rows of them and returns true while any
// remain; the application calls it while it waits for events, so that a file is not held for
// reading longer than needed. The hook is called each time a result begins to wait for its rows.
// FinishPendingReads reads them all to their end (throws as RowFeed::Read does).
bool ReadPendingRows(size_t count);
void SetPendingRowsHook(std::function<void()> hook);
void FinishPendingReads();

// Opens a session from a connection string: checks the provider name, then opens the file that
// `Data Source` names, relative to the current directory. A missing file is reported with its
// name and never created; a file that is no database (empty, foreign, truncated, damaged) is
// reported as such; a file the user may only read opens read-only.
std::unique_ptr<Session> OpenSession(const std::string& connectionString);

// Replaces the factory that OpenSession uses (tests); an empty function restores the real one.
using SessionFactory = std::function<std::unique_ptr<Session>(const std::string& connectionString)>;
void SetSessionFactory(SessionFactory factory);

}  // namespace provider
