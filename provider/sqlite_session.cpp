// The provider's session on one .mdb file, which is a SQLite database (interface in provider.h).
//
// Text comparison: the provider leaves SQLite's collations as the schema declares them and adds
// none of its own. The sample databases declare every text column COLLATE NOCASE, so that on
// them comparisons, IN, and ORDER BY ignore the letter case of A-Z, as the programs' users
// expect of these databases; a user's own file compares as its own schema says (SQLite's
// default is byte for byte). Only the provider's own row identity (row_writer.h) compares byte
// for byte on purpose, so that a change of letter case made by someone else is noticed.
//
// Opening, in order: the provider name; the Data Source, made absolute against the current
// folder (so that a later change of folder does not move the session); the file checked before
// SQLite sees it (database_file.h), never created; SQLite opened read-write, or read-only when
// the user may not change the file or its folder; a busy timeout of kBusyTimeoutMs, so that a
// file locked by another program is waited for a moment, then reported; the schema read once,
// so that a damaged file is reported at open. The default rollback journal is kept.
//
// Tables and views by name: a table read in row id order (when it has row ids); each reads its
// first kFirstRows rows at once, its count when first asked for (unless the open must read every
// value of a column to learn its kind), and the rest as provider.h says of Rowset::feed; a table's
// last rows may be read ahead, in reverse row id order, and a table's rows whose texts match given
// ones found by the file's own scan (MatchingRows), both while the rest is still to be read. Before
// it writes, and before a statement that is not a plain query, a session reads the rest of every
// result of the process still being read; as it closes, the rest of its own.
//
// Statements: a query reads its first kFirstRows rows and counts the others in the same state of
// the file (the query as a subquery of a count), as a table does; the rest follows as provider.h
// says of Rowset::feed. A column with no declared kind takes its kind from all its values: they
// are stepped through with the count (result_reader.h). A query that cannot be counted so, or
// that may give other rows when run again (random(), the time, also through a view), is read at
// once. A query that is every column of one table, scanned in row id order ("SELECT * FROM
// name"), has its last rows read ahead as the table's. One text is one statement. Text after it
// other than blanks, line breaks, ";" and comments is refused, so that a text never runs a second
// statement unseen; an empty text is refused. Parameters are positional
// ("?") and bound, never spliced into the text. A statement that attaches or makes a file of its
// own (ATTACH, VACUUM INTO) names that file when it fails.
#include "provider/sqlite_session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/exceptions.h"
#include "provider/cell_codec.h"
#include "provider/database_file.h"
#include "provider/result_reader.h"
#include "provider/row_writer.h"
#include "provider/sql_scan.h"
#include "provider/sql_text.h"
#include "provider/sqlite_handle.h"
#include "provider/statement_effect.h"
#include "provider/table_info.h"

namespace provider {

namespace {

constexpr int kBusyTimeoutMs = 2000;
// Rows of a table read when it opens; the rest follows while it is used (see Rowset::feed).
constexpr size_t kFirstRows = 1024;

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

std::string AbsolutePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) {
        throw base::EProviderError("Cannot open the file '" + name +
                                   "': the current folder cannot be read");
    }
    std::string folder = buf;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// One word with no blank, quote, bracket or operator: how a table or query name is written.
bool IsBareName(const std::string& text) {
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (c <= ' ' || std::strchr("'\"()[];,.*=<>+-/%|&!", c) != nullptr)
            return false;
    }
    return true;
}

// The database file an ATTACH or VACUUM ... INTO statement opens or makes; its name when the
// statement gives it as a string or as its first parameter.
struct StatementFile {
    enum class Kind { None, Attached, Written };
    Kind kind = Kind::None;
    std::string name;
};

