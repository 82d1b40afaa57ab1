// The provider's session on one schema of a PostgreSQL server (interface in provider.h).
//
// One connection a session, in autocommit: each write is one statement (or, where the table's
// rules do not hold it to one row, a transaction of its own: see Write) and is saved when it
// returns, so a write reported as done is never lost, and a server that goes away is reported on
// the call that needed it. A row lock held by another session is waited for kLockTimeout, then
// reported as the file provider reports a locked file.
//
// Names: the session's search path is its schema, then the schema of the citext extension (the
// case-blind text type of the sample databases), so statements name tables as they would in a
// file. A table opened by name is read in the order of its hidden row id column when it has one:
// its first kFirstRows rows and its count at once, in one snapshot on a reading connection of its
// own, and the rest from that snapshot afterwards (PgFeed). A query whose plan says it gives many
// rows, its first one without most of its work, is read so too (see OpenInSnapshot); any other
// statement is read whole, after the results still being read have read their rest (their
// snapshots' share locks would keep the session's own ALTER TABLE waiting).
//
// Values travel as text both ways. Parameters are bound, never spliced; "?" markers outside
// strings, quoted names and comments (by the server's rules, kPostgresDialect) become $1, $2, ...
// A statement's parameters are typed by their value's kind (text is left for the server to type
// from where it stands); the values that find a row again are left untyped, so the server reads
// them as the column's own type (but a numeric read as a double: see FindAgain). A value its
// column's kind cannot hold opens as its text.
//
// A row is written back by identity, never more than one row: its hidden row id, or in a table
// without one its place (tableoid, ctid: see Places), with its values as read (FindAgain).
//
// A write refused by a rule of its table (a key, NOT NULL, a CHECK, a reference) is worded as
// SQLite words the same refusal, from the refusal's fields and the catalog (IntegrityText).
//
// Rights: a table the user may not change at all opens read-only; a write the server would refuse
// for want of a right is refused before it is sent; a user who may change no table of the schema
// nor create one there has a read-only session.
//
// The question whether a statement changes the database is put to the server: the statement runs
// with every parameter null inside a read-only transaction that is then rolled back (a query in
// a cursor, so that its rows are not sent). COPY is the exception, never run to be asked about
// (see CopyEffect).
#include "provider/pg_session.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/exceptions.h"
#include "base/value_kinds.h"
#include "provider/cell_codec.h"
#include "provider/declared_type.h"
#include "provider/result_reader.h"
#include "provider/sql_scan.h"
#include "provider/sql_text.h"
#include "provider/sqlite_errors.h"

