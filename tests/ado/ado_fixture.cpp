#include "ado_fixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

namespace ado::test {

namespace {

struct Db {
    explicit Db(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + file);
        }
    }
    ~Db() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

void Exec(const std::string& file, const std::string& sql) {
    Db d(file);
    char* error = nullptr;
    if (sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("fixture SQL failed: " + text);
    }
}

Rows Query(const std::string& file, const std::string& sql) {
    Db d(file);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("query failed: ") + sqlite3_errmsg(d.db));
    }
    Rows rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<Cell> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto* text = sqlite3_column_text(stmt, c);
            row.push_back(text ? Cell(reinterpret_cast<const char*>(text)) : std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string ConnectionString(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
}

void AdoTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "ado-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    folder_ = pattern;
    std::filesystem::current_path(folder_);
}

void AdoTest::TearDown() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
}

std::shared_ptr<Connection> AdoTest::Connect(const std::string& file) {
    auto connection = std::make_shared<Connection>();
    connection->Open(ConnectionString(file));
    return connection;
}

}  // namespace ado::test
