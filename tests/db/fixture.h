// A temporary folder holding small SQLite databases made for one test, as the current directory
// (testcore's, under the names these tests know).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testcore/folder.h"
#include "tests/testcore/sqlite_file.h"

namespace dbtest {

using TempFolder = testcore::TempFolder;

// Runs SQL on a file (created if missing) with SQLite itself.
inline void Exec(const std::string& file, const std::string& sql) {
    ASSERT_NO_THROW(testcore::Exec(file, sql));
}

// The rows of a query as texts ("NULL" for null), read with SQLite itself.
inline std::vector<std::string> Rows(const std::string& file, const std::string& sql) {
    return testcore::QueryRows(file, sql);
}

inline std::string ConnectionString(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

}  // namespace dbtest
