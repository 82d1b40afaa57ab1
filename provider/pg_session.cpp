// The provider's session on one schema of a PostgreSQL server (interface in provider.h).
//
// One connection a session, in autocommit: each write is one statement and is saved when it
// returns, so a write reported as done is never lost, and a server that goes away is reported on
// the call that needed it. A row lock held by another session is waited for kLockTimeout, then
// reported as the file provider reports a locked file.
//
// Names: the session's search path is its schema, then the schema of the citext extension (the
// case-blind text type of the sample databases), so statements name tables as they would in a
// file. A table opened by name is read in the order of its hidden row id column when it has one.
//
// Values travel as text both ways. Parameters are bound, never spliced; "?" markers outside
// strings, quoted names and comments become $1, $2, ... A statement's parameters are typed by
// their value's kind (text is left for the server to type from where it stands); the values that
// find a row again are left untyped, so the server reads them as the column's own type.
//
// The question whether a statement changes the database is put to the server: the statement runs
// with every parameter null inside a read-only transaction that is then rolled back.
#include "provider/pg_session.h"

#include <libpq-fe.h>

#include <cctype>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "base/exceptions.h"
#include "base/value_kinds.h"
#include "provider/cell_codec.h"
#include "provider/declared_type.h"
#include "provider/sql_scan.h"
#include "provider/sql_text.h"
#include "provider/sqlite_errors.h"

namespace provider {

namespace {

constexpr const char* kLockTimeout = "2s";

// Type oids fixed by the server's catalog.
enum : Oid {
    kBoolOid = 16,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kBpcharOid = 1042,
    kVarcharOid = 1043,
    kDateOid = 1082,
    kTimestampOid = 1114,
    kTimestamptzOid = 1184,
    kNumericOid = 1700,
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

void IgnoreNotice(void*, const char*) {}

bool IsServiceName(const std::string& server) {
    return server.find('=') == std::string::npos && server.find("://") == std::string::npos;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

std::string Field(const PGresult* r, int code) {
    const char* f = PQresultErrorField(r, code);
    return f ? f : "";
}

// Parameters as libpq takes them; null pointers for SQL NULL.
struct Params {
    std::vector<std::optional<std::string>> values;
    std::vector<Oid> types;

    void Add(std::optional<std::string> value, Oid type = 0) {
        values.push_back(std::move(value));
        types.push_back(type);
    }
    std::vector<const char*> Pointers() const {
        std::vector<const char*> p;
        for (const auto& v : values) {
            p.push_back(v ? v->c_str() : nullptr);
        }
        return p;
    }
};

std::string RealText(double v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "Infinity" : "-Infinity";
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::optional<std::string> StoredText(const StoredValue& v) {
    switch (v.kind) {
        case StoredValue::Kind::Null:
            return std::nullopt;
        case StoredValue::Kind::Int:
            return std::to_string(v.i);
        case StoredValue::Kind::Real:
            return RealText(v.r);
        case StoredValue::Kind::Text:
            return v.t;
    }
    return std::nullopt;
}

std::string CurrencyText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1
                                             : static_cast<std::uint64_t>(scaled);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%" PRIu64 ".%04" PRIu64, negative ? "-" : "",
                  magnitude / 10000, magnitude % 10000);
    return buf;
}

std::string DateParam(double days) {
    auto text = base::DateTimeToText(days, base::DateTimeStyle::Stored);
    if (!text) {
        throw base::EProviderError("A parameter's date lies outside the years 1 to 9999");
    }
    return *text;
}

// A statement parameter by the kind of its value (see the top of this file).
void AddParam(Params& out, const Param& param) {
    const base::Variant& v = param.value;
    switch (v.Type()) {
        case base::VarType::Empty:
        case base::VarType::Null:
            out.Add(std::nullopt);
            return;
        case base::VarType::Smallint:
            out.Add(std::to_string(v.Smallint()), kInt8Oid);
            return;
        case base::VarType::Integer:
            out.Add(std::to_string(v.Integer()), kInt8Oid);
            return;
        case base::VarType::Double:
            out.Add(RealText(v.Double()), kFloat8Oid);
            return;
        case base::VarType::Currency:
            out.Add(CurrencyText(v.CurrencyValue().scaled), kNumericOid);
            return;
        case base::VarType::Date:
            out.Add(DateParam(v.Date().days), kTimestampOid);
            return;
        case base::VarType::Boolean:
            out.Add(v.Boolean() ? "true" : "false", kBoolOid);
            return;
        case base::VarType::String:
            out.Add(v.String());
            return;
        default:
            throw base::EProviderError("A parameter's value is of a kind no statement can take");
    }
}

// `sql` with each "?" outside strings, quoted names and comments made $1, $2, ...; `count` the
// markers found.
std::string NumberedMarkers(const std::string& sql, size_t* count) {
    const SqlDialect dialect{false, false};
    std::string out;
    size_t n = 0;
    size_t i = 0;
    while (i < sql.size()) {
        const size_t skip = SkipQuotedOrComment(sql, i, dialect);
        if (skip != i) {
            out.append(sql, i, skip - i);
            i = skip;
        } else if (sql[i] == '?') {
            out += "$" + std::to_string(++n);
            ++i;
        } else {
            out += sql[i++];
        }
    }
    *count = n;
    return out;
}

std::optional<std::int64_t> ParseWhole(const char* text) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') {
        return std::nullopt;
    }
    return v;
}

// A numeric's text ("-12.5000") as units times 10000, rounded half away from zero.
std::optional<std::int64_t> ParseScaled(const char* text) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    std::int64_t units = 0;
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (units > (INT64_MAX / 10000 - 9) / 10) {
            return std::nullopt;
        }
        units = units * 10 + (*p++ - '0');
        ++digits;
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            if (fracDigits < 4) {
                frac = frac * 10 + (*p - '0');
            } else if (fracDigits == 4) {
                roundUp = *p >= '5';
            }
            ++fracDigits;
            ++digits;
            ++p;
        }
    }
    if (*p != '\0' || digits == 0) {
        return std::nullopt;
    }
    for (int i = fracDigits; i < 4; ++i) {
        frac *= 10;
    }
    std::int64_t scaled = units * 10000 + frac + (roundUp ? 1 : 0);
    return negative ? -scaled : scaled;
}