StatementFile FileOfStatement(const std::string& text, const std::vector<Param>& params) {
    const std::vector<SqlToken> tokens = LeadingTokens(text, 4);
    auto isWord = [&](size_t i, const char* word) {
        return i < tokens.size() && tokens[i].kind == SqlToken::Kind::Word &&
               EqualsNoCase(std::string(tokens[i].text), word);
    };
    StatementFile file;
    size_t at = 0;
    if (isWord(0, "ATTACH")) {
        file.kind = StatementFile::Kind::Attached;
        at = isWord(1, "DATABASE") ? 2 : 1;
    } else if (isWord(0, "VACUUM") && (isWord(1, "INTO") || isWord(2, "INTO"))) {
        file.kind = StatementFile::Kind::Written;
        at = isWord(1, "INTO") ? 2 : 3;
    } else {
        return file;
    }
    if (at < tokens.size() && tokens[at].kind == SqlToken::Kind::String) {
        file.name = StringValue(tokens[at].text);
    } else if (at < tokens.size() && tokens[at].text == "?" && !params.empty() &&
               params[0].value.Type() == base::VarType::String) {
        file.name = params[0].value.String();
    }
    return file;
}

// The query without the blanks and the ";" that may end it.
std::string_view QueryBody(std::string_view query) {
    size_t end = query.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(query[end - 1]))) {
        --end;
    }
    if (end > 0 && query[end - 1] == ';') {
        --end;
    }
    return query.substr(0, end);
}

// A statement that counts the rows a query gives: the query as a subquery, on lines of its own
// so that a comment at its end ends there.
std::string CountStatement(std::string_view query) {
    return "SELECT count(*) FROM (\n" + std::string(QueryBody(query)) + "\n)";
}

// A statement that gives some columns of the rows a query gives, for ReadOptions::learntColumnsSql:
// the query as a common table expression whose columns are named by their places. Nothing when
// the query itself names the expression's name, which it would then mean.
std::function<std::string(const std::vector<size_t>&)> LearntColumnsStatement(
    std::string_view query, int columnCount) {
    static constexpr std::string_view kName = "learnt_rows";
    std::string lower(query);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(kName) != std::string::npos) {
        return {};
    }
    std::string head = "WITH " + std::string(kName) + "(";
    for (int c = 0; c < columnCount; ++c) {
        head += (c ? ",c" : "c") + std::to_string(c);
    }
    head += ") AS (\n" + std::string(QueryBody(query)) + "\n) SELECT ";
    return [head](const std::vector<size_t>& columns) {
        std::string sql = head;
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ",c" : "c") + std::to_string(columns[i]);
        }
        return sql + " FROM " + std::string(kName);
    };
}

// False for a query whose rows may differ from one run to the next: it calls random(), asks for
// the time (CURRENT_TIMESTAMP, 'now', a date function given no value), or for the connection's
// changes. Its count, a second run, could then differ from its rows.
bool GivesTheSameRowsTwice(std::string_view query) {
    const std::vector<SqlToken> tokens = LeadingTokens(query, SIZE_MAX);
    auto is = [&](size_t i, const char* text) {
        return i < tokens.size() && tokens[i].kind == SqlToken::Kind::Other &&
               tokens[i].text == text;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        if (token.kind == SqlToken::Kind::Word) {
            const std::string word(token.text);
            for (const char* changing :
                 {"random", "randomblob", "changes", "total_changes", "last_insert_rowid",
                  "current_timestamp", "current_date", "current_time"}) {
                if (EqualsNoCase(word, changing)) {
                    return false;
                }
            }
            for (const char* clock : {"date", "time", "datetime", "julianday", "unixepoch"}) {
                if (EqualsNoCase(word, clock) && is(i + 1, "(") && is(i + 2, ")")) {
                    return false;
                }
            }
        } else if (token.kind == SqlToken::Kind::String &&
                   EqualsNoCase(StringValue(token.text), "now")) {
            return false;
        }
    }
    return true;
}

// True when no view of the database (nor of the connection's temporary schema) may give other
// rows from one run to the next (see GivesTheSameRowsTwice): a query may read any of them.
bool ViewsGiveTheSameRowsTwice(sqlite3* db) {
    static constexpr const char* kViews =
        "SELECT sql FROM main.sqlite_schema WHERE type = 'view' "
        "UNION ALL SELECT sql FROM temp.sqlite_schema WHERE type = 'view'";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, kViews, -1, &raw, nullptr) != SQLITE_OK) {
        return false;
    }
    Statement views(raw);
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(views.get())) == SQLITE_ROW) {
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(views.get(), 0));
        if (sql && !GivesTheSameRowsTwice(sql)) {
            return false;
        }
    }
    return rc == SQLITE_DONE;
}