namespace provider {

namespace {

constexpr const char* kLockTimeout = "2s";
// The rows a table opened by name reads at once; the rest follows (see PgFeed).
constexpr size_t kFirstRows = 1024;
// A query the server expects to give no more rows than this is read whole at once: reading them
// costs little more than counting them would.
constexpr double kFewRows = 8.0 * kFirstRows;

// Type oids fixed by the server's catalog.
enum : Oid {
    kBoolOid = 16,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kOidOid = 26,
    kTidOid = 27,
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
    // The shortest text that reads back as the same double: a float8 column gets that double,
    // and a numeric one the number as it was typed (39.9, never 39.899999999999999).
    char buf[40];
    const auto done = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, done.ptr);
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

// A cell's value as it is sent to its column: the file's stored form, but an amount with a
// fraction as its exact decimals. The double the file stores for 39.9 would reach the numeric
// column as 39.899999999999999, be rounded when written, and never equal the 39.9 it holds when
// the row is looked for again.
std::optional<std::string> CellText(const Column& column, const base::Variant& value) {
    const StoredValue stored = ToStored(column, value);
    if (column.type == ColumnType::Currency && stored.kind == StoredValue::Kind::Real) {
        if (auto amount = base::CurrencyOfDouble(stored.r)) {
            return CurrencyText(amount->scaled);
        }
    }
    return StoredText(stored);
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
    const SqlDialect& dialect = kPostgresDialect;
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

// The longest name the server keeps, in bytes (NAMEDATALEN - 1).
constexpr size_t kLongestName = 63;

// How many bytes of `text` at most `bytes` holds without cutting a UTF-8 character.
size_t WholeCharacters(std::string_view text, size_t bytes) {
    if (bytes >= text.size()) {
        return text.size();
    }
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) {
        --bytes;
    }
    return bytes;
}

// The name the server gives a constraint made without one: "TABLE_COLUMN_LABEL" (or
// "TABLE_LABEL"), the longer of the two names shortened first to keep it within kLongestName.
std::string ChosenName(std::string_view table, std::optional<std::string_view> column,
                       std::string_view label) {
    const size_t overhead = label.size() + 1 + (column ? 1 : 0);
    const size_t room = overhead < kLongestName ? kLongestName - overhead : 0;
    size_t first = table.size();
    size_t second = column ? column->size() : 0;
    while (first + second > room) {
        if (first > second) {
            --first;
        } else {
            --second;
        }
    }
    std::string name(table.substr(0, WholeCharacters(table, first)));
    if (column) {
        name += '_';
        name += column->substr(0, WholeCharacters(*column, second));
    }
    name += '_';
    name += label;
    return name;
}

// Whether the CHECK constraint `name` of `table` has the name the server chose for it, that is,
// was made without a name: "TABLE_COLUMN_check" when it reads the one column `column`, else
// "TABLE_check", a number after "check" when that name was taken.
bool IsChosenCheckName(const std::string& name, const std::string& table,
                       const std::optional<std::string>& column) {
    const size_t at = name.rfind("_check");
    if (at == std::string::npos) {
        return false;
    }
    const std::string label = name.substr(at + 1);
    const std::string number = label.substr(5);
    if (!std::all_of(number.begin(), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        (!number.empty() && number[0] == '0')) {
        return false;
    }
    const std::optional<std::string_view> second =
        column ? std::optional<std::string_view>(*column) : std::nullopt;
    return name == ChosenName(table, second, label);
}

// Whether the server reads `name` unquoted as it is, though it quotes it: lower-case letters,
// digits and underscores, with characters beyond ASCII (the server quotes every name that holds
// one).
bool ReadsAsWrittenUnquoted(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    bool beyondAscii = false;
    for (unsigned char c : name) {
        if (c >= 0x80) {
            beyondAscii = true;
        } else if (!(c >= 'a' && c <= 'z') && !std::isdigit(c) && c != '_') {
            return false;
        }
    }
    return beyondAscii;
}

// The server's text of an expression with the quotes it puts around names that need none
// ("\"语文\" <= 100" is "语文 <= 100"), as the expression was written.
std::string WithNamesUnquoted(std::string_view expression) {
    std::string out;
    size_t i = 0;
    while (i < expression.size()) {
        const char quote = expression[i];
        if (quote != '\'' && quote != '"') {
            out += expression[i++];
            continue;
        }
        // To the closing quote, a doubled one standing for itself.
        size_t end = i + 1;
        std::string inside;
        while (end < expression.size()) {
            if (expression[end] == quote) {
                if (end + 1 < expression.size() && expression[end + 1] == quote) {
                    inside += quote;
                    end += 2;
                    continue;
                }
                break;
            }
            inside += expression[end++];
        }
        const size_t after = std::min(end + 1, expression.size());
        if (quote == '"' && end < expression.size() && ReadsAsWrittenUnquoted(inside)) {
            out += inside;
        } else {
            out.append(expression, i, after - i);
        }
        i = after;
    }
    return out;
}

// The columns of a key as the server's detail of its refusal names them: "Key (\"班\", 学号)=(...)
// already exists." gives {"班", "学号"}. Nullopt without such a detail (the server leaves it out
// for a user who may not read the values); an empty list for a key that holds an expression.
std::optional<std::vector<std::string>> KeyColumnsOfDetail(std::string_view detail) {
    constexpr std::string_view kKey = "Key (";
    if (detail.substr(0, kKey.size()) != kKey) {
        return std::nullopt;
    }
    std::vector<std::string> columns;
    size_t i = kKey.size();
    while (i < detail.size()) {
        std::string name;
        if (detail[i] == '"') {
            ++i;
            while (i < detail.size()) {
                if (detail[i] == '"') {
                    if (i + 1 < detail.size() && detail[i + 1] == '"') {
                        name += '"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                name += detail[i++];
            }
            if (i >= detail.size()) {
                return std::nullopt;
            }
            ++i;
        } else {
            while (i < detail.size()) {
                const unsigned char c = static_cast<unsigned char>(detail[i]);
                if (c < 0x80 && !std::isalnum(c) && c != '_' && c != '$') {
                    break;
                }
                name += detail[i++];
            }
        }
        if (name.empty()) {
            return std::vector<std::string>();  // "Key ((a + b))=": an expression
        }
        columns.push_back(std::move(name));
        const std::string_view rest = detail.substr(i);
        if (rest.substr(0, 2) == ")=") {
            return columns;
        }
        if (rest.substr(0, 2) != ", ") {
            return std::vector<std::string>();  // "Key (lower(b))=": an expression
        }
        i += 2;
    }
    return std::nullopt;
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

// A numeric's text ("-12.5000") as units times 10000, rounded half away from zero; nullopt for a
// text that is no such number or whose value is beyond an amount's range (-922337203685477.5808
// to 922337203685477.5807).
std::optional<std::int64_t> ParseScaled(const char* text) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    std::uint64_t units = 0;
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (__builtin_mul_overflow(units, std::uint64_t{10}, &units) ||
            __builtin_add_overflow(units, static_cast<std::uint64_t>(*p++ - '0'), &units)) {
            return std::nullopt;
        }
        ++digits;
    }
    std::uint64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            if (fracDigits < 4) {
                frac = frac * 10 + static_cast<std::uint64_t>(*p - '0');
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
    std::uint64_t magnitude = 0;
    if (__builtin_mul_overflow(units, std::uint64_t{10000}, &magnitude) ||
        __builtin_add_overflow(magnitude, frac + (roundUp ? 1 : 0), &magnitude)) {
        return std::nullopt;
    }
    const std::uint64_t largest = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
    if (magnitude > largest) {
        return std::nullopt;
    }
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

// What the catalog says of one column of a relation.
struct RelationColumn {
    std::string name;
    std::string typeName;  // the declared type's name (a domain's own name)
    Oid type = 0;          // the type it holds (a domain's base type)
    bool isDomain = false;
    bool notNull = false;
    bool unique = false;  // a key of its own: no two rows hold one value, at any moment
};

struct Relation {
    Oid oid = 0;
    std::string name;
    std::string schema;
    char kind = 'r';                        // pg_class.relkind
    bool hasRules = false;                  // rules (a view's own among them) rewrite its writes
    std::map<int, RelationColumn> columns;  // by attribute number
    bool hasRowId = false;
    bool uniqueRowId = false;  // the hidden row id is a key
    // The table a write to it is reported on: for a view over one table, that table (the file
    // writes a stored query's rows to its table, and names that), else the relation itself. Set
    // by BaseRelation.
    std::string shown;
    // What the server lets the user do to its rows (some columns, for an insert or update).
    bool mayInsert = false;
    bool mayUpdate = false;
    bool mayDelete = false;
    bool MayWrite() const { return mayInsert || mayUpdate || mayDelete; }
    // Whether its rows are read with their place (see Places): a table without the hidden row
    // id, partitioned or not.
    bool ReadsPlaces() const { return !hasRowId && (kind == 'r' || kind == 'p'); }
    const RelationColumn* Column(const std::string& column) const {
        for (const auto& [number, c] : columns) {
            if (c.name == column) {
                return &c;
            }
        }
        return nullptr;
    }
};

// Where a row of a table without the hidden row id lies: the table that holds it (the table
// itself, one of its partitions or of its inheritance children) and its tuple id there.
struct Place {
    Oid table = 0;
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    std::string TableText() const { return std::to_string(table); }
    std::string TupleText() const {
        return "(" + std::to_string(block) + "," + std::to_string(offset) + ")";
    }
};

// The places of the rows a session read, as the row ids of its rowsets: a mark, the table's
// number among the tables the session met, the tuple id. A tuple id is the row's place until the
// row is written: an update puts the new version elsewhere, so the session keeps where its own
// updates moved a row, and a row read before is looked for there first, then where it was read
// (that place may have gone to another row since, once the old version was vacuumed away, and
// been read so). A write by place also holds the row's values as read. A row not found so was
// changed or deleted by someone else (or moved by a VACUUM FULL or a CLUSTER), and is not written.
class Places {
public:
    std::int64_t Id(Oid table, std::string_view tuple) {
        unsigned block = 0;
        unsigned offset = 0;
        char close = 0;
        const std::string text(tuple);
        if (std::sscanf(text.c_str(), "(%u,%u%c", &block, &offset, &close) != 3 || close != ')' ||
            offset > UINT16_MAX) {
            return kNoRowid;
        }
        auto [it, added] = numbers_.try_emplace(table, tables_.size());
        if (added) {
            if (tables_.size() >= kMostTables) {
                numbers_.erase(it);
                return kNoRowid;
            }
            tables_.push_back(table);
        }
        return kMark | static_cast<std::int64_t>(it->second) << 48 |
               static_cast<std::int64_t>(block) << 16 | offset;
    }
    std::int64_t Id(const PGresult* r, int row, int tableField, int tupleField) {
        if (PQgetisnull(r, row, tableField) || PQgetisnull(r, row, tupleField)) {
            return kNoRowid;
        }
        return Id(static_cast<Oid>(std::strtoul(PQgetvalue(r, row, tableField), nullptr, 10)),
                  PQgetvalue(r, row, tupleField));
    }
    // Whether `id` stands for a place (not the hidden row id's value).
    static bool IsPlace(std::int64_t id) { return id != kNoRowid && (id & kMarkBits) == kMark; }
    // The place a row id stands for; nullopt for any other row id.
    std::optional<Place> Of(std::int64_t id) const {
        if (!IsPlace(id)) {
            return std::nullopt;
        }
        const auto number = static_cast<size_t>((id >> 48) & 0x3fff);
        if (number >= tables_.size()) {
            return std::nullopt;
        }
        return Place{tables_[number], static_cast<std::uint32_t>(id >> 16),
                     static_cast<std::uint16_t>(id)};
    }
    // Where the session's own updates last put the row read at `id`.
    std::int64_t Now(std::int64_t id) const {
        const auto it = moved_.find(id);
        return it == moved_.end() ? id : it->second;
    }
    void Moved(std::int64_t from, std::int64_t to) { moved_[from] = to; }

private:
    static constexpr std::int64_t kMarkBits = std::int64_t{3} << 62;
    static constexpr std::int64_t kMark = std::int64_t{1} << 62;
    static constexpr size_t kMostTables = 0x4000;
    std::vector<Oid> tables_;
    std::map<Oid, size_t> numbers_;
    std::unordered_map<std::int64_t, std::int64_t> moved_;
};

// How the fields of a result become the columns of a rowset.
struct Shape {
    std::vector<int> shown;  // per column, its field
    int rowIdField = -1;     // the field holding the rows' row id, when the rowset has them
    // The fields holding the rows' places (tableoid, ctid), when the rowset has them instead.
    int tableField = -1;
    int tupleField = -1;
    std::shared_ptr<Places> places;
};

// One value of a result into its cell, read as the column's kind.
void ReadValue(const PGresult* r, int row, int field, RowStore& store, size_t at, size_t col) {
    if (PQgetisnull(r, row, field)) {
        return;
    }
    const char* text = PQgetvalue(r, row, field);
    const ColumnType type = store.Type(col);
    switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            store.SetText(at, col,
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
            // A numeric beyond a double's range (1e400, 1e-400) is no double.
            errno = 0;
            char* end = nullptr;
            const double v = std::strtod(text, &end);
            const bool beyond = errno == ERANGE && (std::isinf(v) || v == 0);
            if (end != text && *end == '\0' && !beyond) {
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
    // A value its column's kind cannot hold (a whole number beyond 32 bits, a number beyond a
    // double's range, an infinite time, a NaN amount) opens as the text the server gives, as the
    // file provider shows a value another tool wrote; it is found again by that text.
    store.Set(at, col,
              base::Variant(std::string(text, static_cast<size_t>(PQgetlength(r, row, field)))));
}

// The rows of a result set, read into `store` after the rows it holds.
void AppendRows(const PGresult* r, const Shape& shape, RowStore& store) {
    const int rows = PQntuples(r);
    store.Reserve(store.Size() + static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::int64_t rowid = kNoRowid;
        if (shape.rowIdField >= 0 && !PQgetisnull(r, row, shape.rowIdField)) {
            rowid = ParseWhole(PQgetvalue(r, row, shape.rowIdField)).value_or(kNoRowid);
        } else if (shape.tupleField >= 0) {
            rowid = shape.places->Id(r, row, shape.tableField, shape.tupleField);
        }
        const size_t at = store.AppendRow(rowid);
        for (size_t c = 0; c < shape.shown.size(); ++c) {
            ReadValue(r, row, shape.shown[c], store, at, c);
        }
    }
}

// The connections that read the rest of a table, kept by the session while no feed needs them.
struct Readers {
    std::vector<Conn> idle;
};

// The rest of a table opened by name: its cursor, still open on the row after the last one read,
// in a read-only REPEATABLE READ transaction on a connection of its own, which holds the snapshot
// the first rows and the count were read in. A snapshot takes no lock but the table's share lock
// (it keeps the table from being dropped or altered, never a row from being written), so other
// sessions write as usual, and every row and the count come from one state of the database.
//
// The last rows may be read ahead of the others in the same snapshot, from the last back.
class PgFeed final : public RowFeed {
public:
    PgFeed(std::weak_ptr<Readers> readers, Conn conn, Shape shape, RowStore& rows, size_t total,
           std::string lastRowsSql, std::string fileName)
        : readers_(std::move(readers)),
          conn_(std::move(conn)),
          shape_(std::move(shape)),
          rows_(rows),
          total_(total),
          lastRowsSql_(std::move(lastRowsSql)),
          fileName_(std::move(fileName)) {
        AddPendingFeed(this);
    }
    ~PgFeed() override { End(); }
    PgFeed(const PgFeed&) = delete;
    PgFeed& operator=(const PgFeed&) = delete;

    size_t Total() const override { return total_; }
    bool Done() const override { return !conn_; }

    void Read(size_t count) override {
        if (!conn_ || count == 0) {  // FETCH 0 would give the current row again
            return;
        }
        const size_t left = total_ > rows_.Size() ? total_ - rows_.Size() : 0;
        const std::string fetch =
            count >= left ? std::string("FETCH ALL FROM ") + kCursor
                          : "FETCH FORWARD " + std::to_string(count) + " FROM " + kCursor;
        Result r(PQexec(conn_.get(), fetch.c_str()));
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            Fail(r.get());
        }
        AppendRows(r.get(), shape_, rows_);
        if (rows_.Size() >= total_ || static_cast<size_t>(PQntuples(r.get())) < count) {
            End();
        }
    }

    const RowStore* LastRows(size_t count) override {
        constexpr size_t kFirst = 1024;
        constexpr size_t kMost = 65536;
        if (!conn_ || lastRowsSql_.empty() || count > kMost || rows_.Size() >= total_) {
            return nullptr;
        }
        if (last_ && last_->Size() >= count) {
            return last_.get();
        }
        size_t wanted = last_ ? last_->Size() : kFirst;
        while (wanted < count) {
            wanted *= 2;
        }
        wanted = std::min(wanted, total_ - rows_.Size());
        std::vector<ColumnType> kinds;
        for (size_t col = 0; col < rows_.ColumnCount(); ++col) {
            kinds.push_back(rows_.Type(col));
        }
        const std::string limit = std::to_string(wanted);
        const char* values[] = {limit.c_str()};
        Result r(PQexecParams(conn_.get(), lastRowsSql_.c_str(), 1, nullptr, values, nullptr,
                              nullptr, 0));
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            Fail(r.get());
        }
        auto last = std::make_unique<RowStore>(kinds);
        AppendRows(r.get(), shape_, *last);
        last_ = std::move(last);
        return last_->Size() >= count ? last_.get() : nullptr;
    }

    static constexpr const char* kCursor = "dbsuite_rest";

private:
    // The feed ends with the rows read before; the connection is given up.
    [[noreturn]] void Fail(const PGresult* r) {
        const bool lost = PQstatus(conn_.get()) != CONNECTION_OK || !r ||
                          Field(r, PG_DIAG_SQLSTATE).rfind("08", 0) == 0 ||
                          Field(r, PG_DIAG_SQLSTATE).rfind("57P", 0) == 0;
        const std::string detail =
            r ? Field(r, PG_DIAG_MESSAGE_PRIMARY) : Trimmed(PQerrorMessage(conn_.get()));
        conn_.reset();
        End();
        throw base::EProviderError(lost ? "The connection to the server holding '" + fileName_ +
                                              "' was lost while the rows were read" +
                                              (detail.empty() ? std::string() : " (" + detail + ")")
                                        : "The rows of '" + fileName_ +
                                              "' could not be read: " + detail);
    }

    void End() {
        RemovePendingFeed(this);
        last_.reset();
        if (!conn_) {
            return;
        }
        // The reading changed nothing; rolled back, it also leaves no setting a query's function
        // made on the connection (set_config) behind.
        Result done(PQexec(conn_.get(), "ROLLBACK"));
        auto readers = readers_.lock();
        if (readers && done && PQresultStatus(done.get()) == PGRES_COMMAND_OK &&
            PQtransactionStatus(conn_.get()) == PQTRANS_IDLE && readers->idle.empty()) {
            readers->idle.push_back(std::move(conn_));
        }
        conn_.reset();
        rows_.ShrinkToFit();
    }

    std::weak_ptr<Readers> readers_;
    Conn conn_;
    Shape shape_;
    RowStore& rows_;
    size_t total_;
    std::string lastRowsSql_;
    std::string fileName_;
    std::unique_ptr<RowStore> last_;  // the last rows read ahead, from the last back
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
    SqlDialect Dialect() const override { return kPostgresDialect; }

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
        searchPath_ = Quote(schema_);
        if (PQntuples(ext.get()) == 1) {
            searchPath_ += ", " + Quote(PQgetvalue(ext.get(), 0, 0));
        }
        Settle(conn_.get());
        // Read-only: a read-only server, or a user the server lets change no table of the schema
        // and create none there.
        Result ro = Exec(
            "SELECT current_setting('transaction_read_only') = 'on' OR "
            "(NOT has_schema_privilege($1, 'CREATE') AND NOT EXISTS (SELECT 1 FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 "
            "AND c.relkind IN ('r', 'v', 'p', 'f') AND (has_any_column_privilege(c.oid, "
            "'INSERT') OR has_any_column_privilege(c.oid, 'UPDATE') OR "
            "has_table_privilege(c.oid, 'DELETE'))))",
            p);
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
        if (auto copy = CopyEffect(sql)) {
            return *copy;
        }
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
        // A query runs whole in a cursor, so that every function it calls is carried out, but
        // its rows stay on the server; any other statement (the server's cursor refuses it) runs
        // as it is.
        const std::string declare =
            std::string("DECLARE dbsuite_question NO SCROLL CURSOR FOR ") + text;
        Result r(PQexecParams(asker, declare.c_str(), static_cast<int>(count), nullptr,
                              pointers.data(), nullptr, nullptr, 0));
        if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK) {
            r.reset(PQexec(asker, "MOVE FORWARD ALL IN dbsuite_question"));
        } else if (PQstatus(asker) == CONNECTION_OK) {
            Run(asker, "ROLLBACK", {}, {});
            Run(asker, "BEGIN READ ONLY", {}, {});
            r.reset(PQexecParams(asker, text.c_str(), static_cast<int>(count), nullptr,
                                 pointers.data(), nullptr, nullptr, 0));
        }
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

    // COPY is never run to be asked about: to a file it would write the file. COPY FROM loads
    // rows (a change); COPY TO a file or a program on the server writes a file there when the
    // server lets the user do so (superuser, pg_write_server_files, pg_execute_server_program),
    // and is refused when run otherwise; COPY TO STDOUT only reads. Nullopt for any other
    // statement.
    std::optional<StatementEffect> CopyEffect(const std::string& sql) {
        const std::vector<SqlToken> tokens = LeadingTokens(sql, SIZE_MAX, kPostgresDialect);
        auto word = [&](size_t i, const char* w) {
            return i < tokens.size() && tokens[i].kind == SqlToken::Kind::Word &&
                   EqualsNoCase(tokens[i].text, w);
        };
        if (!word(0, "COPY")) {
            return std::nullopt;
        }
        int depth = 0;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string_view t = tokens[i].text;
            if (tokens[i].kind == SqlToken::Kind::Other && (t == "(" || t == ")")) {
                depth += t == "(" ? 1 : -1;
                continue;
            }
            if (depth != 0) {
                continue;
            }
            if (word(i, "FROM")) {
                return StatementEffect::ChangesDatabase;
            }
            if (!word(i, "TO")) {
                continue;
            }
            const char* role = nullptr;
            if (i + 1 < tokens.size() && tokens[i + 1].kind == SqlToken::Kind::String) {
                role = "pg_write_server_files";
            } else if (word(i + 1, "PROGRAM")) {
                role = "pg_execute_server_program";
            } else {
                return StatementEffect::None;
            }
            Params p;
            p.Add(role);
            Result r = Exec("SELECT pg_has_role($1, 'USAGE')", p);
            return PQgetvalue(r.get(), 0, 0)[0] == 't' ? StatementEffect::WritesFile
                                                       : StatementEffect::None;
        }
        return StatementEffect::None;
    }

    static bool EqualsNoCase(std::string_view a, const char* b) {
        const size_t n = std::strlen(b);
        if (a.size() != n) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) {
                return false;
            }
        }
        return true;
    }

    void UpdateRow(const Rowset& rowset, const RowImage& row) override {
        const Relation base = BaseRelation(rowset);
        RefuseUnless(base.mayUpdate, base);
        CheckShape(rowset, row, true, true);
        Params p;
        std::string set;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            if (!row.changed[c]) {
                continue;
            }
            const Column& column = Changeable(rowset.columns[c]);
            p.Add(CellText(column, row.current[c]));
            set += (set.empty() ? "" : ", ") + Quote(column.baseColumn) + " = $" +
                   std::to_string(p.values.size());
        }
        if (set.empty()) {
            return;
        }
        WriteBack("UPDATE " + Qualified(base) + " SET " + set, true, rowset, base, row,
                  std::move(p));
    }