// What the catalog says of one column of a relation.
struct RelationColumn {
    std::string name;
    std::string typeName;  // the declared type's name (a domain's own name)
    bool isDomain = false;
    bool notNull = false;
};

struct Relation {
    Oid oid = 0;
    std::string name;
    std::string schema;
    char kind = 'r';                        // pg_class.relkind
    std::map<int, RelationColumn> columns;  // by attribute number
    bool hasRowId = false;
};

class PgSession final : public Session {
public:
    PgSession(std::string fileName, std::string schema, std::string connInfo, Conn conn)
        : fileName_(std::move(fileName)),
          schema_(std::move(schema)),
          connInfo_(std::move(connInfo)),
          conn_(std::move(conn)) {}

    const std::string& FileName() const override { return fileName_; }
    bool ReadOnly() const override { return readOnly_; }

    void Start() {
        Params p;
        p.Add(schema_);
        Result r = Exec("SELECT 1 FROM pg_namespace WHERE nspname = $1", p);
        if (PQntuples(r.get()) == 0) {
            throw base::EProviderError("Could not find file '" + fileName_ + "' (no schema \"" +
                                       schema_ + "\" on the server)");
        }
        Result ext = Exec(
            "SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
            "WHERE e.extname = 'citext'",
            {});
        searchPath_ = QuoteIdentifier(schema_);
        if (PQntuples(ext.get()) == 1) {
            searchPath_ += ", " + QuoteIdentifier(PQgetvalue(ext.get(), 0, 0));
        }
        Settle(conn_.get());
        Result ro = Exec("SELECT current_setting('transaction_read_only') = 'on'", {});
        readOnly_ = std::strcmp(PQgetvalue(ro.get(), 0, 0), "t") == 0;
    }

    // The settings every connection of the session runs with.
    void Settle(PGconn* c) {
        Params settings;
        settings.Add(searchPath_);
        settings.Add(kLockTimeout);
        Run(c,
            "SELECT set_config('search_path', $1, false), set_config('lock_timeout', $2, false), "
            "set_config('DateStyle', 'ISO, YMD', false), "
            "set_config('extra_float_digits', '1', false)",
            settings, {});
    }