// The query that reads the last rows of `query` from the last back, as a table's are read ahead
// (provider.h, RowFeed::LastRows); empty unless the query is every column of one table with row
// ids, written "SELECT * FROM name" and nothing more, and SQLite reads it as a plain scan of that
// table, which gives its rows in row id order (an index that holds every column could be scanned
// instead, in the index's order). The reverse query names the table as the query does, so both
// find the same one.
std::string LastRowsOfPlainScan(sqlite3* db, std::string_view query, const std::string& fileName) {
    std::vector<SqlToken> tokens = LeadingTokens(query, 6);
    if (!tokens.empty() && tokens.back().text == ";") {
        tokens.pop_back();
    }
    auto isWord = [&](size_t i, const char* word) {
        return tokens[i].kind == SqlToken::Kind::Word &&
               EqualsNoCase(std::string(tokens[i].text), word);
    };
    if (tokens.size() != 4 || !isWord(0, "SELECT") || tokens[1].text != "*" || !isWord(2, "FROM") ||
        (tokens[3].kind != SqlToken::Kind::Word && tokens[3].kind != SqlToken::Kind::QuotedName)) {
        return {};
    }
    const std::string_view written = tokens[3].text;
    std::string name;
    if (tokens[3].kind == SqlToken::Kind::Word) {
        name = std::string(written);
    } else if (written.front() == '[') {
        name = std::string(written.substr(1, written.size() - 2));
    } else {
        name = StringValue(written);
    }
    const std::optional<TableInfo> table = FindTable(db, name, fileName);
    if (!table || table->isView || table->rowidName.empty()) {
        return {};
    }
    // The texts of column `column` of every row `sql` gives; nullopt when it cannot be run.
    // `bound`, when given, is the text of its one parameter.
    auto texts = [db](const std::string& sql, int column,
                      const std::string* bound =
                          nullptr) -> std::optional<std::vector<std::string>> {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
        Statement stmt(raw);
        if (rc != SQLITE_OK || !stmt) {
            return std::nullopt;
        }
        if (bound) {
            sqlite3_bind_text(stmt.get(), 1, bound->data(), static_cast<int>(bound->size()),
                              SQLITE_TRANSIENT);
        }
        std::vector<std::string> out;
        int step = SQLITE_DONE;
        while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), column));
            out.emplace_back(text ? text : "");
        }
        if (step != SQLITE_DONE) {
            return std::nullopt;
        }
        return out;
    };
    // A temporary table of that name would be the one the query reads; and a scan in no stated
    // order goes from the last row back when the connection asks for that.
    const auto shadows =
        texts("SELECT name FROM temp.sqlite_master WHERE name = ? COLLATE NOCASE", 0, &table->name);
    const auto reversed = texts("PRAGMA reverse_unordered_selects", 0);
    if (!shadows || !shadows->empty() || !reversed || reversed->size() != 1 ||
        (*reversed)[0] != "0") {
        return {};
    }
    const auto steps = texts("EXPLAIN QUERY PLAN " + std::string(query), 3);
    if (!steps || steps->size() != 1 ||
        (!EqualsNoCase((*steps)[0], "SCAN " + table->name) &&
         !EqualsNoCase((*steps)[0], "SCAN TABLE " + table->name))) {
        return {};
    }
    return "SELECT * FROM " + std::string(written) + " ORDER BY " + table->rowidName +
           " DESC LIMIT ?";
}

class SqliteSession final : public Session {
public:
    SqliteSession(std::string fileName, Connection db, bool readOnly)
        : fileName_(std::move(fileName)), db_(std::move(db)), readOnly_(readOnly) {}

