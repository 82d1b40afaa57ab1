// Test support for the provider, on testcore's: a temporary current folder, database files made
// and read with SQLite itself (never through the provider), the fixture of a test on a file of its
// own through the provider's session, and a way to act as a user without root's rights to files.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "provider/provider.h"
#include "tests/support/row_image.h"
#include "tests/testcore/folder.h"
#include "tests/testcore/on_both.h"

struct sqlite3;

namespace providertest {

// A fresh folder that is the current directory for the object's life; removed afterwards.
// The folder may be entered by every user (for UnprivilegedScope).
class TempFolder : public testcore::TempFolder {
public:
    const std::string& Path() const { return path_; }

private:
    std::string path_ = testcore::TempFolder::Path().string();
};

// Runs `sql` (any number of statements) on `file`, creating it if needed. Fails the test on
// error and goes on.
void Exec(const std::string& file, const std::string& sql);

// The rows of `sql` on `file`, each cell as text; NULL reads as "<null>".
using Rows = std::vector<std::vector<std::string>>;
Rows Query(const std::string& file, const std::string& sql);
// The one value of a query that returns one row of one column.
std::string QueryOne(const std::string& file, const std::string& sql);

// A test on a database file of its own, `file` in a fresh current folder, with the provider's
// session on it.
class SessionTest : public ::testing::Test {
protected:
    explicit SessionTest(std::string file) : file_(std::move(file)) {}
    // Makes the file with `sql` (run with SQLite itself) and opens the session on it.
    void Make(const std::string& sql);
    // `source` opened through the session; the test fails when that gives no rowset.
    std::unique_ptr<provider::Rowset> Read(const std::string& source, provider::SourceKind kind);

    TempFolder folder_;
    std::unique_ptr<provider::Session> session_;

private:
    std::string file_;
};

// The same over each store (tests/testcore/on_both.h): the database "w" made by Db(), the
// provider's session on it, and what reached the store read back with SQLite or libpq.
class StoreSessionTest : public testcore::OnBothStores {
protected:
    // Makes the database with `sql` (the samples' SQL) and opens the session on it.
    void Make(const std::string& sql);
    // `source` opened through the session; the test fails when that gives no rowset.
    std::unique_ptr<provider::Rowset> Read(const std::string& source, provider::SourceKind kind);
    // The rows of `sql` on the store, each its values joined by "|", NULL as "<null>".
    std::vector<std::string> Stored(const std::string& sql);
    // `columns` of `table` in the order the rows were added.
    std::vector<std::string> InOrder(const std::string& columns, const std::string& table);

    std::unique_ptr<provider::Session> session_;
};

// Another program's connection to `file`, run with SQLite itself. Run returns SQLite's code.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& file);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    int Run(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// Row `row` of `rs` as it was read, to be changed by the test; and that image with column `col`
// changed to `value`.
using testsupport::Image;
provider::RowImage Change(provider::RowImage image, size_t col, const base::Variant& value);

// The connection string with which the data components open `file`.
std::string ConnectionFor(const std::string& file);

void WriteBytes(const std::string& file, const std::string& bytes);
std::string ReadBytes(const std::string& file);

// While alive, file access is checked as for an ordinary user: when the tests run as root,
// the effective user becomes "nobody" (root may write any file, so read-only files could not
// be shown otherwise).
class UnprivilegedScope {
public:
    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    bool switched_ = false;
};

}  // namespace providertest
