// Loading a sample database into a schema of a PostgreSQL server (makedb --server).
#pragma once

#include <string>

namespace databases {

// The text of a sample's SQL as the server takes it, and what the load does after it.
struct ServerScript {
    std::string sql;       // the sample's statements, line for line
    std::string prologue;  // run before them: the schema's text types
    std::string epilogue;  // run after them: true-or-false columns, counters
};

// Translates the sample's SQL for schema `schema`:
//   TEXT(n) COLLATE NOCASE   the schema's domain "text(n)" over citext in the collation "C"
//                            (case-blind, then ordered by bytes, whatever the database's
//                            collation; A-Z alone folded where its locale is C: FoldsOnlyAToZ;
//                            the provider reads the domain's name as the declared type)
//   LONGTEXT, MEMO           the domain "longtext", alike
//   CURRENCY                 numeric(19,4);   DATETIME  timestamp(3)
//   BOOLEAN                  loaded as smallint (the samples write 1 and 0), then made boolean
//   INTEGER PRIMARY KEY      an identity column, its counter set past the loaded rows
//   each CREATE TABLE        the hidden column "_row_id", the rows' identity and order (unique,
//                            so indexed: a row is found by it, and a table read in its order,
//                            without reading the whole table)
// Strings, quoted names and comments are left as they are.
ServerScript TranslateForServer(const std::string& sql, const std::string& schema);

// Loads `sql` into the new schema `schema` of the server `server`, in one transaction. Returns
// false when the schema is already there (it is never changed); throws std::runtime_error naming
// the line of a failing statement.
bool LoadIntoServer(const std::string& server, const std::string& schema, const std::string& sql,
                    const std::string& sourceName);

// Whether the text columns of the server's database ignore the letter case of A-Z alone, as a
// file's do. citext folds as lower() does in the database's own locale (its LC_CTYPE, or its ICU
// locale), whatever the column's collation: a database made with the locale "C" folds A-Z alone,
// one made with a UTF-8 locale (C.UTF-8, en_US.UTF-8) or ICU folds Ä/ä, Σ/σ and Ａ/ａ as well.
// Throws std::runtime_error when the server cannot be reached.
bool FoldsOnlyAToZ(const std::string& server);

}  // namespace databases