    std::int64_t InsertRow(const Rowset& rowset, const RowImage& row) override {
        const Relation base = BaseRelation(rowset);
        RefuseUnless(base.mayInsert, base);
        CheckShape(rowset, row, false, true);
        Params p;
        std::string names;
        std::string marks;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            if (!row.changed[c]) {
                continue;
            }
            const Column& column = Changeable(rowset.columns[c]);
            p.Add(CellText(column, row.current[c]));
            names += (names.empty() ? "" : ", ") + Quote(column.baseColumn);
            marks += (marks.empty() ? "$" : ", $") + std::to_string(p.values.size());
        }
        std::string sql =
            "INSERT INTO " + Qualified(base) +
            (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
        if (base.hasRowId) {
            sql += std::string(" RETURNING ") + Quote(kServerRowIdColumn);
        } else if (base.ReadsPlaces()) {
            sql += " RETURNING tableoid, ctid";
        }
        Result r = Write(sql, p, base.shown, false);
        if (PQntuples(r.get()) != 1) {
            return kNoRowid;
        }
        if (!base.hasRowId) {
            return places_->Id(r.get(), 0, 0, 1);
        }
        return ParseWhole(PQgetvalue(r.get(), 0, 0)).value_or(kNoRowid);
    }

    void DeleteRow(const Rowset& rowset, const RowImage& row) override {
        const Relation base = BaseRelation(rowset);
        RefuseUnless(base.mayDelete, base);
        CheckShape(rowset, row, true, false);
        WriteBack("DELETE FROM " + Qualified(base), false, rowset, base, row, {});
    }

