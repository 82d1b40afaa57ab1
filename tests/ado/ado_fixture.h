// Test fixture for the ado layer: a temporary folder made the current directory, small SQLite
// databases built in it, and reads of what reached a file, through SQLite itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/connection.h"

namespace ado::test {

using Cell = std::optional<std::string>;  // nullopt: NULL
using Rows = std::vector<std::vector<Cell>>;

// Runs `sql` (several statements allowed) on `file`, creating it when missing.
void Exec(const std::string& file, const std::string& sql);
// The rows of a query, each cell as SQLite gives its text.
Rows Query(const std::string& file, const std::string& sql);
std::string ConnectionString(const std::string& file);

class AdoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // An open connection to `file` in the temporary folder.
    std::shared_ptr<Connection> Connect(const std::string& file);

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace ado::test
