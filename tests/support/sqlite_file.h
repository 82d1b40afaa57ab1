// A test's own look at a database file, with SQLite itself rather than through the provider.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs `sql` on `file` (created when missing); throws std::runtime_error with SQLite's message.
void ExecSql(const std::string& file, const std::string& sql);

// The rows of `sql` on `file`, each its values joined by "|", a null as "NULL"; throws
// std::runtime_error with SQLite's message.
std::vector<std::string> QueryRows(const std::string& file, const std::string& sql);

// The lines a listing program must show for `sql` on `file`: each row's values as SQLite writes
// them, a null as the empty text, every value followed by a tab.
std::vector<std::string> ListedLines(const std::string& file, const std::string& sql);

// The boxes shown so far are exactly error boxes with these texts, in this order.
void ExpectErrorBoxes(const std::vector<std::string>& texts, const std::string& where = "");

}  // namespace testsupport
