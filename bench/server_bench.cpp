// The data set's scenarios over a PostgreSQL server, each beside the same over a file in the same
// run (bench/README.md, "Over a server"):
//   srv_open/*        a 成绩单 of a million records opened through TADODataSet, every record read
//   srv_open_first/*  the open alone, to the first window
//   srv_post/*        one changed record posted in the middle of the million
//   srv_detail/*      keylink's components: one master move restricts the detail of a million
//                     employees over a thousand departments
//   srv_detail_start/*  keylink's start: connection, managers, the first manager's employees
// The subject is "server" or "file"; srv_open/bare_libpq is a plain libpq loop reading the same
// rows, for comparison.
//
// The server is a throwaway cluster this program starts itself, as the tests do and with the
// tests' header for it (tests/support/pg_cluster.h, which needs none of their build): initdb into a
// temporary folder, reached only through a unix socket there, run as "nobody" when the program
// runs as root (the server refuses root), and stopped by its pid when the program ends (a child
// of its own stops it should the program die first). The tables are loaded through the loader
// that makes the sample schemas (their hidden row id, their text types), as a database owner
// without superuser rights, with the very rows of the files (bench_data.h) copied in with COPY.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/every_record.h"
#include "bench/keylink.h"
#include "databases/server_load.h"
#include "db/ado_components.h"
#include "tests/support/pg_cluster.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMillion = 1000000;
constexpr int kDepartments = 1000;

// ---------------------------------------------------------------- the throwaway server

using pgcluster::ReadText;

class Server {
public:
    Server() {
        char name[] = "/tmp/dbsuite-bench-server-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        root_ = name;
        if (std::string failure = cluster_.Prepare(DBSUITE_PG_BIN, root_); !failure.empty()) {
            throw std::runtime_error(failure);
        }
        // The server's defaults, but for the socket and durability: fsync stays on, as on a
        // class's server, so that a post's commit costs what it costs there.
        Check(cluster_.InitDb(""), "initdb");
        Check(cluster_.PgCtlStart(), "pg_ctl start");
        if (!cluster_.ReadPid()) {
            throw std::runtime_error("no server pid:\n" + ReadText(cluster_.ServerLog()));
        }
        cluster_.StartWatchdog();
        Exec(SuperuserUri(), "CREATE ROLE owner LOGIN NOSUPERUSER NOCREATEDB");
        Exec(SuperuserUri(), "CREATE DATABASE bench OWNER owner");
    }

    ~Server() {
        cluster_.StopFast(std::chrono::seconds(60));
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string OwnerUri() const { return "postgresql:///bench?host=" + root_ + "&user=owner"; }
    std::string SuperuserUri() const {
        return "postgresql:///postgres?host=" + root_ + "&user=postgres";
    }

    static void Exec(const std::string& uri, const std::string& sql) {
        PGconn* c = PQconnectdb(uri.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string message = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!ok) {
            throw std::runtime_error(sql + ": " + message);
        }
    }

private:
    // Throws, with the commands' output and the server's log, when the step `what` failed.
    void Check(bool ran, const char* what) const {
        if (!ran) {
            throw std::runtime_error(std::string(what) + " failed:\n" +
                                     ReadText(cluster_.CommandsLog()) +
                                     ReadText(cluster_.ServerLog()));
        }
    }

    std::string root_;
    pgcluster::Cluster cluster_;
};

Server& TheServer() {
    static Server server;
    return server;
}

// ---------------------------------------------------------------- loading

// Copies every row of `table` of the SQLite file into the same table of the server's `schema`,
// with COPY, its columns named (the hidden row id takes its own numbers, in the file's order).
void CopyRows(PGconn* conn, const std::string& file, const std::string& schema,
              const std::string& table) {
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &st, nullptr), db,
                 "prepare");
    std::string columns;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        columns += std::string(c ? ", " : "") + sqlite3_column_name(st, c);
    }
    PGresult* r = PQexec(
        conn, ("COPY \"" + schema + "\"." + table + " (" + columns + ") FROM STDIN").c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn));
    }
    PQclear(r);
    std::string chunk;
    auto flush = [&] {
        if (PQputCopyData(conn, chunk.data(), static_cast<int>(chunk.size())) != 1) {
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn));
        }
        chunk.clear();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            chunk += c ? "\t" : "";
            // The rows hold names and numbers: no tab, line break or backslash to escape.
            chunk += sqlite3_column_type(st, c) == SQLITE_NULL
                         ? std::string("\\N")
                         : reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        }
        chunk += '\n';
        if (chunk.size() > (1 << 20)) {
            flush();
        }
    }
    flush();
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (PQputCopyEnd(conn, nullptr) != 1) {
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn));
    }
    r = PQgetResult(conn);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(conn)) != nullptr) {
        PQclear(r);
    }
    if (!ok) {
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn));
    }
}

