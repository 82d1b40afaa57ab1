// A query's ":name" markers over a server are found by the server's own rules: $tag$ strings,
// E'...' escapes and nested comments hold none, "::" reaches the server as its cast, and the
// markers still become bound parameters. Each statement is run by the server, so a marker found
// in the wrong place shows as a wrong count, a refused statement or a wrong value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "provider/pg_session.h"
#include "provider/provider.h"
#include "provider/sql_scan.h"
#include "tests/server/server.h"
#include "tests/server/session_fixture.h"

namespace {

using Names = std::vector<std::string>;

using servertest::kConnection;

class ServerDialect : public servertest::SessionOnServer {
protected:
    // A new schema holding STUDENTS1; returns the Data Source that opens it.
    static std::string Fresh() {
        return Load("DIALECT", servertest::SampleSql("STUDENTS1"), "STUDENTS1.sql");
    }
};

TEST_F(ServerDialect, TheServerSessionSpeaksTheServersRules) {
    auto session = provider::OpenSession(std::string(kConnection) + "STUDENTS1.mdb");
    EXPECT_EQ(session->Dialect(), provider::kPostgresDialect);
    EXPECT_NE(session->Dialect(), provider::SqlDialect{});
}

TEST_F(ServerDialect, MarkersAreFoundWhereTheServerReadsStatementText) {
    struct Case {
        const char* sql;
        Names names;    // as the scanner lists them
        const char* a;  // what the server gives as column a, the one parameter being 7
    };
    const Case cases[] = {
        {"SELECT $$it's :x$$ AS a, :y::int AS b", {"y"}, "it's :x"},
        {"SELECT $q$ $$ :x ' $q$ AS a, :y::int AS b", {"y"}, " $$ :x ' "},
        {"SELECT $魚$:x$魚$ AS a, :y::int AS b", {"y"}, ":x"},
        {"SELECT E'it\\'s :x' AS a, :y::int AS b", {"y"}, "it's :x"},
        {"SELECT e'\\\\' AS a, :y::int AS b", {"y"}, "\\"},
        {"SELECT 'a''b :x' AS a /* /* :x */ :x */, :y::int AS b", {"y"}, "a'b :x"},
        {"SELECT ((ARRAY['p','q','r'])[2:3])[1] AS a, :y::int AS b", {"y"}, "q"},
        {"SELECT :y::int::text AS a", {"y"}, "7"},
        {"SELECT make_interval(days => :y::int)::text AS a", {"y"}, "7 days"},
        // A "$" inside a name starts no string: the marker between two is found.
        {"SELECT a$q$ AS a FROM (SELECT :y::text AS a$q$) AS t", {"y"}, "7"},
        {"SELECT \"a::b\" AS a FROM (SELECT :y::text AS \"a::b\") AS t", {"y"}, "7"},
        {"SELECT \"[:x]\" AS a FROM (SELECT ':x' AS \"[:x]\") AS t WHERE :y::int = 7", {"y"}, ":x"},
        {"SELECT '12:30' AS a WHERE :y::int = :z::int - 1", {"y", "z"}, "12:30"},
    };
    auto session = provider::OpenSession(std::string(kConnection) + "STUDENTS1.mdb");
    for (const Case& c : cases) {
        Names names;
        const std::string sent = provider::PositionalMarkers(c.sql, &names, session->Dialect());
        EXPECT_EQ(names, c.names) << c.sql;
        std::vector<provider::Param> params;
        for (size_t i = 0; i < names.size(); ++i) {
            provider::Param param;
            param.value = base::Variant(std::int32_t{7 + static_cast<int>(i)});
            param.type = provider::ColumnType::Integer;
            params.push_back(param);
        }
        provider::OpenResult r;
        try {
            r = session->Open(sent, provider::SourceKind::Statement, params);
        } catch (const base::EProviderError& e) {
            ADD_FAILURE() << e.what() << " in: " << sent;
            continue;
        }
        ASSERT_TRUE(r.rowset) << sent;
        ASSERT_EQ(r.rowset->rows.Size(), 1u) << sent;
        EXPECT_EQ(base::VarToStr(r.rowset->rows.Get(0, 0)), c.a) << sent;
        if (r.rowset->columns.size() > 1) {
            EXPECT_EQ(base::VarToStr(r.rowset->rows.Get(0, 1)), "7") << sent;
        }
    }
    // SQLite's rules are unchanged: "::" is one ":" there, and [...] a name.
    Names names;
    EXPECT_EQ(provider::PositionalMarkers("select a::b, [:x], $$:y$$ from t", &names),
              "select a:b, [:x], $$? from t");
    EXPECT_EQ(names, Names{"y$$"});
}

// A statement that opens no string in the server's reading, while SQLite's would, still finds
// the markers after it; and one that does the reverse does not find one inside.
TEST_F(ServerDialect, UnclosedTextRunsToTheEndByTheServersRules) {
    const char* const cases[][2] = {
        {"select $a$ :x", "select $a$ :x"},
        {"select E'\\' :x", "select E'\\' :x"},
        {"select /* /* */ :x", "select /* /* */ :x"},
        {"select a$b :x", "select a$b ?"},
        {"select $1, :x", "select $1, ?"},
        {"select `:x`, [:y]", "select `?`, [?]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(provider::PositionalMarkers(c[0], nullptr, provider::kPostgresDialect), c[1])
            << c[0];
    }
}

TEST_F(ServerDialect, AQueryOverTheServerBindsItsMarkersAndSendsCastsUnchanged) {
    const std::string source = Fresh();
    const std::string sql =
        "SELECT 姓名, 语文::text AS 文, $$ :none $$ AS 注 FROM 成绩单 "
        "WHERE 语文 > :least::smallint /* :none /* :none */ */ ORDER BY 语文, 姓名";
    // On an open connection the parameters are found by its rules at once.
    db::TADOConnection connection;
    connection.SetConnectionString(kConnection + source);
    connection.SetLoginPrompt(false);
    connection.Open();
    db::TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnection(&connection);
    q.SQL().Add(sql);
    ASSERT_EQ(q.Parameters().Count(), 1);
    EXPECT_EQ(q.Parameters()[0].Name, "least");
    q.Parameters()[0].Value = base::Variant(std::int32_t{60});
    q.Open();
    EXPECT_EQ(q.RecordCount(), 17);
    EXPECT_EQ(q.FieldByName("文")->DataType(), db::TFieldType::ftWideString);
    EXPECT_EQ(q.FieldByName("注")->AsString(), " :none ");
    q.Close();
    // A value that only looks like SQL is a value.
    q.Parameters()[0].Value = base::Variant("0 OR true");
    EXPECT_THROW(q.Open(), base::Exception);
    EXPECT_FALSE(q.Active());

    // By its own connection string, the parameters found before it connected by the file's
    // rules are found again by the server's when it connects; the value given stays.
    db::TADOQuery own;
    own.SetName("ADOQuery2");
    own.SetConnectionString(kConnection + source);
    own.SQL().Add(sql);
    EXPECT_EQ(own.Parameters().Count(), 2);  // ":none" inside $$...$$, by SQLite's rules
    own.Parameters().ParamByName("least").Value = base::Variant(std::int32_t{90});
    own.Open();
    EXPECT_EQ(own.RecordCount(), 4);
    ASSERT_EQ(own.Parameters().Count(), 1);
    EXPECT_EQ(own.Parameters()[0].Name, "least");
    EXPECT_EQ(own.Parameters()[0].Value, base::Variant(std::int32_t{90}));
}

}  // namespace