    ~SqliteSession() override { FinishPendingReads(db_.get()); }
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    const std::string& FileName() const override { return fileName_; }
    bool ReadOnly() const override { return readOnly_; }

    OpenResult Open(const std::string& source, SourceKind kind,
                    const std::vector<Param>& params) override {
        if (kind != SourceKind::Statement) {
            if (auto table = FindTable(db_.get(), source, fileName_)) {
                return OpenTable(*table);
            }
            // A bare name that names nothing is a missing table or query, not a bad statement.
            if (kind == SourceKind::Table || IsBareName(source)) {
                throw base::EProviderError(MissingTableMessage(source, fileName_));
            }
        }
        return RunStatement(source, params);
    }

    bool ChangesData(const std::string& sql) override {
        return Effect(sql) != StatementEffect::None;
    }

    StatementEffect Effect(const std::string& sql) override {
        return DescribeStatement(db_.get(), sql);
    }

    void UpdateRow(const Rowset& rowset, const RowImage& row) override {
        RefuseIfReadOnly();
        FinishPendingReads();
        TableInfo table = BaseTable(rowset);
        WriteStatement ws = BuildUpdate(rowset, table, row);
        if (!ws.sql.empty()) {
            Execute(ws, table.name, true);
        }
    }

    std::int64_t InsertRow(const Rowset& rowset, const RowImage& row) override {
        RefuseIfReadOnly();
        FinishPendingReads();
        TableInfo table = BaseTable(rowset);
        Execute(BuildInsert(rowset, table, row), table.name, false);
        return table.withoutRowid ? kNoRowid : sqlite3_last_insert_rowid(db_.get());
    }

    void DeleteRow(const Rowset& rowset, const RowImage& row) override {
        RefuseIfReadOnly();
        FinishPendingReads();
        TableInfo table = BaseTable(rowset);
        Execute(BuildDelete(rowset, table, row), table.name, true);
    }

