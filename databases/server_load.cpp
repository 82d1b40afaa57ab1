// Loading a sample database into a server schema (see server_load.h).
#include "databases/server_load.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "provider/pg_session.h"
#include "provider/sql_scan.h"
#include "provider/sql_text.h"

namespace databases {

namespace {

using provider::QuoteIdentifier;

// The key of the advisory lock that the loaders of one database take in turn.
constexpr long long kLoadLock = 0x64627375697465;  // "dbsuite"

std::string Upper(std::string_view word) {
    std::string s(word);
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// The sample's text as words, strings, names and single characters, with what lies between.
struct Piece {
    std::string text;
    bool word = false;  // a bare word (name bytes)
};

std::vector<Piece> Pieces(const std::string& sql) {
    const provider::SqlDialect dialect{false, false};
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < sql.size()) {
        const size_t skip = provider::SkipQuotedOrComment(sql, i, dialect);
        if (skip != i) {
            pieces.push_back({sql.substr(i, skip - i), false});
            i = skip;
            continue;
        }
        if (provider::IsNameByte(static_cast<unsigned char>(sql[i]))) {
            size_t end = i;
            while (end < sql.size() && provider::IsNameByte(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
            pieces.push_back({sql.substr(i, end - i), true});
            i = end;
            continue;
        }
        pieces.push_back({std::string(1, sql[i]), false});
        ++i;
    }
    return pieces;
}

bool IsBlank(const Piece& p) {
    return !p.word && !p.text.empty() &&
           (std::isspace(static_cast<unsigned char>(p.text[0])) || p.text.rfind("--", 0) == 0 ||
            p.text.rfind("/*", 0) == 0);
}

// A name as the server keeps it: a bare one with A-Z made lower case, a quoted one unquoted.
std::string FoldedName(const std::string& written) {
    if (!written.empty() && written[0] == '"') {
        std::string name;
        for (size_t i = 1; i + 1 < written.size(); ++i) {
            name += written[i];
            if (written[i] == '"') {
                ++i;
            }
        }
        return name;
    }
    std::string name = written;
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

struct Result {
    void operator()(PGresult* r) const { PQclear(r); }
};

int CharactersToLine(const std::string& text, long characters) {
    int line = 1;
    long seen = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            if (++seen >= characters) {
                break;
            }
        }
        if (c == '\n') {
            ++line;
        }
    }
    return line;
}

}  // namespace

ServerScript TranslateForServer(const std::string& sql, const std::string& schema) {
    const std::vector<Piece> pieces = Pieces(sql);
    // The index of the next piece that is not blank, from `i` on.
    auto next = [&](size_t i) {
        while (i < pieces.size() && IsBlank(pieces[i])) {
            ++i;
        }
        return i;
    };
    auto isWord = [&](size_t i, const char* w) {
        return i < pieces.size() && pieces[i].word && Upper(pieces[i].text) == w;
    };
    ServerScript out;
    std::set<std::string> domains;
    std::vector<std::pair<std::string, std::string>> booleans;
    std::vector<std::pair<std::string, std::string>> counters;
    std::string table;    // the table being created
    std::string column;   // its column being declared
    int depth = 0;        // parentheses open in the statement
    int tableDepth = -1;  // the depth of the table's column list, -1 outside one
    bool columnNext = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const std::string word = p.word ? Upper(p.text) : std::string();
        if (word == "CREATE" && isWord(next(i + 1), "TABLE")) {
            const size_t name = next(next(i + 1) + 1);
            if (name < pieces.size()) {
                table = pieces[name].text;
                tableDepth = -2;  // its list opens at the next "("
            }
        }
        if (!p.word) {
            if (depth == tableDepth && columnNext && p.text[0] == '"') {
                // A quoted column name: what follows is its type.
                column = p.text;
                columnNext = false;
                out.sql += p.text;
                continue;
            }
            if (p.text == "(") {
                ++depth;
                if (tableDepth == -2) {
                    tableDepth = depth;
                    columnNext = true;
                    out.sql += p.text;
                    continue;
                }
            } else if (p.text == ")") {
                if (depth == tableDepth) {
                    out.sql += std::string(", ") + QuoteIdentifier(provider::kServerRowIdColumn) +
                               " bigint GENERATED ALWAYS AS IDENTITY UNIQUE";
                    tableDepth = -1;
                }
                --depth;
            } else if (p.text == "," && depth == tableDepth) {
                columnNext = true;
            }
            out.sql += p.text;
            continue;
        }
        if (depth == tableDepth && columnNext) {
            column = p.text;
            columnNext = false;
            out.sql += p.text;
            continue;
        }
        if (word == "TEXT") {
            // TEXT(n): the domain "text(n)".
            size_t open = next(i + 1);
            size_t size = next(open + 1);
            size_t close = next(size + 1);
            if (open < pieces.size() && pieces[open].text == "(" && size < pieces.size() &&
                pieces[size].word &&
                std::all_of(pieces[size].text.begin(), pieces[size].text.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
                close < pieces.size() && pieces[close].text == ")") {
                const std::string domain = "text(" + pieces[size].text + ")";
                domains.insert(domain);
                out.sql += QuoteIdentifier(domain);
                i = close;
                continue;
            }
        } else if (word == "COLLATE" && isWord(next(i + 1), "NOCASE")) {
            i = next(i + 1);
            continue;
        } else if (word == "LONGTEXT" || word == "MEMO") {
            domains.insert("longtext");
            out.sql += QuoteIdentifier("longtext");
            continue;
        } else if (word == "CURRENCY") {
            out.sql += "numeric(19,4)";
            continue;
        } else if (word == "DATETIME") {
            out.sql += "timestamp(3)";
            continue;
        } else if (word == "BOOLEAN" && depth == tableDepth) {
            booleans.emplace_back(table, column);
            out.sql += "smallint";
            continue;
        } else if (word == "INTEGER" && depth == tableDepth && isWord(next(i + 1), "PRIMARY")) {
            counters.emplace_back(table, column);
            out.sql += "integer GENERATED BY DEFAULT AS IDENTITY";
            continue;
        }
        out.sql += p.text;
    }
    const std::string quotedSchema = QuoteIdentifier(schema);
    // citext orders in the column's collation: in "C", by bytes after the letter case is folded,
    // as the file orders, whatever the database's collation. (It folds as the database's locale
    // does: FoldsOnlyAToZ.)
    for (const std::string& d : domains) {
        out.prologue += "CREATE DOMAIN " + quotedSchema + "." + QuoteIdentifier(d) +
                        " AS citext COLLATE \"C\";\n";
    }
    // The names are written as the sample wrote them, so that the server folds them alike.
    for (const auto& [t, c] : booleans) {
        out.epilogue +=
            "ALTER TABLE " + t + " ALTER COLUMN " + c + " TYPE boolean USING " + c + " <> 0;\n";
    }
    auto literal = [](const std::string& text) {
        std::string quoted = "'";
        for (char c : text) {
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        }
        return quoted + "'";
    };
    for (const auto& [t, c] : counters) {
        // The counter continues after the highest number loaded.
        out.epilogue += "SELECT setval(pg_get_serial_sequence(" + literal(quotedSchema + "." + t) +
                        ", " + literal(FoldedName(c)) + "), coalesce(max(" + c +
                        "), 0) + 1, false) FROM " + t + ";\n";
    }
    return out;
}

bool LoadIntoServer(const std::string& server, const std::string& schema, const std::string& sql,
                    const std::string& sourceName) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
        PQconnectdb(provider::ServerConnInfo(server).c_str()), PQfinish);
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        // libpq's account of a string it cannot read quotes the string, password and all.
        if (!provider::ServerCanBeRead(server)) {
            throw std::runtime_error("the connection string of the server cannot be read");
        }
        std::string detail =
            conn ? provider::WithoutPassword(server, PQerrorMessage(conn.get())) : "out of memory";
        while (!detail.empty() && std::isspace(static_cast<unsigned char>(detail.back()))) {
            detail.pop_back();
        }
        throw std::runtime_error("cannot reach the server " + provider::ServerDisplayName(server) +
                                 ": " + detail);
    }
    // The server's notices ("already exists, skipping") are no news to the user.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    PQsetClientEncoding(conn.get(), "UTF8");
    // Runs one step; a failure names the step's line of the sample when it has one.
    // `made`: the step makes the extension or the schema, which another may have made meanwhile
    // (then a unique key of the catalog refuses the second).
    struct MadeMeanwhile {};
    auto run = [&](const std::string& text, bool sample, bool made = false) -> std::string {
        std::unique_ptr<PGresult, Result> r(PQexec(conn.get(), text.c_str()));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        // A step with nothing to run (no text columns: no domains to make) is no failure.
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
            status == PGRES_EMPTY_QUERY) {
            return status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 ? PQgetvalue(r.get(), 0, 0)
                                                                       : "";
        }
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::string(state) == "42P06") {
            throw std::invalid_argument("exists");
        }
        if (state && made && std::string(state) == "23505") {
            throw MadeMeanwhile{};
        }
        std::string where = sourceName;
        const char* position =
            r ? PQresultErrorField(r.get(), PG_DIAG_STATEMENT_POSITION) : nullptr;
        if (sample && position) {
            where += ", line " + std::to_string(CharactersToLine(text, std::atol(position)));
        }
        const char* message = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        throw std::runtime_error(
            where + ": " +
            (message ? message : provider::WithoutPassword(server, PQerrorMessage(conn.get()))));
    };
    const ServerScript script = TranslateForServer(sql, schema);
    // Loaders started at once (a class's first start) take turns: the next one waits for the
    // advisory lock until the one before has committed, then finds its extension and schema
    // there. One made meanwhile by someone else is found on the next try.
    for (int attempt = 1;; ++attempt) {
        try {
            run("BEGIN", false);
            run("SELECT pg_advisory_xact_lock(" + std::to_string(kLoadLock) + ")", false);
            run("CREATE EXTENSION IF NOT EXISTS citext", false, true);
            run("CREATE SCHEMA " + QuoteIdentifier(schema), false, true);
            const std::string citextSchema =
                run("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = "
                    "e.extnamespace WHERE e.extname = 'citext'",
                    false);
            run("SET LOCAL search_path = " + QuoteIdentifier(schema) + ", " +
                    QuoteIdentifier(citextSchema),
                false);
            run(script.prologue, false);
            run(script.sql, true);
            if (!script.epilogue.empty()) {
                run(script.epilogue, false);
            }
            run("COMMIT", false);
            return true;
        } catch (const std::invalid_argument&) {
            return false;
        } catch (const MadeMeanwhile&) {
            run("ROLLBACK", false);
            if (attempt == 3) {
                throw std::runtime_error(sourceName +
                                         ": the schema or the extension citext was made by "
                                         "another meanwhile, three times over");
            }
        }
    }
}

bool FoldsOnlyAToZ(const std::string& server) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
        PQconnectdb(provider::ServerConnInfo(server).c_str()), PQfinish);
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot reach the server " + provider::ServerDisplayName(server));
    }
    PQsetClientEncoding(conn.get(), "UTF8");
    // lower() in the database's own collation, as citext folds.
    std::unique_ptr<PGresult, Result> r(
        PQexec(conn.get(), "SELECT lower('\u00c4\u03a3\uff21') = '\u00c4\u03a3\uff21'"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) {
        throw std::runtime_error("cannot read the server's letter case: " +
                                 provider::WithoutPassword(server, PQerrorMessage(conn.get())));
    }
    return std::string(PQgetvalue(r.get(), 0, 0)) == "t";
}

}  // namespace databases
