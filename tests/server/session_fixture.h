// The head of the tests of the provider's session on a server schema (session_test.cpp,
// dialect_test.cpp, reading_test.cpp, statement_reading_test.cpp): the sessions they open reach
// the throwaway server of server.h as its database's owner (DBSUITE_SERVER names it), each test on
// schemas of its own loaded as makedb loads a sample.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "base/exceptions.h"
#include "databases/server_load.h"
#include "provider/provider.h"
#include "tests/server/server.h"

namespace servertest {

// A session's connection string, but for the Data Source ("NAME.mdb", a schema on the server).
inline constexpr const char* kConnection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

// The text of the provider's error that `call` throws; "(no error)" when it throws none.
inline std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::EProviderError& e) {
        return e.what();
    }
    return "(no error)";
}

// The SQL of the sample `name` ("STUDENTS1", ...), as makedb reads it.
inline std::string SampleSql(const std::string& name) {
    std::ifstream in(std::string(DBSUITE_SAMPLE_SQL) + "/" + name + ".sql");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SessionOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(SocketFolder().empty());
        setenv("DBSUITE_SERVER", OwnerUri().c_str(), 1);
    }
    void TearDown() override { unsetenv("DBSUITE_SERVER"); }

    // A new schema PREFIX_N loaded from `sql` (read as the file `file`) as makedb loads a sample;
    // the Data Source that opens it.
    static std::string Load(const std::string& prefix, const std::string& sql,
                            const std::string& file = "test.sql") {
        static int loaded = 0;
        const std::string schema = prefix + "_" + std::to_string(++loaded);
        EXPECT_TRUE(databases::LoadIntoServer(OwnerUri(), schema, sql, file));
        return schema + ".mdb";
    }
    static std::unique_ptr<provider::Session> Open(const std::string& source) {
        return provider::OpenSession(kConnection + source);
    }
    // The table `name` opened through `s`; the test fails when that gives no rowset.
    static std::unique_ptr<provider::Rowset> Table(provider::Session& s, const std::string& name) {
        provider::OpenResult r = s.Open(name, provider::SourceKind::Table, {});
        EXPECT_TRUE(r.rowset);
        return std::move(r.rowset);
    }
};

}  // namespace servertest