// A schema made once: its tables declared as the file declares them, through the loader of the
// sample schemas, then filled with the file's rows; `after` runs once they are in (an index).
std::string SchemaOnce(const std::string& schema, const std::string& declarations,
                       const std::string& file, const std::vector<std::string>& tables,
                       const std::string& after = {}) {
    const std::string uri = TheServer().OwnerUri();
    if (databases::LoadIntoServer(uri, schema, declarations, schema + ".sql")) {
        PGconn* conn = PQconnectdb(uri.c_str());
        PQsetClientEncoding(conn, "UTF8");
        std::string analyze = after;
        for (const std::string& table : tables) {
            CopyRows(conn, file, schema, table);
            analyze += ";\nANALYZE \"" + schema + "\"." + table;
        }
        PGresult* r = PQexec(conn, analyze.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) {
            const std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error(analyze + ": " + message);
        }
        PQfinish(conn);
    }
    return schema + ".mdb";
}

const char* const kScoresTable =
    "CREATE TABLE 成绩单 (姓名 TEXT(10) COLLATE NOCASE, 语文 SMALLINT, 英语 SMALLINT, "
    "数学 SMALLINT);";
const char* const kDeptTables =
    "CREATE TABLE 主管名单 (部门代码 TEXT(3) COLLATE NOCASE, 主管姓名 TEXT(10) COLLATE NOCASE, "
    "部门名称 TEXT(20) COLLATE NOCASE);\n"
    "CREATE TABLE 员工名单 (姓名 TEXT(10) COLLATE NOCASE, 部门代号 TEXT(3) COLLATE NOCASE, 职称 "
    "TEXT(10) COLLATE NOCASE);";

// The Data Source of the subject: a server schema holding the file's rows, or the file.
std::string ScoresSource(bool server, const std::string& purpose) {
    if (!server) {
        return purpose.empty() ? bench::ScoresFile(kMillion) : bench::ScoresCopy(kMillion, purpose);
    }
    return SchemaOnce(purpose.empty() ? "SCORES" : "SCORES_" + purpose, kScoresTable,
                      bench::ScoresFile(kMillion), {"成绩单"});
}

std::string DeptSource(bool server, bool indexed) {
    const std::string file = bench::DeptFile(kDepartments, kMillion, indexed);
    if (!server) {
        return file;
    }
    return SchemaOnce(indexed ? "DEPT" : "DEPT_NOINDEX", kDeptTables, file,
                      {"主管名单", "员工名单"},
                      indexed ? "CREATE INDEX ON \"DEPT\".员工名单 (部门代号)" : "");
}

// The provider is picked when a session opens: DBSUITE_SERVER set for the server's subject.
void UseServer(bool server) {
    if (server) {
        setenv("DBSUITE_SERVER", TheServer().OwnerUri().c_str(), 1);
    } else {
        unsetenv("DBSUITE_SERVER");
    }
}

// ---------------------------------------------------------------- the scenarios

std::unique_ptr<db::TADODataSet> OpenScores(const std::string& source) {
    auto ds = std::make_unique<db::TADODataSet>();
    ds->SetName("ADODataSet1");
    ds->SetConnectionString(bench::ConnectionString(source));
    ds->SetCommandType(db::TCommandType::cmdTable);
    ds->SetCommandText("成绩单");
    ds->Open();
    return ds;
}

void BM_Open(benchmark::State& state, bool server) {
    const std::string source = ScoresSource(server, "");
    UseServer(server);
    for (auto _ : state) {
        auto ds = OpenScores(source);
        bench::ReadEveryRecord(*ds);
        benchmark::DoNotOptimize(ds->RecordCount());
    }
    UseServer(false);
}

void BM_OpenFirstWindow(benchmark::State& state, bool server) {
    const std::string source = ScoresSource(server, "");
    UseServer(server);
    for (auto _ : state) {
        auto ds = OpenScores(source);
        benchmark::DoNotOptimize(ds->RecordCount());
    }
    UseServer(false);
}

struct Score {
    std::string name;
    std::int16_t scores[3] = {0, 0, 0};
    bool nulls[3] = {false, false, false};
};