    std::vector<base::Variant> ReadRow(const Rowset& rowset, std::int64_t rowid) override {
        const Relation base = BaseRelation(rowset);
        std::optional<Place> place;
        if (Places::IsPlace(rowid) && base.ReadsPlaces()) {
            place = places_->Of(places_->Now(rowid));
        }
        if (!place && (rowid == kNoRowid || !base.hasRowId || Places::IsPlace(rowid))) {
            throw base::EProviderError("The records of '" + base.shown +
                                       "' have no row id to be read back by");
        }
        std::string names;
        std::vector<size_t> written;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            if (rowset.columns[c].Writable()) {
                names += (names.empty() ? "" : ", ") + Quote(rowset.columns[c].baseColumn);
                written.push_back(c);
            }
        }
        std::vector<base::Variant> values(rowset.columns.size(), base::Variant::Null());
        if (written.empty()) {
            return values;
        }
        Params p;
        std::string where;
        if (place) {
            p.Add(place->TableText(), kOidOid);
            p.Add(place->TupleText(), kTidOid);
            where = "tableoid = $1 AND ctid = $2";
        } else {
            p.Add(std::to_string(rowid));
            where = Quote(kServerRowIdColumn) + " = $1";
        }
        Result r =
            Exec("SELECT " + names + " FROM " + Qualified(base) + " WHERE " + where, p, base.shown);
        if (PQntuples(r.get()) == 0) {
            throw base::EProviderError("The record in '" + base.shown +
                                       "' has been deleted by another user");
        }
        std::vector<ColumnType> kinds;
        for (size_t c : written) {
            kinds.push_back(rowset.columns[c].type);
        }
        RowStore one(kinds);
        one.AppendRow(rowid);
        for (size_t i = 0; i < written.size(); ++i) {
            ReadValue(r.get(), 0, static_cast<int>(i), one, 0, i);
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

    // A name as the server reads it, quoted by libpq for the connection's encoding.
    std::string Quote(std::string_view name) const {
        char* quoted = PQescapeIdentifier(conn_.get(), name.data(), name.size());
        if (!quoted) {
            throw base::EProviderError("The name '" + std::string(name) +
                                       "' cannot be sent to the server (" +
                                       Trimmed(PQerrorMessage(conn_.get())) + ")");
        }
        std::string text = quoted;
        PQfreemem(quoted);
        return text;
    }

    std::string Qualified(const Relation& r) const { return Quote(r.schema) + "." + Quote(r.name); }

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
        ownSettings_ = false;  // a new server process: the settings of Start only
        Start();
    }

    std::string NoRightMessage(const std::string& table) const {
        return "The table '" + table + "' in '" + fileName_ +
               "' is read-only to you: the server gives you no right to change it";
    }

    // A write the server would refuse for want of a right is refused before it is sent.
    void RefuseUnless(bool may, const Relation& base) const {
        if (readOnly_) {
            throw base::EProviderError("The database '" + fileName_ +
                                       "' is read-only: it cannot be changed");
        }
        if (!may) {
            throw base::EProviderError(NoRightMessage(base.name));
        }
    }

    std::string LostMessage(const std::string& detail) const {
        return "The connection to the server holding '" + fileName_ + "' was lost" +
               (detail.empty() ? std::string() : " (" + WithoutPassword(connInfo_, detail) + ")");
    }

    // A refusal by one of the table's rules (SQLSTATE class 23) in SQLite's words for the same
    // refusal, so that a write is refused alike over a file and over a server:
    //   23505 unique             UNIQUE constraint failed: T.A, T.B (the key's columns in its
    //                            order), or: index 'NAME' (a key holding an expression)
    //   23502 not null           NOT NULL constraint failed: T.A
    //   23514 check              CHECK constraint failed: NAME, or the constraint's expression
    //                            when it was made without a name (the server's reading of it)
    //   23503, 23001 reference   FOREIGN KEY constraint failed
    // T is the table whose rule it is; no value is named, and the hidden row id is the file's
    // "rowid". Nullopt when the refusal does not say enough (a rule of a domain, a constraint
    // the catalog no longer holds): the server's own text is given.
    std::optional<std::string> IntegrityText(PGconn* c, const PGresult* r) {
        const std::string state = Field(r, PG_DIAG_SQLSTATE);
        if (state == "23503" || state == "23001") {
            return "FOREIGN KEY constraint failed";
        }
        const std::string schema = Field(r, PG_DIAG_SCHEMA_NAME);
        const std::string table = Field(r, PG_DIAG_TABLE_NAME);
        const std::string constraint = Field(r, PG_DIAG_CONSTRAINT_NAME);
        if (table.empty()) {
            return std::nullopt;
        }
        auto named = [&](const std::string& column) {
            return table + "." + (column == kServerRowIdColumn ? std::string("rowid") : column);
        };
        if (state == "23502") {
            const std::string column = Field(r, PG_DIAG_COLUMN_NAME);
            if (column.empty()) {
                return std::nullopt;
            }
            return "NOT NULL constraint failed: " + named(column);
        }
        if (state == "23505" && !constraint.empty()) {
            if (constraint == ChosenName(table, std::string_view(kServerRowIdColumn), "key")) {
                return "UNIQUE constraint failed: " + named(kServerRowIdColumn);
            }
            // The catalog first: the detail is left out for a user who may not read the values.
            std::optional<std::vector<std::string>> columns = AskCatalog(
                c, [&](PGconn* on) { return KeyColumns(on, schema, table, constraint); });
            if (!columns) {
                columns = KeyColumnsOfDetail(Field(r, PG_DIAG_MESSAGE_DETAIL));
            }
            if (!columns) {
                return std::nullopt;
            }
            if (columns->empty()) {
                return "UNIQUE constraint failed: index '" + constraint + "'";
            }
            std::string text;
            for (const std::string& column : *columns) {
                text += (text.empty() ? "" : ", ") + named(column);
            }
            return "UNIQUE constraint failed: " + text;
        }
        if (state == "23514" && !constraint.empty()) {
            std::optional<std::string> check = AskCatalog(
                c, [&](PGconn* on) { return CheckWording(on, schema, table, constraint); });
            if (check) {
                return "CHECK constraint failed: " + *check;
            }
        }
        return std::nullopt;
    }

    // `ask` put to the catalog on `c`, or, when the refusal ended the user's own transaction (its
    // connection then takes nothing more until it is rolled back), on a reading connection, which
    // sees the catalog as last saved. Nullopt when neither can be asked.
    template <typename Ask>
    auto AskCatalog(PGconn* c, Ask ask) -> decltype(ask(c)) {
        if (PQstatus(c) != CONNECTION_OK) {
            return std::nullopt;
        }
        if (PQtransactionStatus(c) == PQTRANS_IDLE) {
            return ask(c);
        }
        try {
            Conn reader = TakeReader();
            auto found = ask(reader.get());
            GiveBack(std::move(reader));
            return found;
        } catch (const base::EProviderError&) {
            return std::nullopt;
        }
    }

    // A catalog query's rows, or null when it fails: never a refusal of its own.
    static Result AskRows(PGconn* c, const char* sql, const Params& p) {
        auto pointers = p.Pointers();
        Result r(PQexecParams(c, sql, static_cast<int>(p.values.size()), p.types.data(),
                              pointers.data(), nullptr, nullptr, 0));
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            return Result();
        }
        return r;
    }

    // The columns of the unique index `index` of `schema`.`table` in the key's order (an empty
    // list when the key holds an expression); nullopt when there is no such index.
    static std::optional<std::vector<std::string>> KeyColumns(PGconn* c, const std::string& schema,
                                                              const std::string& table,
                                                              const std::string& index) {
        Params p;
        p.Add(schema);
        p.Add(table);
        p.Add(index);
        Result r = AskRows(c,
                           "SELECT a.attname FROM pg_index i "
                           "JOIN pg_class ic ON ic.oid = i.indexrelid "
                           "JOIN pg_namespace n ON n.oid = ic.relnamespace "
                           "JOIN pg_class tc ON tc.oid = i.indrelid "
                           "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY "
                           "AS k(attnum, place) "
                           "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid "
                           "AND a.attnum = k.attnum AND k.attnum > 0 "
                           "WHERE n.nspname = $1 AND tc.relname = $2 AND ic.relname = $3 "
                           "AND i.indisunique AND k.place <= i.indnkeyatts ORDER BY k.place",
                           p);
        if (!r || PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        std::vector<std::string> columns;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            if (PQgetisnull(r.get(), i, 0)) {
                return std::vector<std::string>();
            }
            columns.push_back(PQgetvalue(r.get(), i, 0));
        }
        return columns;
    }

