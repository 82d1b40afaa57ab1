// Test support for the provider (see fixture.h).
#include "fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/testcore/sqlite_file.h"

namespace providertest {

// The exception stops here and becomes a non-fatal failure, so the calling test runs on with
// whatever the file then holds.
void Exec(const std::string& file, const std::string& sql) {
    try {
        testcore::Exec(file, sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

Rows Query(const std::string& file, const std::string& sql) {
    Rows rows;
    try {
        for (const auto& cells : testcore::QueryCells(file, sql)) {
            std::vector<std::string> row;
            for (const testcore::Cell& cell : cells) {
                // A cell that really holds the text "<null>" reads the same as NULL.
                row.push_back(cell.value_or("<null>"));
            }
            rows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    return rows;
}

// The shape is checked before indexing, because a failed Query may return no rows. The empty
// string returned then looks like an empty cell; only the recorded failure tells them apart.
std::string QueryOne(const std::string& file, const std::string& sql) {
    Rows rows = Query(file, sql);
    if (rows.size() != 1 || rows[0].size() != 1) {
        ADD_FAILURE() << "expected one value from: " << sql;
        return {};
    }
    return rows[0][0];
}

// The SQL runs first, so its tables exist when the session opens.
void SessionTest::Make(const std::string& sql) {
    Exec(file_, sql);
    session_ = provider::OpenSession(ConnectionFor(file_));
}

std::unique_ptr<provider::Rowset> SessionTest::Read(const std::string& source,
                                                    provider::SourceKind kind) {
    auto result = session_->Open(source, kind, {});
    // This does not stop the test, so the caller can receive a null pointer.
    EXPECT_TRUE(result.rowset) << source;
    return std::move(result.rowset);
}

void StoreSessionTest::Make(const std::string& sql) {
    session_ = provider::OpenSession(testcore::Backend::Connection(Db().Make("w", sql)));
}

std::unique_ptr<provider::Rowset> StoreSessionTest::Read(const std::string& source,
                                                         provider::SourceKind kind) {
    auto result = session_->Open(source, kind, {});
    EXPECT_TRUE(result.rowset) << source;
    return std::move(result.rowset);
}

// The name "w" must match the one Make uses.
std::vector<std::string> StoreSessionTest::Stored(const std::string& sql) {
    return Db().Rows("w", sql, "<null>");
}

std::vector<std::string> StoreSessionTest::InOrder(const std::string& columns,
                                                   const std::string& table) {
    // SQL promises no row order without ORDER BY. Both arguments are pasted in as SQL, so "*"
    // works for the columns.
    return Stored("SELECT " + columns + " FROM " + table + " ORDER BY " + Db().AddedOrder());
}

std::string ConnectionFor(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::string& file) {
    // A file that cannot be opened reads as an empty string, like an empty file.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

UnprivilegedScope::UnprivilegedScope() {
    if (geteuid() == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        // The group changes first, since an ordinary user may not change it. Only the effective
        // ids change, which lets the destructor return to root.
        if (setegid(nogroup) != 0 || seteuid(nobody) != 0) {
            ADD_FAILURE() << "cannot become an ordinary user";
            return;
        }
        switched_ = true;
    }
}

UnprivilegedScope::~UnprivilegedScope() {
    // The user comes back first, because restoring the group needs root's rights.
    if (switched_ && (seteuid(0) != 0 || setegid(0) != 0)) {
        ADD_FAILURE() << "cannot become root again";
    }
}

OtherProgram::OtherProgram(const std::string& file) {
    sqlite3_open(file.c_str(), &db_);
}

OtherProgram::~OtherProgram() {
    // Closing rolls back an open transaction, so a test that needs an unfinished change must copy
    // the files while this object lives.
    sqlite3_close(db_);
}

int OtherProgram::Run(const std::string& sql) {
    // Execution stops at the first statement that fails, and its code is returned without failing
    // the test.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

// The image is taken by value, so the caller's stays as it was and calls can be nested to change
// several columns. Both lists must already be longer than `col`.
provider::RowImage Change(provider::RowImage image, size_t col, const base::Variant& value) {
    image.current[col] = value;
    image.changed[col] = true;
    return image;
}

}  // namespace providertest