// The same rows read with libpq alone into a vector of structs, in the rows' order.
void BM_OpenBareLibpq(benchmark::State& state) {
    ScoresSource(true, "");
    const std::string uri = TheServer().OwnerUri();
    for (auto _ : state) {
        PGconn* conn = PQconnectdb(uri.c_str());
        PQsetClientEncoding(conn, "UTF8");
        PGresult* r =
            PQexec(conn, "SELECT 姓名, 语文, 英语, 数学 FROM \"SCORES\".成绩单 ORDER BY _row_id");
        std::vector<Score> rows;
        const int n = PQntuples(r);
        rows.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Score s;
            s.name = PQgetvalue(r, i, 0);
            for (int c = 0; c < 3; ++c) {
                s.nulls[c] = PQgetisnull(r, i, c + 1);
                s.scores[c] = static_cast<std::int16_t>(std::atoi(PQgetvalue(r, i, c + 1)));
            }
            rows.push_back(std::move(s));
        }
        PQclear(r);
        PQfinish(conn);
        if (rows.size() != static_cast<size_t>(kMillion)) {
            state.SkipWithError("the bare loop did not read a million rows");
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Post(benchmark::State& state, bool server) {
    static db::TADOTable* tables[2] = {nullptr, nullptr};
    db::TADOTable*& t = tables[server ? 1 : 0];
    if (t == nullptr) {
        const std::string source = ScoresSource(server, "post");
        UseServer(server);
        t = new db::TADOTable;
        t->SetName("ADOTable1");
        t->SetConnectionString(bench::ConnectionString(source));
        t->SetTableName("成绩单");
        t->Open();
        UseServer(false);
        // The table is read, as a moment after its window appears, so that the post alone is
        // timed.
        bench::ReadEveryRecord(*t);
        t->MoveBy(static_cast<int>(kMillion / 2));
    }
    db::TField* field = t->FieldByName("数学");
    std::int32_t v = 0;
    for (auto _ : state) {
        t->Edit();
        field->SetAsInteger(v++ % 100);
        t->Post();
    }
}

// One master move a step: to the next manager, and from the last back to the first.
void BM_Detail(benchmark::State& state, bool server) {
    static bench::Keylink* opened[2] = {nullptr, nullptr};
    bench::Keylink*& keylink = opened[server ? 1 : 0];
    if (keylink == nullptr) {
        const std::string source = DeptSource(server, true);
        UseServer(server);
        keylink = new bench::Keylink(source);
        UseServer(false);
    }
    db::TADOTable& master = keylink->master;
    db::TADOTable& detail = keylink->detail;
    master.First();
    std::int64_t shown = 0;
    for (auto _ : state) {
        master.MoveBy(master.RecNo() == kDepartments ? 1 - kDepartments : 1);
        shown += detail.RecordCount();
    }
    bench::ReportEmployeesAMove(state, shown);
}

// keylink's start as its window makes it, on a 员工名单 with no index on 部门代号 (as the
// sample's). Closing is not timed.
void BM_DetailStart(benchmark::State& state, bool server) {
    const std::string source = DeptSource(server, false);
    UseServer(server);
    std::int64_t shown = 0;
    for (auto _ : state) {
        auto keylink = std::make_unique<bench::Keylink>(source);
        shown += keylink->detail.RecordCount();
        bench::CloseUntimed(state, keylink);
    }
    UseServer(false);
    bench::ReportEmployeesAMove(state, shown);
}

void RegisterBenchmarks() {
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    for (bool server : {false, true}) {
        const std::string subject = server ? "server" : "file";
        const std::string n = "/" + std::to_string(kMillion);
        benchmark::RegisterBenchmark(("srv_open/" + subject + n).c_str(), BM_Open, server)
            ->Iterations(2)
            ->Unit(kMillisecond);
        benchmark::RegisterBenchmark(("srv_open_first/" + subject + n).c_str(), BM_OpenFirstWindow,
                                     server)
            ->Iterations(2)
            ->Unit(kMillisecond);
        benchmark::RegisterBenchmark(("srv_post/" + subject + n).c_str(), BM_Post, server)
            ->Unit(kMicrosecond);
        benchmark::RegisterBenchmark(("srv_detail/" + subject + n).c_str(), BM_Detail, server)
            ->Unit(kMicrosecond);
        benchmark::RegisterBenchmark(("srv_detail_start/" + subject + n).c_str(), BM_DetailStart,
                                     server)
            ->Iterations(2)
            ->Unit(kMillisecond);
    }
    benchmark::RegisterBenchmark("srv_open/bare_libpq/1000000", BM_OpenBareLibpq)
        ->Iterations(2)
        ->Unit(kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::cerr << "server_bench: " << e.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