    // How SQLite names the CHECK constraint `name` of `schema`.`table` that refused a row: by
    // its name, or by its expression when it was made without one; nullopt when there is no
    // such constraint.
    static std::optional<std::string> CheckWording(PGconn* c, const std::string& schema,
                                                   const std::string& table,
                                                   const std::string& name) {
        Params p;
        p.Add(schema);
        p.Add(table);
        p.Add(name);
        Result r = AskRows(c,
                           "SELECT pg_get_expr(k.conbin, k.conrelid, true), "
                           "CASE WHEN cardinality(k.conkey) = 1 THEN (SELECT a.attname "
                           "FROM pg_attribute a WHERE a.attrelid = k.conrelid "
                           "AND a.attnum = k.conkey[1]) END "
                           "FROM pg_constraint k JOIN pg_class t ON t.oid = k.conrelid "
                           "JOIN pg_namespace n ON n.oid = t.relnamespace "
                           "WHERE n.nspname = $1 AND t.relname = $2 AND k.conname = $3 "
                           "AND k.contype = 'c'",
                           p);
        if (!r || PQntuples(r.get()) != 1) {
            return std::nullopt;
        }
        std::optional<std::string> column;
        if (!PQgetisnull(r.get(), 0, 1)) {
            column = PQgetvalue(r.get(), 0, 1);
        }
        if (PQgetisnull(r.get(), 0, 0) || !IsChosenCheckName(name, table, column)) {
            return name;
        }
        return WithNamesUnquoted(PQgetvalue(r.get(), 0, 0));
    }