    OpenResult Open(const std::string& source, SourceKind kind,
                    const std::vector<Param>& params) override {
        if (kind != SourceKind::Statement) {
            if (auto relation = FindRelation(source)) {
                return OpenRelation(*relation);
            }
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
        size_t count = 0;
        const std::string text = NumberedMarkers(sql, &count);
        CheckConnection();
        PGconn* asker = conn_.get();
        // With the user's own transaction open, the question must not end it (the statement
        // may be a COMMIT) nor change what it holds: it is asked on a connection of its own.
        if (PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) {
            if (!question_ || PQstatus(question_.get()) != CONNECTION_OK) {
                question_.reset(PQconnectdb(connInfo_.c_str()));
                if (!question_ || PQstatus(question_.get()) != CONNECTION_OK) {
                    question_.reset();
                    throw base::EProviderError(LostMessage({}));
                }
                PQsetNoticeProcessor(question_.get(), IgnoreNotice, nullptr);
                PQsetClientEncoding(question_.get(), "UTF8");
                Settle(question_.get());
            }
            asker = question_.get();
        }
        Run(asker, "BEGIN READ ONLY", {}, {});
        Params nulls;
        for (size_t i = 0; i < count; ++i) {
            nulls.Add(std::nullopt);
        }
        auto pointers = nulls.Pointers();
        Result r(PQexecParams(asker, text.c_str(), static_cast<int>(count), nullptr,
                              pointers.data(), nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        const std::string state = r ? Field(r.get(), PG_DIAG_SQLSTATE) : "";
        if (PQstatus(asker) == CONNECTION_OK && PQtransactionStatus(asker) != PQTRANS_IDLE) {
            Run(asker, "ROLLBACK", {}, {});
        }
        if (status == PGRES_FATAL_ERROR) {
            CheckConnection();
            // 25006: refused by the read-only transaction; 25001: may not even run inside one.
            return state == "25006" || state == "25001" ? StatementEffect::ChangesDatabase
                                                        : StatementEffect::None;
        }
        return StatementEffect::None;
    }

    void UpdateRow(const Rowset& rowset, const RowImage& row) override {
        const Relation base = BaseRelation(rowset);
        CheckShape(rowset, row, true, true);
        Params p;
        std::string set;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            if (!row.changed[c]) {
                continue;
            }
            const Column& column = Changeable(rowset.columns[c]);
            p.Add(StoredText(ToStored(column, row.current[c])));
            set += (set.empty() ? "" : ", ") + QuoteIdentifier(column.baseColumn) + " = $" +
                   std::to_string(p.values.size());
        }
        if (set.empty()) {
            return;
        }
        const std::string where = IdentityClause(rowset, base, row, p);
        Write("UPDATE " + Qualified(base) + " SET " + set + " WHERE " + where, p, base.name, true);
    }

    std::int64_t InsertRow(const Rowset& rowset, const RowImage& row) override {
        const Relation base = BaseRelation(rowset);
        CheckShape(rowset, row, false, true);
        Params p;
        std::string names;
        std::string marks;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            if (!row.changed[c]) {
                continue;
            }
            const Column& column = Changeable(rowset.columns[c]);
            p.Add(StoredText(ToStored(column, row.current[c])));
            names += (names.empty() ? "" : ", ") + QuoteIdentifier(column.baseColumn);
            marks += (marks.empty() ? "$" : ", $") + std::to_string(p.values.size());
        }
        std::string sql =
            "INSERT INTO " + Qualified(base) +
            (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
        if (base.hasRowId) {
            sql += std::string(" RETURNING ") + QuoteIdentifier(kServerRowIdColumn);
        }
        Result r = Write(sql, p, base.name, false);
        if (!base.hasRowId || PQntuples(r.get()) != 1) {
            return kNoRowid;
        }
        return ParseWhole(PQgetvalue(r.get(), 0, 0)).value_or(kNoRowid);
    }

    void DeleteRow(const Rowset& rowset, const RowImage& row) override {
        const Relation base = BaseRelation(rowset);
        CheckShape(rowset, row, true, false);
        Params p;
        const std::string where = IdentityClause(rowset, base, row, p);
        Write("DELETE FROM " + Qualified(base) + " WHERE " + where, p, base.name, true);
    }

    std::vector<base::Variant> ReadRow(const Rowset& rowset, std::int64_t rowid) override {
        const Relation base = BaseRelation(rowset);
        if (rowid == kNoRowid || !base.hasRowId) {
            throw base::EProviderError("The records of '" + base.name +
                                       "' have no row id to be read back by");
        }
        std::string names;
        std::vector<size_t> written;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            if (rowset.columns[c].Writable()) {
                names +=
                    (names.empty() ? "" : ", ") + QuoteIdentifier(rowset.columns[c].baseColumn);
                written.push_back(c);
            }
        }
        std::vector<base::Variant> values(rowset.columns.size(), base::Variant::Null());
        if (written.empty()) {
            return values;
        }
        Params p;
        p.Add(std::to_string(rowid));
        Result r = Exec("SELECT " + names + " FROM " + Qualified(base) + " WHERE " +
                            QuoteIdentifier(kServerRowIdColumn) + " = $1",
                        p, base.name);
        if (PQntuples(r.get()) == 0) {
            throw base::EProviderError("The record in '" + base.name +
                                       "' has been deleted by another user");
        }
        std::vector<ColumnType> kinds;
        for (size_t c : written) {
            kinds.push_back(rowset.columns[c].type);
        }
        RowStore one(kinds);
        one.AppendRow(rowid);
        for (size_t i = 0; i < written.size(); ++i) {
            ReadValue(r.get(), 0, static_cast<int>(i), one, 0, i, rowset.columns[written[i]].name,
                      base.name);
            values[written[i]] = one.Get(0, i);
        }
        return values;
    }

private:
    static bool IsBareName(const std::string& text) {
        if (text.empty()) {
            return false;
        }
        for (unsigned char c : text) {
            if (c <= ' ' || std::strchr("'\"()[];,.*=<>+-/%|&!", c) != nullptr) {
                return false;
            }
        }
        return true;
    }

    std::string Qualified(const Relation& r) const {
        return QuoteIdentifier(r.schema) + "." + QuoteIdentifier(r.name);
    }

    // A lost connection is reported on the call that meets it (a write it cut off may or may
    // not have been saved, so it is not reported done); the next call connects again, and goes
    // on when the server is back. Nothing but the settings of Start lives in the connection.
    void CheckConnection() {
        if (PQstatus(conn_.get()) == CONNECTION_OK) {
            return;
        }
        PQreset(conn_.get());
        if (PQstatus(conn_.get()) != CONNECTION_OK) {
            throw base::EProviderError(LostMessage(Trimmed(PQerrorMessage(conn_.get()))));
        }
        PQsetClientEncoding(conn_.get(), "UTF8");
        Start();
    }

    std::string LostMessage(const std::string& detail) const {
        return "The connection to the server holding '" + fileName_ + "' was lost" +
               (detail.empty() ? std::string() : " (" + detail + ")");
    }

    [[noreturn]] void ThrowResult(PGconn* c, const PGresult* r, const std::string& table) {
        if (!r || PQstatus(c) != CONNECTION_OK) {
            throw base::EProviderError(LostMessage(Trimmed(PQerrorMessage(c))));
        }
        const std::string state = Field(r, PG_DIAG_SQLSTATE);
        const std::string message = Field(r, PG_DIAG_MESSAGE_PRIMARY);
        const std::string cls = state.substr(0, 2);
        if (cls == "08" || state == "57P01" || state == "57P02" || state == "57P03") {
            throw base::EProviderError(LostMessage(message));
        }
        if (state == "55P03" || state == "40P01") {
            throw base::EProviderError("The database '" + fileName_ +
                                       "' is locked by another user or program");
        }
        if (state == "25006") {
            throw base::EProviderError("The database '" + fileName_ +
                                       "' is read-only: it cannot be changed");
        }
        if (state == "53100") {
            throw base::EProviderError("The disk is full: the database '" + fileName_ +
                                       "' could not be changed");
        }
        if (state == "42P01") {
            // "relation "NAME" does not exist"
            const size_t open = message.find('"');
            const size_t close = message.rfind('"');
            if (open != std::string::npos && close > open) {
                throw base::EProviderError(
                    MissingTableMessage(message.substr(open + 1, close - open - 1), fileName_));
            }
        }
        if (cls == "23" && !table.empty()) {
            throw base::EProviderError("The change was refused by table '" + table +
                                       "': " + message);
        }
        throw base::EProviderError(message.empty() ? Trimmed(PQresultErrorMessage(r)) : message);
    }

    Result Exec(const std::string& sql, const Params& p, const std::string& table = {}) {
        CheckConnection();
        return Run(conn_.get(), sql, p, table);
    }

    Result Run(PGconn* c, const std::string& sql, const Params& p, const std::string& table) {
        auto pointers = p.Pointers();
        Result r(PQexecParams(c, sql.c_str(), static_cast<int>(p.values.size()), p.types.data(),
                              pointers.data(), nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
            status != PGRES_EMPTY_QUERY) {
            ThrowResult(c, r.get(), table);
        }
        return r;
    }

    Result Write(const std::string& sql, const Params& p, const std::string& table,
                 bool mustFindRow) {
        if (readOnly_) {
            throw base::EProviderError("The database '" + fileName_ +
                                       "' is read-only: it cannot be changed");
        }
        Result r = Exec(sql, p, table);
        if (mustFindRow && std::strcmp(PQcmdTuples(r.get()), "0") == 0) {
            throw base::EProviderError("The record in '" + table +
                                       "' has been changed or deleted by another user since it "
                                       "was read");
        }
        return r;
    }

    std::optional<Relation> FindRelation(const std::string& name) {
        Params p;
        p.Add(schema_);
        p.Add(name);
        // Names match as the file provider matches them: letters A-Z regardless of case.
        Result r = Exec(
            "SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
            "AND lower(c.relname COLLATE \"C\") = lower($2 COLLATE \"C\") "
            "ORDER BY c.relname = $2 DESC LIMIT 1",
            p);
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return LoadRelation(static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), 0, 0), nullptr, 10)));
    }

    std::optional<Relation> LoadRelation(Oid oid) {
        Params p;
        p.Add(std::to_string(oid), kOidOid);
        Result r = Exec(
            "SELECT c.relname, n.nspname, c.relkind, a.attnum, a.attname, t.typname, "
            "t.typtype = 'd', a.attnotnull FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "JOIN pg_type t ON t.oid = a.atttypid WHERE c.oid = $1 ORDER BY a.attnum",
            p);
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        Relation rel;
        rel.oid = oid;
        rel.name = PQgetvalue(r.get(), 0, 0);
        rel.schema = PQgetvalue(r.get(), 0, 1);
        rel.kind = PQgetvalue(r.get(), 0, 2)[0];
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            RelationColumn col;
            col.name = PQgetvalue(r.get(), i, 4);
            col.typeName = PQgetvalue(r.get(), i, 5);
            col.isDomain = PQgetvalue(r.get(), i, 6)[0] == 't';
            col.notNull = PQgetvalue(r.get(), i, 7)[0] == 't';
            if (col.name == kServerRowIdColumn) {
                rel.hasRowId = true;
            }
            rel.columns[std::atoi(PQgetvalue(r.get(), i, 3))] = std::move(col);
        }
        return rel;
    }

    OpenResult OpenRelation(const Relation& rel) {
        std::string sql = "SELECT * FROM " + Qualified(rel);
        if (rel.hasRowId) {
            sql += std::string(" ORDER BY ") + QuoteIdentifier(kServerRowIdColumn);
        }
        Result r = Exec(sql, {}, rel.name);
        OpenResult result;
        result.rowset = ReadResult(r.get(), rel.name);
        return result;
    }

    OpenResult RunStatement(const std::string& source, const std::vector<Param>& params) {
        size_t count = 0;
        const std::string text = NumberedMarkers(source, &count);
        if (count > params.size()) {
            throw base::EProviderError(
                "No value given for one or more required parameters (the statement has " +
                std::to_string(count) + ", " + std::to_string(params.size()) + " given)");
        }
        if (count < params.size()) {
            throw base::EProviderError("The statement has " + std::to_string(count) +
                                       " parameters, but " + std::to_string(params.size()) +
                                       " values were given");
        }
        Params p;
        for (const Param& param : params) {
            AddParam(p, param);
        }
        Result r = RunOrExplain(text, p);
        OpenResult result;
        switch (PQresultStatus(r.get())) {
            case PGRES_EMPTY_QUERY:
                throw base::EProviderError("Invalid SQL statement: the statement is empty");
            case PGRES_TUPLES_OK:
                result.rowset = ReadResult(r.get(), {});
                break;
            default:
                break;
        }
        if (auto n = ParseWhole(PQcmdTuples(r.get()))) {
            result.rowsAffected = *n;
        }
        return result;
    }

    // The server refuses a text of more than one statement; the refusal says so as the file
    // provider says it.
    Result RunOrExplain(const std::string& text, const Params& p) {
        try {
            return Exec(text, p);
        } catch (const base::EProviderError&) {
            if (PQstatus(conn_.get()) == CONNECTION_OK && HasSecondStatement(text)) {
                throw base::EProviderError("Characters found after end of SQL statement");
            }
            throw;
        }
    }

    static bool HasSecondStatement(const std::string& text) {
        const SqlDialect dialect{false, false};
        size_t i = 0;
        while (i < text.size()) {
            const size_t skip = SkipQuotedOrComment(text, i, dialect);
            if (skip != i) {
                i = skip;
            } else if (text[i] == ';') {
                return !HoldsNoStatement(std::string_view(text).substr(i + 1));
            } else {
                ++i;
            }
        }
        return false;
    }

    static DeclaredType KindOfType(Oid type, int mod) {
        switch (type) {
            case kInt2Oid:
                return {ColumnType::SmallInt, 0};
            case kInt4Oid:
            case kInt8Oid:
                return {ColumnType::Integer, 0};
            case kFloat4Oid:
            case kFloat8Oid:
                return {ColumnType::Double, 0};
            case kNumericOid:
                // numeric(p, 4) is money; any other scale is a number.
                if (mod >= 4 && ((mod - 4) & 0xffff) == 4) {
                    return {ColumnType::Currency, 0};
                }
                return {ColumnType::Double, 0};
            case kBoolOid:
                return {ColumnType::Boolean, 0};
            case kDateOid:
            case kTimestampOid:
            case kTimestamptzOid:
                return {ColumnType::DateTime, 0};
            case kVarcharOid:
            case kBpcharOid:
                return {ColumnType::Text, mod > 4 ? mod - 4 : 255};
            default:
                return {ColumnType::Text, 255};
        }
    }

    // Reads a whole result: its columns (the hidden row id left out) and its rows.
    std::unique_ptr<Rowset> ReadResult(PGresult* r, const std::string& sourceTable) {
        const int fields = PQnfields(r);
        std::map<Oid, std::optional<Relation>> relations;
        for (int i = 0; i < fields; ++i) {
            const Oid table = PQftable(r, i);
            if (table != InvalidOid && !relations.count(table)) {
                relations[table] = LoadRelation(table);
            }
        }
        auto rowset = std::make_unique<Rowset>();
        std::vector<int> shown;
        std::vector<ColumnType> kinds;
        int rowIdField = -1;
        Oid rowIdTable = InvalidOid;
        std::optional<Oid> base;
        bool oneBase = true;
        std::set<std::pair<Oid, int>> named;
        for (int i = 0; i < fields; ++i) {
            const Oid table = PQftable(r, i);
            const RelationColumn* origin = nullptr;
            const Relation* rel = nullptr;
            if (table != InvalidOid && relations[table]) {
                rel = &*relations[table];
                auto it = rel->columns.find(PQftablecol(r, i));
                if (it != rel->columns.end()) {
                    origin = &it->second;
                }
            }
            if (origin && origin->name == kServerRowIdColumn) {
                if (rowIdField < 0) {
                    rowIdField = i;
                    rowIdTable = table;
                }
                continue;
            }
            Column column;
            column.name = PQfname(r, i);
            DeclaredType kind = KindOfType(PQftype(r, i), PQfmod(r, i));
            if (origin) {
                // A domain's name is read as a declared type: the loader keeps "TEXT(10)" so.
                if (origin->isDomain) {
                    if (auto declared = MapDeclaredType(origin->typeName)) {
                        if (declared->type == kind.type ||
                            (kind.type == ColumnType::Text && declared->type == ColumnType::Memo)) {
                            kind = *declared;
                        }
                    }
                }
                column.nullable = !origin->notNull;
                // A base column named a second time is read-only there, so that a row never
                // writes one column twice.
                const bool again = !named.insert({table, PQftablecol(r, i)}).second;
                if (rel->schema == schema_ && !again &&
                    (rel->kind == 'r' || rel->kind == 'v' || rel->kind == 'p')) {
                    column.baseTable = rel->name;
                    column.baseColumn = origin->name;
                    if (base && *base != table) {
                        oneBase = false;
                    }
                    base = table;
                }
            }
            column.type = kind.type;
            column.size = kind.type == ColumnType::Text ? kind.size : 0;
            rowset->columns.push_back(column);
            kinds.push_back(kind.type);
            shown.push_back(i);
        }
        if (base && oneBase) {
            const Relation& rel = *relations[*base];
            rowset->baseTable = rel.name;
            rowset->hasRowid = rowIdField >= 0 && rowIdTable == *base;
        } else {
            for (Column& column : rowset->columns) {
                column.baseTable.clear();
                column.baseColumn.clear();
            }
        }
        rowset->rows = RowStore(kinds);
        const int rows = PQntuples(r);
        rowset->rows.Reserve(static_cast<size_t>(rows));
        const std::string& table = sourceTable.empty() ? rowset->baseTable : sourceTable;
        for (int row = 0; row < rows; ++row) {
            std::int64_t rowid = kNoRowid;
            if (rowset->hasRowid && !PQgetisnull(r, row, rowIdField)) {
                rowid = ParseWhole(PQgetvalue(r, row, rowIdField)).value_or(kNoRowid);
            }
            const size_t at = rowset->rows.AppendRow(rowid);
            for (size_t c = 0; c < shown.size(); ++c) {
                ReadValue(r, row, shown[c], rowset->rows, at, c, rowset->columns[c].name, table);
            }
        }
        rowset->rows.ShrinkToFit();
        return rowset;
    }

    static void ReadValue(const PGresult* r, int row, int field, RowStore& store, size_t at,
                          size_t col, const std::string& name, const std::string& table) {
        if (PQgetisnull(r, row, field)) {
            return;
        }
        const char* text = PQgetvalue(r, row, field);
        const ColumnType type = store.Type(col);
        switch (type) {
            case ColumnType::Text:
            case ColumnType::Memo:
                store.SetText(
                    at, col,
                    std::string_view(text, static_cast<size_t>(PQgetlength(r, row, field))));
                return;
            case ColumnType::SmallInt:
            case ColumnType::Integer: {
                auto v = ParseWhole(text);
                const std::int64_t lo = type == ColumnType::SmallInt ? INT16_MIN : INT32_MIN;
                const std::int64_t hi = type == ColumnType::SmallInt ? INT16_MAX : INT32_MAX;
                if (v && *v >= lo && *v <= hi) {
                    store.SetInt(at, col, *v);
                    return;
                }
                break;
            }
            case ColumnType::Double: {
                char* end = nullptr;
                const double v = std::strtod(text, &end);
                if (end != text && *end == '\0') {
                    store.SetReal(at, col, v);
                    return;
                }
                break;
            }
            case ColumnType::Currency:
                if (auto v = ParseScaled(text)) {
                    store.SetInt(at, col, *v);
                    return;
                }
                break;
            case ColumnType::DateTime: {
                // A time with a zone ("...:00+08") is read as the time it shows.
                std::string_view shown(text);
                const size_t zone = shown.find_last_of("+-");
                if (zone != std::string_view::npos && zone >= 19) {
                    shown = shown.substr(0, zone);
                }
                if (auto v = base::TextToDateTime(shown)) {
                    store.SetReal(at, col, *v);
                    return;
                }
                break;
            }
            case ColumnType::Boolean:
                store.SetInt(at, col, text[0] == 't' ? 1 : 0);
                return;
        }
        std::string where = "The field '" + name + "'";
        if (!table.empty()) {
            where += " of '" + table + "'";
        }
        std::string shownText = text;
        if (shownText.size() > 40) {
            shownText = shownText.substr(0, 40) + "...";
        }
        throw base::EProviderError(where + " holds '" + shownText + "', which is no " +
                                   ColumnTypeName(type) + " value");
    }

    Relation BaseRelation(const Rowset& rowset) {
        if (rowset.baseTable.empty()) {
            throw base::EProviderError(
                "Cannot change this result: it is read-only (its fields are computed or come "
                "from more than one table)");
        }
        auto rel = FindRelation(rowset.baseTable);
        if (!rel) {
            throw base::EProviderError(MissingTableMessage(rowset.baseTable, fileName_));
        }
        return *rel;
    }

    static void CheckShape(const Rowset& rowset, const RowImage& row, bool needsOriginal,
                           bool needsCurrent) {
        const size_t n = rowset.columns.size();
        if ((needsOriginal && row.original.size() != n) ||
            (needsCurrent && (row.current.size() != n || row.changed.size() != n))) {
            throw base::EProviderError("The row to write does not match the fields of table '" +
                                       rowset.baseTable + "'");
        }
    }

    static const Column& Changeable(const Column& column) {
        if (!column.Writable()) {
            throw base::EProviderError("The field '" + column.name +
                                       "' cannot be changed: it is computed or read-only");
        }
        return column;
    }

    // Finds `row` again by identity: its row id when it has one, and every writable column as it
    // was read, text byte for byte (a change of letter case by someone else counts); without a
    // row id, the first row holding those values. Never more than one row.
    std::string IdentityClause(const Rowset& rowset, const Relation& base, const RowImage& row,
                               Params& p) {
        std::string terms;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            const Column& column = rowset.columns[c];
            if (!column.Writable()) {
                continue;
            }
            const std::string name = QuoteIdentifier(column.baseColumn);
            const std::string mark = "$" + std::to_string(p.values.size() + 1);
            std::string term;
            switch (column.type) {
                case ColumnType::Text:
                case ColumnType::Memo:
                    term = name + "::text IS NOT DISTINCT FROM " + mark + "::text";
                    break;
                case ColumnType::DateTime:
                    term = "date_trunc('milliseconds', " + name +
                           "::timestamp) IS NOT DISTINCT "
                           "FROM " +
                           mark + "::timestamp";
                    break;
                default:
                    term = name + " IS NOT DISTINCT FROM " + mark;
                    break;
            }
            terms += (terms.empty() ? "" : " AND ") + term;
            p.Add(StoredText(ToStored(column, row.original[c])));
        }
        if (terms.empty()) {
            throw base::EProviderError(
                "Cannot change this result: it is read-only (its fields are computed or come "
                "from more than one table)");
        }
        const std::string id = QuoteIdentifier(kServerRowIdColumn);
        if (rowset.hasRowid && row.rowid != kNoRowid && base.hasRowId) {
            p.Add(std::to_string(row.rowid));
            return id + " = $" + std::to_string(p.values.size()) + " AND " + terms;
        }
        std::string key = base.hasRowId ? id : std::string("ctid");
        if (!base.hasRowId && base.kind != 'r' && base.kind != 'p') {
            throw base::EProviderError("The rows of '" + base.name +
                                       "' cannot be told apart: it has no row id");
        }
        return key + " = (SELECT " + key + " FROM " + Qualified(base) + " WHERE " + terms +
               " LIMIT 1)";
    }

    std::string fileName_;
    std::string schema_;
    std::string connInfo_;  // may hold a password: used to connect, never shown
    std::string searchPath_;
    Conn conn_;
    Conn question_;  // asks Effect while the user's own transaction is open
    bool readOnly_ = false;
};

}  // namespace

