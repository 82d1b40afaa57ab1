// Test fixture for the ado layer: a temporary folder made the current directory, small SQLite
// databases built in it, and reads of what reached a file, through SQLite itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ado/connection.h"
#include "tests/testcore/folder.h"
#include "tests/testcore/sqlite_file.h"

namespace ado::test {

using Cell = testcore::Cell;  // nullopt: NULL
using Rows = testcore::Table;

// Runs `sql` (several statements allowed) on `file`, creating it when missing.
using testcore::Exec;
// The rows of a query, each cell as SQLite gives its text.
inline Rows Query(const std::string& file, const std::string& sql) {
    return testcore::QueryCells(file, sql);
}
std::string ConnectionString(const std::string& file);

class AdoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // An open connection to `file` in the temporary folder.
    std::shared_ptr<Connection> Connect(const std::string& file);

private:
    std::optional<testcore::TempFolder> folder_;
};

}  // namespace ado::test
