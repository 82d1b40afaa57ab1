// The loader (databases/server_load.h) on databases of their own on the throwaway server: loaders
// started at once on an empty database, as a class's first start starts them.
#include <gtest/gtest.h>
#include <libpq-fe.h>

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

}  // namespace
