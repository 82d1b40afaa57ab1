// A test's own look at a database file, with SQLite itself rather than through the provider, so
// that what the provider wrote is checked by another reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testcore {

// Runs `sql` (any number of statements) on `file`, created when missing; throws
// std::runtime_error holding SQLite's message and the file's name.
void Exec(const std::string& file, const std::string& sql);

// One value as SQLite gives its text; nullopt for NULL.
using Cell = std::optional<std::string>;
using Table = std::vector<std::vector<Cell>>;

// The rows of `sql` on `file` (opened read-only, never created), each value as SQLite gives its
// text, all of its bytes; throws std::runtime_error holding SQLite's message.
Table QueryCells(const std::string& file, const std::string& sql);

// The rows of `sql` on `file`, each its values joined by "|", a NULL written as `null`.
std::vector<std::string> QueryRows(const std::string& file, const std::string& sql,
                                   const std::string& null = "NULL");

// The rows of `sql` on `file` with each value followed by `after`, a NULL as the empty text: the
// lines a listing program shows for them when `after` is a tab.
std::vector<std::string> QueryLines(const std::string& file, const std::string& sql,
                                    const std::string& after);

}  // namespace testcore
