// File only: as SQLite compiles a statement.
// What a statement would do, as SQLite compiles it: a table of statements over a database in
// memory with a second one attached as "other". Nothing here runs a statement but the setup.
#include "provider/statement_effect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

using provider::StatementEffect;

// DescribeStatement gets the open connection because a statement compiles only against the tables
// and attached databases it names. As no case is run, their order is free: "detach other" leaves
// the database attached for the cases after it, and "begin" opens no transaction.
TEST(StatementEffect, FollowsWhatSqliteCompiles) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The second database must be attached first; without it the statements on "other" would not
    // compile and would yield None, like the misspelt select.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);"
                           "ATTACH ':memory:' AS other; CREATE TABLE other.t (a);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    struct Case {
        const char* sql;
        StatementEffect effect;
    };
    // Changes to the main database or to a temp table are ChangesDatabase; whatever reaches
    // another database or a named file is WritesFile. So "vacuum main" and "vacuum other" differ,
    // as do attaching ':memory:' and attaching 'other.mdb'. Leading comments, letter case and file
    // names joined with || must not hide an INTO or an attached file.
    const Case cases[] = {
        {"select * from 成绩单", StatementEffect::None},
        {"select * from other.t", StatementEffect::None},
        {"pragma table_info(成绩单)", StatementEffect::None},
        {"begin", StatementEffect::None},
        {"attach ':memory:' as scratch", StatementEffect::None},
        {"detach other", StatementEffect::None},
        {"selct * from 成绩单", StatementEffect::None},  // does not compile
        {"", StatementEffect::None},
        {"delete from 成绩单 where 语文 ", StatementEffect::ChangesDatabase},
        {"update 成绩单 set 语文 = 1", StatementEffect::ChangesDatabase},
        {"create table 新表 (a)", StatementEffect::ChangesDatabase},
        {"pragma user_version = 3", StatementEffect::ChangesDatabase},
        {"vacuum", StatementEffect::ChangesDatabase},
        {"vacuum main", StatementEffect::ChangesDatabase},
        {"create temp table 草稿 (a)", StatementEffect::ChangesDatabase},
        {"vacuum into 'copy.mdb'", StatementEffect::WritesFile},
        {"-- a copy\n VACUUM main INTO 'copy' || '.mdb'", StatementEffect::WritesFile},
        {"vacuum other", StatementEffect::WritesFile},
        {"attach 'other.mdb' as another", StatementEffect::WritesFile},
        {"attach '成绩' || '.mdb' as another", StatementEffect::WritesFile},
        {"insert into other.t values (1)", StatementEffect::WritesFile},
        {"create table other.u (a)", StatementEffect::WritesFile},
        {"alter table other.t add column b", StatementEffect::WritesFile},
        {"pragma other.user_version = 3", StatementEffect::WritesFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(provider::DescribeStatement(db, c.sql), c.effect) << c.sql;
    }
    sqlite3_close(db);
}

}  // namespace