    [[noreturn]] void ThrowResult(PGconn* c, const PGresult* r, const std::string& table,
                                  bool write = false) {
        if (!r || PQstatus(c) != CONNECTION_OK) {
            throw base::EProviderError(LostMessage(Trimmed(PQerrorMessage(c))));
        }
        const std::string state = Field(r, PG_DIAG_SQLSTATE);
        // A failure libpq reports itself carries no SQLSTATE. The first statement sent to a
        // server that has gone away fails so, while the connection still reads as open; reading
        // what is left on it finds it closed and marks it, so that the next call connects again.
        if (state.empty() && (PQconsumeInput(c) == 0 || PQstatus(c) != CONNECTION_OK)) {
            throw base::EProviderError(LostMessage(Trimmed(PQresultErrorMessage(r))));
        }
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
        if (state == "42501") {
            // "permission denied for table X" (or for one of its columns, or a schema)
            if (write && !table.empty()) {
                throw base::EProviderError(NoRightMessage(table));
            }
            if (!table.empty()) {
                throw base::EProviderError("Cannot read the table or query '" + table + "' in '" +
                                           fileName_ +
                                           "': the server gives you no right to read it");
            }
            throw base::EProviderError("The server holding '" + fileName_ +
                                       "' refuses it: " + message);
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
        if (cls == "23") {
            const std::string refusal = IntegrityText(c, r).value_or(message);
            if (table.empty()) {
                throw base::EProviderError("The change was refused: " + refusal);
            }
            throw base::EProviderError("The change was refused by table '" + table +
                                       "': " + refusal);
        }
        throw base::EProviderError(message.empty() ? Trimmed(PQresultErrorMessage(r)) : message);
    }

    Result Exec(const std::string& sql, const Params& p, const std::string& table = {},
                bool write = false) {
        CheckConnection();
        return Run(conn_.get(), sql, p, table, write);
    }

    Result Run(PGconn* c, const std::string& sql, const Params& p, const std::string& table,
               bool write = false) {
        auto pointers = p.Pointers();
        Result r(PQexecParams(c, sql.c_str(), static_cast<int>(p.values.size()), p.types.data(),
                              pointers.data(), nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
            EndCopy(c, status);
            throw base::EProviderError(
                "Rows cannot be copied to or from this program (COPY TO STDOUT or FROM STDIN): "
                "use a query to read them, and a statement to add them");
        }
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
            status != PGRES_EMPTY_QUERY) {
            ThrowResult(c, r.get(), table, write);
        }
        return r;
    }

    // Ends a copy the server began, taking in nothing and sending nothing, so that the connection
    // takes the next statement.
    static void EndCopy(PGconn* c, ExecStatusType status) {
        if (status != PGRES_COPY_OUT) {
            PQputCopyEnd(c, "the program sends no rows");
        }
        if (status != PGRES_COPY_IN) {
            char* buffer = nullptr;
            while (PQgetCopyData(c, &buffer, 0) > 0) {
                PQfreemem(buffer);
            }
        }
        while (PGresult* rest = PQgetResult(c)) {
            PQclear(rest);
        }
    }

    static std::int64_t Affected(const PGresult* r) {
        return ParseWhole(PQcmdTuples(const_cast<PGresult*>(r))).value_or(0);
    }

    // Runs a write. `guarded`: the table's rules do not hold it to one row, so it runs where it
    // can be undone (a transaction of its own, or a savepoint inside the user's), and one that
    // reached more than one row is undone and refused. A write that fails inside the user's
    // transaction leaves it as the server does (undone whole at its end).
    Result Write(const std::string& sql, const Params& p, const std::string& table, bool guarded) {
        if (readOnly_) {
            throw base::EProviderError("The database '" + fileName_ +
                                       "' is read-only: it cannot be changed");
        }
        if (!guarded) {
            return Exec(sql, p, table, true);
        }
        CheckConnection();
        PGconn* c = conn_.get();
        const bool own = PQtransactionStatus(c) != PQTRANS_IDLE;
        Run(c, own ? "SAVEPOINT dbsuite_write" : "BEGIN", {}, table, true);
        Result r;
        try {
            r = Run(c, sql, p, table, true);
        } catch (const base::EProviderError&) {
            if (!own && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_IDLE) {
                PQclear(PQexec(c, "ROLLBACK"));
            }
            throw;
        }
        if (Affected(r.get()) > 1) {
            Run(c, own ? "ROLLBACK TO SAVEPOINT dbsuite_write" : "ROLLBACK", {}, table, true);
            if (own) {
                Run(c, "RELEASE SAVEPOINT dbsuite_write", {}, table, true);
            }
            throw base::EProviderError("The record in '" + table +
                                       "' was not saved: the change would have reached more "
                                       "than one record");
        }
        Run(c, own ? "RELEASE SAVEPOINT dbsuite_write" : "COMMIT", {}, table, true);
        return r;
    }

    // Writes `row` back: `head` ("UPDATE T SET ..." or "DELETE FROM T", its values bound in `p`)
    // on the row found again by identity (see FindAgain). An update of a row read with its place
    // keeps where the row went.
    void WriteBack(const std::string& head, bool update, const Rowset& rowset, const Relation& base,
                   const RowImage& row, Params p) {
        const Identity id = FindAgain(rowset, base, row, p);
        const std::string returning =
            update && base.ReadsPlaces() ? " RETURNING tableoid, ctid" : "";
        Result r;
        size_t found = 0;
        for (; found < id.tries.size(); ++found) {
            Params exact = p;
            const Params& more = id.tries[found];
            for (size_t i = 0; i < more.values.size(); ++i) {
                exact.Add(more.values[i], more.types[i]);
            }
            r = Write(head + " WHERE " + id.exact + " AND " + id.values + returning, exact,
                      base.shown, !id.oneRow);
            if (Affected(r.get()) > 0) {
                break;
            }
        }
        if (!id.byValues.empty()) {
            r = Write(head + " WHERE " + id.byValues + " AND " + id.values + returning, p,
                      base.shown, !id.oneRow);
        }
        if (!r || Affected(r.get()) == 0) {
            throw base::EProviderError("The record in '" + base.shown +
                                       "' has been changed or deleted by another user since it "
                                       "was read");
        }
        if (!returning.empty() && found < id.places.size() && PQntuples(r.get()) == 1) {
            const std::int64_t now = places_->Id(r.get(), 0, 0, 1);
            places_->Moved(row.rowid, now);
            if (id.places[found] != row.rowid) {
                places_->Moved(id.places[found], now);
            }
        }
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
            "t.typtype = 'd', a.attnotnull, has_any_column_privilege(c.oid, 'INSERT'), "
            "has_any_column_privilege(c.oid, 'UPDATE'), has_table_privilege(c.oid, 'DELETE'), "
            "c.relhasrules, CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END, "
            "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisunique "
            "AND i.indimmediate AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum "
            "AND i.indpred IS NULL) "
            "FROM pg_class c "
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
        rel.mayInsert = PQgetvalue(r.get(), 0, 8)[0] == 't';
        rel.mayUpdate = PQgetvalue(r.get(), 0, 9)[0] == 't';
        rel.mayDelete = PQgetvalue(r.get(), 0, 10)[0] == 't';
        rel.hasRules = PQgetvalue(r.get(), 0, 11)[0] == 't';
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            RelationColumn col;
            col.name = PQgetvalue(r.get(), i, 4);
            col.typeName = PQgetvalue(r.get(), i, 5);
            col.type = static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), i, 12), nullptr, 10));
            col.isDomain = PQgetvalue(r.get(), i, 6)[0] == 't';
            col.notNull = PQgetvalue(r.get(), i, 7)[0] == 't';
            col.unique = PQgetvalue(r.get(), i, 13)[0] == 't';
            if (col.name == kServerRowIdColumn) {
                rel.hasRowId = true;
                rel.uniqueRowId = col.unique;
            }
            rel.columns[std::atoi(PQgetvalue(r.get(), i, 3))] = std::move(col);
        }
        return rel;
    }

    // A table opened by name reads its first kFirstRows rows and counts the others in one
    // snapshot, on a connection of its own, and leaves the rest to a feed that reads on in that
    // snapshot (see PgFeed). Inside the user's own transaction it is read whole on the session's
    // connection, so that it shows what the transaction changed.
    OpenResult OpenRelation(const Relation& rel) {
        std::string order;
        if (rel.hasRowId) {
            order = std::string(" ORDER BY ") + Quote(kServerRowIdColumn);
        }
        // A table without the row id reads each row's place with it (see Places).
        const bool places = rel.ReadsPlaces();
        const std::string select = std::string("SELECT ") + (places ? "tableoid, ctid, " : "") +
                                   "* FROM " + Qualified(rel) + order;
        OpenResult result;
        CheckConnection();
        if (PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) {
            Result r = Exec(select, {}, rel.name);
            result.rowset = ReadResult(r.get(), nullptr, places);
            return result;
        }
        const std::string first = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; DECLARE " +
                                  std::string(PgFeed::kCursor) + " NO SCROLL CURSOR FOR " + select +
                                  "; FETCH FORWARD " + std::to_string(kFirstRows) + " FROM " +
                                  PgFeed::kCursor;
        // A reader kept from before may have lost its server meanwhile: one new try.
        Conn reader;
        Result r;
        for (int attempt = 0; attempt < 2 && !r; ++attempt) {
            const bool kept = attempt == 0 && !readers_->idle.empty();
            reader = TakeReader();
            r.reset(PQexec(reader.get(), first.c_str()));
            if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
                if (kept && PQstatus(reader.get()) != CONNECTION_OK) {
                    r.reset();
                    continue;
                }
                ThrowResult(reader.get(), r.get(), rel.name);
            }
        }
        Shape shape;
        result.rowset = ReadResult(r.get(), &shape, places);
        size_t total = result.rowset->rows.Size();
        if (total == kFirstRows) {
            Result count =
                Run(reader.get(), "SELECT count(*) FROM " + Qualified(rel), {}, rel.name);
            total = static_cast<size_t>(ParseWhole(PQgetvalue(count.get(), 0, 0)).value_or(0));
        }
        if (total <= result.rowset->rows.Size()) {
            Run(reader.get(), "COMMIT", {}, rel.name);
            GiveBack(std::move(reader));
            return result;
        }
        std::string lastRows;
        if (rel.hasRowId) {
            lastRows = "SELECT * FROM " + Qualified(rel) + order + " DESC LIMIT $1::bigint";
        }
        Rowset& rowset = *result.rowset;
        rowset.feed = std::make_unique<PgFeed>(readers_, std::move(reader), std::move(shape),
                                               rowset.rows, total, std::move(lastRows), fileName_);
        return result;
    }

    // A connection for reading in a snapshot: one kept from an earlier read, or a new one.
    Conn TakeReader() {
        if (!readers_->idle.empty()) {
            Conn kept = std::move(readers_->idle.back());
            readers_->idle.pop_back();
            return kept;
        }
        Conn c(PQconnectdb(connInfo_.c_str()));
        if (!c || PQstatus(c.get()) != CONNECTION_OK) {
            throw base::EProviderError(LostMessage(c ? Trimmed(PQerrorMessage(c.get())) : ""));
        }
        PQsetNoticeProcessor(c.get(), IgnoreNotice, nullptr);
        PQsetClientEncoding(c.get(), "UTF8");
        Settle(c.get());
        return c;
    }

    void GiveBack(Conn c) {
        if (PQtransactionStatus(c.get()) == PQTRANS_IDLE && readers_->idle.empty()) {
            readers_->idle.push_back(std::move(c));
        }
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
        CheckConnection();
        const bool query = IsQuery(text);
        if (MaySettle(text, query)) {
            ownSettings_ = true;
        }
        if (!query) {
            // A change, a transaction's start or end, a table's alteration: the session's own
            // results still being read first read their rest, so that their snapshots hold no
            // table this statement waits for.
            FinishPendingReads();
        } else if (!ownSettings_ && PQtransactionStatus(conn_.get()) == PQTRANS_IDLE &&
                   GivesTheSameRowsTwice(text) && WorthAFeed(text, p)) {
            if (std::optional<OpenResult> opened = OpenInSnapshot(text, p)) {
                return std::move(*opened);
            }
        }
        Result r = RunOrExplain(text, p);
        if (EndedRolledBack(text, r.get())) {
            // A statement of the transaction failed, so the server has undone the whole of it:
            // the COMMIT is answered, but nothing of the transaction was saved.
            throw base::EProviderError(
                "The transaction was not saved: a statement in it failed, and the server holding "
                "'" +
                fileName_ + "' undid every change made since it began");
        }
        OpenResult result;
        switch (PQresultStatus(r.get())) {
            case PGRES_EMPTY_QUERY:
                throw base::EProviderError("Invalid SQL statement: the statement is empty");
            case PGRES_TUPLES_OK:
                result.rowset = ReadResult(r.get());
                break;
            default:
                break;
        }
        if (auto n = ParseWhole(PQcmdTuples(r.get()))) {
            result.rowsAffected = *n;
        }
        return result;
    }

    // Whether `text` ends a transaction (COMMIT, END) that the server rolled back instead.
    static bool EndedRolledBack(const std::string& text, const PGresult* r) {
        if (std::strcmp(PQcmdStatus(const_cast<PGresult*>(r)), "ROLLBACK") != 0) {
            return false;
        }
        const std::vector<SqlToken> first = LeadingTokens(text, 1, kPostgresDialect);
        return !first.empty() && first[0].kind == SqlToken::Kind::Word &&
               (EqualsNoCase(first[0].text, "COMMIT") || EqualsNoCase(first[0].text, "END"));
    }

    // Whether `text` reads as a query: SELECT, VALUES, TABLE, WITH or a parenthesised one. The
    // server decides the rest (a query in a cursor may not change the database).
    static bool IsQuery(const std::string& text) {
        const std::vector<SqlToken> first = LeadingTokens(text, 1, kPostgresDialect);
        if (first.empty()) {
            return false;
        }
        if (first[0].kind == SqlToken::Kind::Other) {
            return first[0].text == "(";
        }
        if (first[0].kind != SqlToken::Kind::Word) {
            return false;
        }
        for (const char* word : {"SELECT", "VALUES", "TABLE", "WITH"}) {
            if (EqualsNoCase(first[0].text, word)) {
                return true;
            }
        }
        return false;
    }

    // Whether `text` may give the session's connection settings or temporary tables that a
    // reading connection would not have (SET search_path, CREATE TEMP TABLE, set_config(), a DO
    // block): the session's later queries are then read on its own connection. The statements
    // named here change only what every connection sees.
    static bool MaySettle(const std::string& text, bool query) {
        const std::vector<SqlToken> tokens = LeadingTokens(text, SIZE_MAX, kPostgresDialect);
        for (const SqlToken& token : tokens) {
            if (token.kind == SqlToken::Kind::Word) {
                for (const char* word : {"TEMP", "TEMPORARY", "PG_TEMP", "SET_CONFIG"}) {
                    if (EqualsNoCase(token.text, word)) {
                        return true;
                    }
                }
            }
        }
        if (query || tokens.empty()) {
            return false;
        }
        for (const char* shared :
             {"INSERT",  "UPDATE", "DELETE",   "MERGE",     "BEGIN",   "START",
              "COMMIT",  "END",    "ROLLBACK", "SAVEPOINT", "RELEASE", "CREATE",
              "ALTER",   "DROP",   "GRANT",    "REVOKE",    "COMMENT", "TRUNCATE",
              "ANALYZE", "VACUUM", "COPY",     "EXPLAIN",   "LOCK",    "REFRESH"}) {
            if (tokens[0].kind == SqlToken::Kind::Word && EqualsNoCase(tokens[0].text, shared)) {
                return false;
            }
        }
        return true;
    }

    // False for a query whose rows may differ from one run to the next in one snapshot (random
    // values, a sample, the clock's time): its count, a second run, could differ from its rows.
    static bool GivesTheSameRowsTwice(const std::string& text) {
        for (const SqlToken& token : LeadingTokens(text, SIZE_MAX, kPostgresDialect)) {
            if (token.kind != SqlToken::Kind::Word) {
                continue;
            }
            for (const char* changing : {"RANDOM", "GEN_RANDOM_UUID", "TABLESAMPLE",
                                         "CLOCK_TIMESTAMP", "TIMEOFDAY", "STATEMENT_TIMESTAMP"}) {
                if (EqualsNoCase(token.text, changing)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether a query is worth reading in part, by the server's plan of it (planned with its
    // parameters, never run): not when it is expected to give few rows, nor when its first row
    // needs most of its work (a sort or a grouping of all its rows: its count would do that work
    // a second time). A query the server cannot plan is read the usual way, which reports why.
    bool WorthAFeed(const std::string& text, const Params& p) {
        Result r;
        try {
            r = Exec("EXPLAIN " + text, p);
        } catch (const base::EProviderError&) {
            return false;
        }
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) < 1) {
            return false;
        }
        // "Seq Scan on t  (cost=0.00..18334.00 rows=1000000 width=12)"
        const std::string_view line = PQgetvalue(r.get(), 0, 0);
        const size_t at = line.find("(cost=");
        if (at == std::string_view::npos) {
            return false;
        }
        const char* p0 = line.data() + at + 6;
        const char* end = line.data() + line.size();
        double startup = 0;
        double total = 0;
        double rows = 0;
        auto read = [&](double& v, std::string_view before) {
            if (static_cast<size_t>(end - p0) < before.size() ||
                std::string_view(p0, before.size()) != before) {
                return false;
            }
            p0 += before.size();
            const auto [next, error] = std::from_chars(p0, end, v);
            p0 = next;
            return error == std::errc();
        };
        if (!read(startup, "") || !read(total, "..") || !read(rows, " rows=")) {
            return false;
        }
        return rows > kFewRows && startup < total / 2;
    }

    // A query read as a table opened by name is: its first kFirstRows rows and their count in one
    // read-only snapshot on a reading connection, the rest by a feed in that snapshot (PgFeed),
    // its parameters bound to the cursor and the count alike. Nullopt, with nothing left open,
    // when the server will not run it so (not a query a cursor takes, a function in it that
    // writes, refused by the read-only snapshot): it is then run the usual way, once, on the
    // session's connection.
    std::optional<OpenResult> OpenInSnapshot(const std::string& text, const Params& p) {
        const std::string declare =
            std::string("DECLARE ") + PgFeed::kCursor + " NO SCROLL CURSOR FOR " + text;
        const std::string fetch =
            "FETCH FORWARD " + std::to_string(kFirstRows) + " FROM " + std::string(PgFeed::kCursor);
        auto pointers = p.Pointers();
        auto run = [&](PGconn* c, const std::string& sql, bool bound, ExecStatusType wanted) {
            Result r(bound ? PQexecParams(c, sql.c_str(), static_cast<int>(p.values.size()),
                                          p.types.data(), pointers.data(), nullptr, nullptr, 0)
                           : PQexec(c, sql.c_str()));
            return r && PQresultStatus(r.get()) == wanted ? std::move(r) : Result();
        };
        auto abandon = [&](Conn reader) -> std::optional<OpenResult> {
            if (PQstatus(reader.get()) == CONNECTION_OK &&
                PQtransactionStatus(reader.get()) != PQTRANS_IDLE) {
                PQclear(PQexec(reader.get(), "ROLLBACK"));
            }
            if (PQstatus(reader.get()) == CONNECTION_OK) {
                GiveBack(std::move(reader));
            }
            return std::nullopt;
        };
        // A reader kept from before may have lost its server meanwhile: one new try.
        Conn reader;
        for (int attempt = 0; attempt < 2 && !reader; ++attempt) {
            const bool kept = attempt == 0 && !readers_->idle.empty();
            try {
                reader = TakeReader();
            } catch (const base::EProviderError&) {
                return std::nullopt;  // no connection more: read on the session's own
            }
            if (!run(reader.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", false,
                     PGRES_COMMAND_OK)) {
                if (kept && PQstatus(reader.get()) != CONNECTION_OK) {
                    reader.reset();
                    continue;
                }
                return abandon(std::move(reader));
            }
        }
        if (!run(reader.get(), declare, true, PGRES_COMMAND_OK)) {
            return abandon(std::move(reader));
        }
        Result first = run(reader.get(), fetch, false, PGRES_TUPLES_OK);
        if (!first) {
            return abandon(std::move(reader));
        }
        OpenResult result;
        Shape shape;
        result.rowset = ReadResult(first.get(), &shape);
        size_t total = result.rowset->rows.Size();
        if (total == kFirstRows) {
            Result count =
                run(reader.get(),
                    "SELECT count(*) FROM (" + WithoutFinalSemicolon(text) + "\n) AS dbsuite_rows",
                    true, PGRES_TUPLES_OK);
            if (!count) {
                return abandon(std::move(reader));
            }
            total = std::max(
                total, static_cast<size_t>(ParseWhole(PQgetvalue(count.get(), 0, 0)).value_or(0)));
        }
        result.rowsAffected = static_cast<std::int64_t>(total);
        if (total <= result.rowset->rows.Size()) {
            PQclear(PQexec(reader.get(), "ROLLBACK"));
            GiveBack(std::move(reader));
            return result;
        }
        Rowset& rowset = *result.rowset;
        rowset.feed = std::make_unique<PgFeed>(readers_, std::move(reader), std::move(shape),
                                               rowset.rows, total, std::string(), fileName_);
        return result;
    }

    // A query's text without the semicolon that may end it (a cursor took it, so nothing but
    // comments follows), to stand inside another statement.
    static std::string WithoutFinalSemicolon(const std::string& text) {
        size_t i = 0;
        while (i < text.size()) {
            const size_t skip = SkipQuotedOrComment(text, i, kPostgresDialect);
            if (skip != i) {
                i = skip;
            } else if (text[i] == ';') {
                return text.substr(0, i);
            } else {
                ++i;
            }
        }
        return text;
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
        const SqlDialect& dialect = kPostgresDialect;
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

    // Reads a whole result: its columns (the hidden row id left out) and its rows; `places`: its
    // first two fields are the rows' places (tableoid, ctid), left out too.
    std::unique_ptr<Rowset> ReadResult(PGresult* r, Shape* shapeOut = nullptr,
                                       bool places = false) {
        Shape shape;
        auto rowset = Describe(r, shape, places);
        AppendRows(r, shape, rowset->rows);
        rowset->rows.ShrinkToFit();
        if (shapeOut) {
            *shapeOut = std::move(shape);
        }
        return rowset;
    }

    // A result's columns, base table and row ids, with an empty store of the columns' kinds. A
    // base table the user may not change at all makes the rowset read-only, so that an edit is
    // refused at once rather than at its save.
    std::unique_ptr<Rowset> Describe(PGresult* r, Shape& shape, bool places = false) {
        const int fields = PQnfields(r);
        const int firstShown = places ? 2 : 0;
        std::map<Oid, std::optional<Relation>> relations;
        for (int i = 0; i < fields; ++i) {
            const Oid table = PQftable(r, i);
            if (table != InvalidOid && !relations.count(table)) {
                relations[table] = LoadRelation(table);
            }
        }
        auto rowset = std::make_unique<Rowset>();
        std::vector<int>& shown = shape.shown;
        std::vector<ColumnType> kinds;
        int rowIdField = -1;
        Oid rowIdTable = InvalidOid;
        std::optional<Oid> base;
        bool oneBase = true;
        std::set<std::pair<Oid, int>> named;
        for (int i = firstShown; i < fields; ++i) {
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
        if (base && oneBase && relations[*base]->MayWrite()) {
            const Relation& rel = *relations[*base];
            rowset->baseTable = rel.name;
            rowset->hasRowid = rowIdField >= 0 && rowIdTable == *base;
            if (places && rel.ReadsPlaces()) {
                rowset->hasRowid = true;
                shape.tableField = 0;
                shape.tupleField = 1;
                shape.places = places_;
            }
        } else {
            for (Column& column : rowset->columns) {
                column.baseTable.clear();
                column.baseColumn.clear();
            }
        }
        rowset->rows = RowStore(kinds);
        shape.rowIdField = rowset->hasRowid && shape.tupleField < 0 ? rowIdField : -1;
        return rowset;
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
        rel->shown = rel->kind == 'v' ? TableBelow(rel->oid).value_or(rel->name) : rel->name;
        return *rel;
    }

    // The table of the schema whose rows the view `view` shows, when it reads that one table
    // alone (itself, or through views that each read one relation alone); nullopt for a view that
    // reads more (a join, a subquery on another table) or none.
    std::optional<std::string> TableBelow(Oid view) {
        Oid at = view;
        for (int depth = 0; depth < 16; ++depth) {
            Params p;
            p.Add(std::to_string(at), kOidOid);
            Result r = Exec(
                "SELECT DISTINCT b.oid, b.relkind, b.relname, n.nspname FROM pg_rewrite w "
                "JOIN pg_depend d ON d.classid = 'pg_rewrite'::regclass AND d.objid = w.oid "
                "AND d.refclassid = 'pg_class'::regclass "
                "JOIN pg_class b ON b.oid = d.refobjid "
                "JOIN pg_namespace n ON n.oid = b.relnamespace "
                "WHERE w.ev_class = $1 AND d.refobjid <> $1",
                p);
            if (PQntuples(r.get()) != 1) {
                return std::nullopt;
            }
            const char kind = PQgetvalue(r.get(), 0, 1)[0];
            if (kind == 'v') {
                at = static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), 0, 0), nullptr, 10));
                continue;
            }
            if ((kind == 'r' || kind == 'p') && PQgetvalue(r.get(), 0, 3) == schema_) {
                return std::string(PQgetvalue(r.get(), 0, 2));
            }
            return std::nullopt;
        }
        return std::nullopt;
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

    // How a row is found again to be written (FindAgain).
    struct Identity {
        std::string values;  // its writable columns hold the values read
        // It is the row read: its row id, or the place it was read at, bound after the values:
        // one set of values for each place to try (where the session's own update moved the row,
        // then where it was read). No try for a row with neither.
        std::string exact;
        std::vector<Params> tries;
        std::vector<std::int64_t> places;  // the place of each try
        // A row with neither: the first row holding those values.
        std::string byValues;
        bool oneRow = false;  // the table's rules hold a write so found to one row at most
    };

    // Finds `row` again by identity, never more than one row: its writable columns as they were
    // read (text byte for byte, so a change of letter case by someone else counts; a numeric
    // read as a double as that double), and its row id, or, in a table without one, its place
    // (tableoid, ctid: the table that holds it among the partitions or inheritance children,
    // and its tuple id there). A row read with neither (a statement's) is the first row holding
    // those values, found by its place.
    Identity FindAgain(const Rowset& rowset, const Relation& base, const RowImage& row, Params& p) {
        std::string terms;
        for (size_t c = 0; c < rowset.columns.size(); ++c) {
            const Column& column = rowset.columns[c];
            if (!column.Writable()) {
                continue;
            }
            const std::string name = Quote(column.baseColumn);
            const std::string mark = "$" + std::to_string(p.values.size() + 1);
            const base::Variant& original = row.original[c];
            const bool foreign = original.Type() == base::VarType::String &&
                                 column.type != ColumnType::Text && column.type != ColumnType::Memo;
            const RelationColumn* declared = base.Column(column.baseColumn);
            std::string term;
            switch (foreign ? ColumnType::Text : column.type) {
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
                case ColumnType::Double:
                    // A numeric is read as the double nearest to it, which its own conversion
                    // to a double gives again (a real or double precision is that double). A
                    // numeric beyond a double's range, which no conversion takes, reads as its
                    // text (see ReadValue): it is no double read, nor is another row's.
                    if (declared && declared->type == kNumericOid) {
                        term = "CASE WHEN " + name + " IS NULL THEN " + mark +
                               "::float8 IS NULL WHEN abs(" + name +
                               ") BETWEEN 2.4703282292062328e-324 AND 1.7976931348623158e308 "
                               "OR " +
                               name + " = 0 OR " + name +
                               "::text IN ('NaN', 'Infinity', '-Infinity') THEN " + name +
                               "::float8 = " + mark + "::float8 ELSE false END";
                        break;
                    }
                    [[fallthrough]];
                default:
                    term = name + " IS NOT DISTINCT FROM " + mark;
                    break;
            }
            terms += (terms.empty() ? "" : " AND ") + term;
            p.Add(foreign ? std::optional<std::string>(original.String())
                          : CellText(column, original));
        }
        if (terms.empty()) {
            throw base::EProviderError(
                "Cannot change this result: it is read-only (its fields are computed or come "
                "from more than one table)");
        }
        Identity id;
        id.values = terms;
        // Only a table's own write is held to the rows its clause finds: a view's or a rule's
        // may reach others.
        const bool plain = (base.kind == 'r' || base.kind == 'p') && !base.hasRules;
        const size_t next = p.values.size() + 1;
        if (base.hasRowId) {
            const std::string key = Quote(kServerRowIdColumn);
            id.oneRow = plain && base.uniqueRowId;
            if (rowset.hasRowid && row.rowid != kNoRowid && !Places::IsPlace(row.rowid)) {
                id.exact = key + " = $" + std::to_string(next);
                id.tries.emplace_back().Add(std::to_string(row.rowid));
            } else {
                id.byValues = key + " = (SELECT " + key + " FROM " + Qualified(base) + " WHERE " +
                              terms + " LIMIT 1)";
            }
            return id;
        }
        if (!base.ReadsPlaces()) {
            throw base::EProviderError("The rows of '" + base.name +
                                       "' cannot be told apart: it has no row id");
        }
        // A place holds one row of one table: the write reaches that row alone.
        id.oneRow = plain;
        if (!Places::IsPlace(row.rowid)) {
            id.byValues = "(tableoid, ctid) = (SELECT tableoid, ctid FROM " + Qualified(base) +
                          " WHERE " + terms + " LIMIT 1)";
            return id;
        }
        id.exact =
            "tableoid = $" + std::to_string(next) + " AND ctid = $" + std::to_string(next + 1);
        for (std::int64_t place : {places_->Now(row.rowid), row.rowid}) {
            const std::optional<Place> at = places_->Of(place);
            if (!at || std::find(id.places.begin(), id.places.end(), place) != id.places.end()) {
                continue;
            }
            Params& values = id.tries.emplace_back();
            values.Add(at->TableText(), kOidOid);
            values.Add(at->TupleText(), kTidOid);
            id.places.push_back(place);
        }
        return id;
    }

    std::string fileName_;
    std::string schema_;
    std::string connInfo_;  // may hold a password: used to connect, never shown
    std::string searchPath_;
    Conn conn_;
    Conn question_;  // asks Effect while the user's own transaction is open
    std::shared_ptr<Readers> readers_ = std::make_shared<Readers>();
    std::shared_ptr<Places> places_ = std::make_shared<Places>();  // of the rows read
    bool readOnly_ = false;
    bool ownSettings_ = false;  // see MaySettle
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

namespace {

// The texts in which `conninfo` holds a password: as libpq reads it, and as it is written (in a
// URI's user part or its "password=" parameter, or a "password=" setting), longest first.
std::vector<std::string> PasswordTexts(const std::string& conninfo) {
    std::vector<std::string> texts;
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error)) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (o->val && std::strcmp(o->keyword, "password") == 0) {
                texts.emplace_back(o->val);
            }
        }
        PQconninfoFree(options);
    }
    PQfreemem(error);
    const size_t scheme = conninfo.find("://");
    if (scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t end = std::min(conninfo.find_first_of("/?", start), conninfo.size());
        const size_t at = conninfo.rfind('@', end);
        const size_t colon = conninfo.find(':', start);
        if (at != std::string::npos && at >= start && colon < at) {
            texts.push_back(conninfo.substr(colon + 1, at - colon - 1));
        }
        for (size_t p = conninfo.find("password=", end); p != std::string::npos;
             p = conninfo.find("password=", p + 1)) {
            const size_t value = p + std::strlen("password=");
            texts.push_back(conninfo.substr(value, conninfo.find('&', value) - value));
        }
    } else {
        for (size_t p = conninfo.find("password"); p != std::string::npos;
             p = conninfo.find("password", p + 1)) {
            size_t v = conninfo.find_first_not_of(" \t\n", p + std::strlen("password"));
            if (v == std::string::npos || conninfo[v] != '=') {
                continue;
            }
            v = conninfo.find_first_not_of(" \t\n", v + 1);
            if (v == std::string::npos) {
                break;
            }
            const bool quoted = conninfo[v] == '\'';
            const size_t from = v + (quoted ? 1 : 0);
            size_t e = from;
            while (e < conninfo.size() &&
                   (quoted ? conninfo[e] != '\''
                           : !std::isspace(static_cast<unsigned char>(conninfo[e])))) {
                e += conninfo[e] == '\\' ? 2 : 1;
            }
            texts.push_back(conninfo.substr(from, std::min(e, conninfo.size()) - from));
        }
    }
    texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return texts;
}

}  // namespace

bool ServerCanBeRead(const std::string& server) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(ServerConnInfo(server).c_str(), &error);
    PQfreemem(error);
    if (!options) {
        return false;
    }
    PQconninfoFree(options);
    return true;
}

std::string WithoutPassword(const std::string& server, std::string message) {
    if (!ServerCanBeRead(server)) {
        return "the connection string cannot be read";
    }
    for (const std::string& password : PasswordTexts(ServerConnInfo(server))) {
        for (size_t p = message.find(password); p != std::string::npos;
             p = message.find(password, p + 1)) {
            message.replace(p, password.size(), "***");
        }
    }
    return message;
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
        // libpq's account of a string it cannot read quotes the string, password and all.
        if (!ServerCanBeRead(server)) {
            throw base::EProviderError("Cannot open '" + *source +
                                       "': the connection string of the database server cannot "
                                       "be read");
        }
        const std::string detail =
            conn ? WithoutPassword(server, Trimmed(PQerrorMessage(conn.get()))) : "out of memory";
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
