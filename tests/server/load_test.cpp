// The loader (databases/server_load.h) on databases of their own on the throwaway server: loaders
// started at once on an empty database, as a class's first start starts them, and text columns on
// databases of other locales.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "databases/server_load.h"
#include "tests/server/server.h"
#include "tests/server/session_fixture.h"

namespace {

namespace fs = std::filesystem;

// The samples' names, in the order makedb loads them.
std::vector<std::string> Samples() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(DBSUITE_SAMPLE_SQL)) {
        if (entry.path().extension() == ".sql") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The first column of every row `sql` gives, one text.
std::string Rows(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    std::string text;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    } else {
        for (int i = 0; i < PQntuples(r); ++i) {
            text += std::string(i ? "|" : "") + PQgetvalue(r, i, 0);
        }
    }
    PQclear(r);
    return text;
}

// What the schema `schema` holds: each table with its number of rows, and its views.
std::string Contents(PGconn* conn, const std::string& schema) {
    const std::string tables =
        Rows(conn, "SELECT table_name FROM information_schema.tables WHERE table_schema = '" +
                       schema + "' AND table_type = 'BASE TABLE' ORDER BY 1");
    std::string contents;
    size_t start = 0;
    while (!tables.empty() && start <= tables.size()) {
        const size_t bar = std::min(tables.find('|', start), tables.size());
        const std::string table = tables.substr(start, bar - start);
        contents += table + "=" +
                    Rows(conn, "SELECT count(*) FROM \"" + schema + "\".\"" + table + "\"") + " ";
        start = bar + 1;
    }
    return contents + "views: " +
           Rows(conn, "SELECT table_name FROM information_schema.views WHERE table_schema = '" +
                          schema + "' ORDER BY 1");
}

TEST(ServerLoad, LoadersStartedAtOnceOnAnEmptyDatabaseEachFindTheSchemasLoadedOnceAndWhole) {
    ASSERT_FALSE(servertest::SocketFolder().empty());
    const std::string database = servertest::CreateDatabase();
    const std::string uri = servertest::OwnerUri(database);
    const std::vector<std::string> samples = Samples();
    ASSERT_EQ(samples.size(), 5u);

    constexpr int kLoaders = 6;
    std::latch start(kLoaders);
    std::mutex guard;
    std::map<std::string, int> loaded;  // schema: the loaders that say they loaded it
    std::vector<std::string> failures;
    std::vector<std::thread> loaders;
    for (int n = 0; n < kLoaders; ++n) {
        loaders.emplace_back([&] {
            start.arrive_and_wait();
            for (const std::string& name : samples) {
                try {
                    const bool made = databases::LoadIntoServer(
                        uri, name, servertest::SampleSql(name), name + ".sql");
                    std::lock_guard<std::mutex> lock(guard);
                    loaded[name] += made ? 1 : 0;
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(guard);
                    failures.push_back(name + ": " + e.what());
                }
            }
        });
    }
    for (std::thread& t : loaders) {
        t.join();
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);

    // Each schema was made by one of them, and holds what the samples' database holds.
    servertest::Conn made = servertest::Connect(uri);
    servertest::Conn reference = servertest::Connect(servertest::OwnerUri());
    ASSERT_TRUE(made && reference);
    for (const std::string& name : samples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loaded[name], 1);
        const std::string contents = Contents(made.get(), name);
        EXPECT_EQ(contents, Contents(reference.get(), name));
        EXPECT_NE(contents.find('='), std::string::npos) << contents;  // it has its tables
    }
    made.reset();
    reference.reset();
    servertest::DropDatabase(database);
}

// The rows of `sql` in a file made from `script` by SQLite, as in Rows.
std::string FileRows(const std::string& script, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::string text;
    char* error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << error;
    }
    sqlite3_free(error);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    }
    for (bool first = true; stmt && sqlite3_step(stmt) == SQLITE_ROW; first = false) {
        text += std::string(first ? "" : "|") +
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

// A database of its own, made by the superuser for "owner" with `options`.
std::string NewDatabase(const std::string& name, const std::string& options) {
    servertest::Conn super = servertest::Connect(servertest::SuperuserUri());
    EXPECT_TRUE(super &&
                servertest::Exec(super.get(), "CREATE DATABASE " + name +
                                                  " OWNER owner TEMPLATE template0 " + options));
    return name;
}

TEST(ServerLoad, TextColumnsCompareAndSortAsTheFileDoesWhereTheDatabaseFoldsAToZAlone) {
    ASSERT_FALSE(servertest::SocketFolder().empty());
    // The samples' database (locale C), and one whose text sorts by an ICU locale (its letter
    // case folded by ICU, so only letters without a case beyond A-Z are compared there).
    const std::string icu =
        NewDatabase("icu_order", "LOCALE_PROVIDER icu ICU_LOCALE 'en' LC_COLLATE 'C' LC_CTYPE 'C'");
    const std::vector<std::string> ascii = {"a",  "A",  "b",  "B", "Z",  "z",    "[",    "_",
                                            "ab", "aB", "Ab", "1", "a1", "张三", "李四", "a b"};
    std::vector<std::string> all = ascii;
    for (const char* more : {"Ä", "ä", "É", "é", "Ａ", "ａ", "Σ", "σ"}) {
        all.push_back(more);
    }
    const struct {
        std::string database;
        std::vector<std::string> names;
    } cases[] = {{"test", all}, {icu, ascii}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        std::string script =
            "CREATE TABLE t (id INTEGER, name TEXT(20) COLLATE NOCASE, note LONGTEXT COLLATE "
            "NOCASE);\n";
        int id = 0;
        for (const std::string& name : c.names) {
            script += "INSERT INTO t VALUES (" + std::to_string(++id) + ", '" + name + "', '" +
                      name + "');\n";
        }
        const std::string uri = servertest::OwnerUri(c.database);
        ASSERT_TRUE(databases::LoadIntoServer(uri, "FOLD", script, "t.sql"));
        servertest::Conn conn = servertest::Connect(uri);
        ASSERT_TRUE(conn);
        ASSERT_TRUE(servertest::Exec(conn.get(), "SET search_path = \"FOLD\", public"));
        for (const std::string sql : {
                 // The pairs of rows equal to each other.
                 "SELECT a.id || '=' || b.id FROM t a JOIN t b ON a.name = b.name ORDER BY a.id, "
                 "b.id",
                 "SELECT a.id || '=' || b.id FROM t a JOIN t b ON a.note = b.note ORDER BY a.id, "
                 "b.id",
                 // The order: A-Z folded, then by bytes.
                 "SELECT name FROM t ORDER BY name, id",
                 "SELECT note FROM t ORDER BY note DESC, id",
                 "SELECT name FROM t WHERE name IN ('ä', 'AB', 'σ', 'z') ORDER BY id",
                 "SELECT name FROM t WHERE name > 'Z' ORDER BY id",
                 "SELECT name FROM t WHERE name < '_' ORDER BY id",
             }) {
            EXPECT_EQ(Rows(conn.get(), sql), FileRows(script, sql)) << sql;
        }
    }
    // Whether a database folds A-Z alone, as makedb tells the teacher.
    const std::string utf8 = NewDatabase("utf8_locale", "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'");
    EXPECT_TRUE(databases::FoldsOnlyAToZ(servertest::OwnerUri()));
    EXPECT_FALSE(databases::FoldsOnlyAToZ(servertest::OwnerUri(utf8)));
    EXPECT_FALSE(databases::FoldsOnlyAToZ(servertest::OwnerUri(icu)));
    servertest::DropDatabase(icu);
    servertest::DropDatabase(utf8);
}
}  // namespace