std::string SchemaOfDataSource(const std::string& dataSource) {
    std::string name = dataSource;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (tail == ".mdb") {
            name.resize(name.size() - 4);
        }
    }
    return name;
}

std::string ServerConnInfo(const std::string& server) {
    return IsServiceName(server) ? "service=" + server : server;
}

std::string ServerDisplayName(const std::string& server) {
    if (IsServiceName(server)) {
        return server;
    }
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(server.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return "(a connection string that cannot be read)";
    }
    std::string shown;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && *o->val && std::strcmp(o->keyword, "password") != 0) {
            shown += (shown.empty() ? "" : " ") + std::string(o->keyword) + "=" + o->val;
        }
    }
    PQconninfoFree(options);
    return shown;
}

std::unique_ptr<Session> OpenServerSession(const std::string& server,
                                           const std::string& connectionString) {
    auto pairs = ParseConnectionString(connectionString);
    auto providerName = FindConnectionValue(pairs, "Provider");
    if (!providerName || providerName->empty()) {
        throw base::EProviderError(std::string("The connection string names no Provider: ") +
                                   kProviderName + " is needed to open the database");
    }
    std::string lower = *providerName;
    std::string wanted = kProviderName;
    for (auto* s : {&lower, &wanted}) {
        for (char& c : *s) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (lower != wanted) {
        throw base::EProviderError("Provider '" + *providerName + "' cannot be found: only " +
                                   kProviderName + " opens these databases");
    }
    auto source = FindConnectionValue(pairs, "Data Source");
    if (!source || source->empty()) {
        throw base::EProviderError(
            "The connection string names no Data Source: it must name the database file");
    }
    Conn conn(PQconnectdb(ServerConnInfo(server).c_str()));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        const std::string detail = conn ? Trimmed(PQerrorMessage(conn.get())) : "out of memory";
        throw base::EProviderError("Cannot open '" + *source + "': the database server '" +
                                   ServerDisplayName(server) + "' cannot be reached (" + detail +
                                   ")");
    }
    // The server's notices ("already exists, skipping") are no news to the user.
    PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
    PQsetClientEncoding(conn.get(), "UTF8");
    auto session = std::make_unique<PgSession>(*source, SchemaOfDataSource(*source),
                                               ServerConnInfo(server), std::move(conn));
    session->Start();
    return session;
}

}  // namespace provider