    std::vector<base::Variant> ReadRow(const Rowset& rowset, std::int64_t rowid) override {
        TableInfo table = BaseTable(rowset);
        if (rowid == kNoRowid || table.rowidName.empty()) {
            throw base::EProviderError("The records of '" + table.name +
                                       "' have no row id to be read back by");
        }
        std::string names;
        std::vector<size_t> written;
        std::vector<ColumnType> kinds;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            const Column& column = rowset.columns[c];
            if (column.Writable()) {
                names += (names.empty() ? "" : ", ") + QuoteIdentifier(column.baseColumn);
                written.push_back(c);
                kinds.push_back(column.type);
            }
        }
        std::vector<base::Variant> values(rowset.columns.size(), base::Variant::Null());
        if (written.empty()) {
            return values;
        }
        Statement stmt = PrepareOwn(db_.get(),
                                    "SELECT " + names + " FROM " + QuoteIdentifier(table.name) +
                                        " WHERE " + table.rowidName + " = ?",
                                    fileName_, table.name);
        sqlite3_bind_int64(stmt.get(), 1, rowid);
        int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) {
            throw base::EProviderError("The record in '" + table.name +
                                       "' has been deleted by another user");
        }
        if (rc != SQLITE_ROW) {
            ThrowSqliteError(db_.get(), rc, fileName_, table.name);
        }
        RowStore one(kinds);
        one.AppendRow(rowid);
        for (size_t i = 0; i < written.size(); ++i) {
            ReadCell(stmt.get(), static_cast<int>(i), one, 0, i, rowset.columns[written[i]].name,
                     table.name);
            values[written[i]] = one.Get(0, i);
        }
        return values;
    }

    std::unique_ptr<RowStore> MatchingRows(const std::string& source, SourceKind kind,
                                           const Rowset& rowset,
                                           const std::vector<TextMatch>& matches) override {
        // Only a table by name whose rows are still being read: its statement holds the file's
        // state, so a second statement on this connection reads that same state.
        if (kind == SourceKind::Statement || rowset.Complete() || !rowset.hasRowid ||
            matches.empty()) {
            return nullptr;
        }
        const std::optional<TableInfo> table = FindTable(db_.get(), source, fileName_);
        if (!table || table->isView || table->rowidName.empty() ||
            rowset.baseTable != table->name || !Utf8()) {
            return nullptr;
        }
        // A text cell reads as CAST(c AS TEXT) gives it in a file of UTF-8 (cell_codec.h: a
        // blob's bytes as they are), so this is the exact comparison the rows in memory are
        // matched by. A non-empty text is compared as bytes: CAST(c AS BLOB) is the bytes of
        // CAST(c AS TEXT) in a file of UTF-8, whatever the cell holds, and two blobs are equal
        // when their bytes are, as two texts under BINARY are; the cast to a blob only relabels a
        // text cell, where a cast to text applies the text's affinity and encoding to every cell
        // the scan passes.
        std::string where;
        std::vector<const std::string*> texts;
        for (const TextMatch& m : matches) {
            if (m.column >= rowset.columns.size()) {
                return nullptr;
            }
            const std::string column = QuoteIdentifier(rowset.columns[m.column].name);
            where += where.empty() ? " WHERE " : " AND ";
            if (m.text.empty()) {
                where += "coalesce(CAST(" + column + " AS TEXT), '') = '' COLLATE BINARY";
            } else {
                where += "CAST(" + column + " AS BLOB) = ?";
                texts.push_back(&m.text);
            }
        }
        Statement stmt =
            PrepareOwn(db_.get(),
                       "SELECT " + table->rowidName + ", * FROM " + QuoteIdentifier(table->name) +
                           where + " ORDER BY " + table->rowidName,
                       fileName_, table->name);
        if (static_cast<size_t>(sqlite3_column_count(stmt.get())) != rowset.columns.size() + 1) {
            return nullptr;
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            sqlite3_bind_blob(stmt.get(), static_cast<int>(i + 1), texts[i]->data(),
                              static_cast<int>(texts[i]->size()), SQLITE_STATIC);
        }
        std::vector<ColumnType> kinds;
        for (size_t c = 0; c < rowset.rows.ColumnCount(); ++c) {
            kinds.push_back(rowset.rows.Type(c));
        }
        auto rows = std::make_unique<RowStore>(kinds);
        int rc = SQLITE_DONE;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const size_t row = rows->AppendRow(sqlite3_column_int64(stmt.get(), 0));
            for (size_t c = 0; c < kinds.size(); ++c) {
                ReadCell(stmt.get(), static_cast<int>(c + 1), *rows, row, c, rowset.columns[c].name,
                         table->name);
            }
        }
        if (rc != SQLITE_DONE) {
            ThrowSqliteError(db_.get(), rc, fileName_, table->name);
        }
        return rows;
    }

