// Test support for the provider (see fixture.h).
#include "fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace providertest {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/provider-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    path_ = made;
    chmod(path_.c_str(), 0755);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) {
        previous_ = cwd;
    }
    if (chdir(path_.c_str()) != 0) {
        ADD_FAILURE() << "chdir failed";
    }
}

TempFolder::~TempFolder() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        ADD_FAILURE() << "chdir back failed";
    }
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void Exec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    }
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "SQLite failed on " << file << ": " << (error ? error : sqlite3_errmsg(db))
                      << "\n"
                      << sql;
    }
    sqlite3_free(error);
    sqlite3_close(db);
}

Rows Query(const std::string& file, const std::string& sql) {
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
        sqlite3_close(db);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            row.push_back(t ? std::string(reinterpret_cast<const char*>(t),
                                          static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                            : std::string("<null>"));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string QueryOne(const std::string& file, const std::string& sql) {
    Rows rows = Query(file, sql);
    if (rows.size() != 1 || rows[0].size() != 1) {
        ADD_FAILURE() << "expected one value from: " << sql;
        return {};
    }
    return rows[0][0];
}

std::string ConnectionFor(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

UnprivilegedScope::UnprivilegedScope() {
    if (geteuid() == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        if (setegid(nogroup) != 0 || seteuid(nobody) != 0) {
            ADD_FAILURE() << "cannot become an ordinary user";
            return;
        }
        switched_ = true;
    }
}

UnprivilegedScope::~UnprivilegedScope() {
    if (switched_ && (seteuid(0) != 0 || setegid(0) != 0)) {
        ADD_FAILURE() << "cannot become root again";
    }
}

OtherProgram::OtherProgram(const std::string& file) {
    sqlite3_open(file.c_str(), &db_);
}

OtherProgram::~OtherProgram() {
    sqlite3_close(db_);
}

int OtherProgram::Run(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

provider::RowImage Image(const provider::Rowset& rs, size_t row) {
    provider::RowImage image;
    image.rowid = rs.rows.Rowid(row);
    for (size_t c = 0; c < rs.columns.size(); ++c) {
        image.original.push_back(rs.rows.Get(row, c));
    }
    image.current = image.original;
    image.changed.assign(rs.columns.size(), false);
    return image;
}

provider::RowImage Change(provider::RowImage image, size_t col, const base::Variant& value) {
    image.current[col] = value;
    image.changed[col] = true;
    return image;
}

}  // namespace providertest