private:
    // True when the file's texts are UTF-8.
    bool Utf8() {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db_.get(), "PRAGMA main.encoding", -1, &raw, nullptr);
        Statement stmt(raw);
        if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) {
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        return text != nullptr && std::strcmp(text, "UTF-8") == 0;
    }

    OpenResult OpenTable(const TableInfo& table) {
        bool withRowid = !table.rowidName.empty();
        std::string sql = "SELECT " + (withRowid ? table.rowidName + ", " : std::string()) +
                          "* FROM " + QuoteIdentifier(table.name) +
                          (withRowid ? " ORDER BY " + table.rowidName : std::string());
        Statement stmt = PrepareOwn(db_.get(), sql, fileName_, table.name);
        ReadOptions options;
        options.rowidFirst = withRowid;
        options.source = table.name;
        // A view, or a table without row ids, is read in the order SQLite gives its rows; only a
        // view that may give other rows when read again is read at once.
        if (withRowid || !table.isView || ViewsGiveTheSameRowsTwice(db_.get())) {
            const std::string all = "SELECT * FROM " + QuoteIdentifier(table.name);
            options.firstRows = kFirstRows;
            options.countSql = "SELECT count(*) FROM " + QuoteIdentifier(table.name);
            options.learntColumnsSql =
                LearntColumnsStatement(all, sqlite3_column_count(stmt.get()) - (withRowid ? 1 : 0));
        }
        if (withRowid) {
            options.lastRowsSql = "SELECT " + table.rowidName + ", * FROM " +
                                  QuoteIdentifier(table.name) + " ORDER BY " + table.rowidName +
                                  " DESC LIMIT ?";
        }
        OpenResult result;
        result.rowset = ReadRowset(db_.get(), std::move(stmt), fileName_, options);
        if (withRowid && result.rowset->baseTable != table.name) {
            // The rows' ids are this table's; they identify rows of no other.
            result.rowset->hasRowid = false;
        }
        return result;
    }

    OpenResult RunStatement(const std::string& text, const std::vector<Param>& params) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc =
            sqlite3_prepare_v2(db_.get(), text.data(), static_cast<int>(text.size()), &raw, &tail);
        Statement stmt(raw);
        if (rc != SQLITE_OK) {
            ThrowSqliteError(db_.get(), rc, fileName_);
        }
        if (!stmt) {
            throw base::EProviderError("Invalid SQL statement: the statement is empty");
        }
        std::string_view rest(tail, static_cast<size_t>(text.data() + text.size() - tail));
        if (!HoldsNoStatement(rest)) {
            throw base::EProviderError("Characters found after end of SQL statement");
        }
        int expected = sqlite3_bind_parameter_count(stmt.get());
        if (static_cast<size_t>(expected) > params.size()) {
            throw base::EProviderError(
                "No value given for one or more required parameters (the statement has " +
                std::to_string(expected) + ", " + std::to_string(params.size()) + " given)");
        }
        if (static_cast<size_t>(expected) < params.size()) {
            throw base::EProviderError("The statement has " + std::to_string(expected) +
                                       " parameters, but " + std::to_string(params.size()) +
                                       " values were given");
        }
        for (int i = 0; i < expected; ++i) {
            BindParam(stmt.get(), i + 1, params[static_cast<size_t>(i)]);
        }

        // Anything but a query that only reads (a change, a transaction's start or end) waits
        // until every result still being read has its rows.
        if (sqlite3_stmt_readonly(stmt.get()) == 0 || sqlite3_column_count(stmt.get()) == 0) {
            FinishPendingReads();
        }
        std::int64_t changesBefore = sqlite3_total_changes64(db_.get());
        OpenResult result;
        if (sqlite3_column_count(stmt.get()) == 0) {
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                ThrowStatementError(rc, text, params);
            }
        } else {
            const std::string_view statement(text.data(), static_cast<size_t>(tail - text.data()));
            ReadOptions options;
            options.firstRows =
                GivesTheSameRowsTwice(statement) && ViewsGiveTheSameRowsTwice(db_.get())
                    ? kFirstRows
                    : 0;
            options.countSql = CountStatement(statement);
            options.countParams = params;
            options.learntColumnsSql =
                LearntColumnsStatement(statement, sqlite3_column_count(stmt.get()));
            if (options.firstRows > 0) {
                options.lastRowsSql = LastRowsOfPlainScan(db_.get(), statement, fileName_);
            }
            result.rowset = ReadRowset(db_.get(), std::move(stmt), fileName_, options);
        }
        // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, also across a
        // statement that changes no rows (CREATE TABLE): only a statement that changed rows
        // reports it.
        if (sqlite3_total_changes64(db_.get()) != changesBefore) {
            result.rowsAffected = sqlite3_changes64(db_.get());
        }
        return result;
    }

    // A statement that opens or makes a database file of its own (ATTACH, VACUUM INTO) fails on
    // that file, not on this session's: the message names it and says what is wrong with it.
    [[noreturn]] void ThrowStatementError(int rc, const std::string& text,
                                          const std::vector<Param>& params) {
        const StatementFile other = FileOfStatement(text, params);
        // An ATTACH refused for what it asks (a schema name in use, too many files) has SQLite's
        // own words; the file itself may not even be one (":memory:").
        const bool refused = (sqlite3_extended_errcode(db_.get()) & 0xff) == SQLITE_ERROR;
        if (other.kind == StatementFile::Kind::None ||
            (other.kind == StatementFile::Kind::Attached && refused)) {
            ThrowSqliteError(db_.get(), rc, fileName_);
        }
        if (other.name.empty()) {
            throw base::EProviderError(sqlite3_errmsg(db_.get()));
        }
        const std::string path = AbsolutePath(other.name);
        if (other.kind == StatementFile::Kind::Attached) {
            CheckDatabaseFile(path, other.name);
        } else {
            CheckNewDatabaseFile(path, other.name);
        }
        ThrowSqliteError(db_.get(), rc, other.name);
    }

    TableInfo BaseTable(const Rowset& rowset) {
        if (rowset.baseTable.empty()) {
            throw base::EProviderError(
                "Cannot change this result: it is read-only (its fields are computed or come "
                "from more than one table)");
        }
        auto table = FindTable(db_.get(), rowset.baseTable, fileName_);
        if (!table || table->isView) {
            throw base::EProviderError(MissingTableMessage(rowset.baseTable, fileName_));
        }
        return *table;
    }

    void RefuseIfReadOnly() const {
        if (readOnly_) {
            throw base::EProviderError(ProviderErrorText(
                SQLITE_READONLY, "attempt to write a readonly database", fileName_, {}));
        }
    }

    // Runs one write; with `mustFindRow`, a write that found no row means the row was changed
    // or deleted since it was read. One statement is atomic: on any failure nothing changed.
    void Execute(const WriteStatement& ws, const std::string& table, bool mustFindRow) {
        Statement stmt = PrepareOwn(db_.get(), ws.sql, fileName_, table);
        for (size_t i = 0; i < ws.values.size(); ++i) {
            int rc = BindStored(stmt.get(), static_cast<int>(i + 1), ws.values[i]);
            if (rc != SQLITE_OK) {
                ThrowSqliteError(db_.get(), rc, fileName_, table);
            }
        }
        int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_DONE) {
            ThrowSqliteError(db_.get(), rc, fileName_, table);
        }
        if (mustFindRow && sqlite3_changes64(db_.get()) == 0) {
            throw base::EProviderError("The record in '" + table +
                                       "' has been changed or deleted by another user since it "
                                       "was read");
        }
    }

    std::string fileName_;
    Connection db_;
    bool readOnly_;
};

}  // namespace

std::unique_ptr<Session> OpenSqliteSession(const std::string& connectionString) {
    auto pairs = ParseConnectionString(connectionString);
    auto providerName = FindConnectionValue(pairs, "Provider");
    if (!providerName || providerName->empty()) {
        throw base::EProviderError(std::string("The connection string names no Provider: ") +
                                   kProviderName + " is needed to open the database");
    }
    if (!EqualsNoCase(*providerName, kProviderName)) {
        throw base::EProviderError("Provider '" + *providerName + "' cannot be found: only " +
                                   kProviderName + " opens these databases");
    }
    auto source = FindConnectionValue(pairs, "Data Source");
    if (!source || source->empty()) {
        throw base::EProviderError(
            "The connection string names no Data Source: it must name the database file");
    }
    const std::string& fileName = *source;
    std::string path = AbsolutePath(fileName);
    FileAccess access = CheckDatabaseFile(path, fileName);

    // No SQLITE_OPEN_CREATE: a file that vanished since the check is reported, not created.
    // A session is used on one thread at a time, so its connection needs no lock of its own.
    int flags =
        (access.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        ThrowSqliteError(db.get(), rc, fileName);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    rc = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    // A write-ahead log is read through an index file beside it; where none can be made SQLite
    // reports only that it cannot open the file.
    if ((rc & 0xff) == SQLITE_CANTOPEN && access.writeAheadLog && access.folderReadOnly) {
        throw base::EProviderError(ProviderErrorText(SQLITE_READONLY_DIRECTORY, {}, fileName, {}));
    }
    if (rc != SQLITE_OK) {
        ThrowSqliteError(db.get(), rc, fileName);
    }
    return std::make_unique<SqliteSession>(fileName, std::move(db), access.readOnly);
}

}  // namespace provider
