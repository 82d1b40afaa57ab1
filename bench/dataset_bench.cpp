// The data set's scenarios, each beside its reference in the same run (bench/README.md):
//   open/*        a 成绩单 of a million records through TADODataSet, every record read (the open,
//                 then Last), and a bare SQLite loop that reads the same rows into memory; peak
//                 memory of both, and the payload
//   open_first/*  the open alone, to the first window: the first rows and the count
//   move/*        MoveBy(2^31-1) then MoveBy(-2^31) on a thousand and on a million records
//   filter/*      a filter that passes no record: one full pass through OnFilterRecord, and a
//                 hand-written loop over the same in-memory rows
//   post/*        one changed record posted, in a thousand and in a million records
//   detail/*      the master-detail restriction after one master move, and a bare indexed query
//   detail_start/*  keylink's start: its components opened on a DEPT whose 员工名单 has no
//                 index on 部门代号 (as the sample's), the detail restricted to the first
//                 manager's department; and a bare SQLite loop reading the managers and
//                 scanning 员工名单 for that department
//   detail_move_reading/*  a master move right after that start, while the rest of 员工名单 is
//                 still to be read; and a bare SQLite loop scanning 员工名单 for that department
// Names are scenario/subject/records; scripts/bench pairs them up.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "bench/bench_data.h"
#include "bench/every_record.h"
#include "bench/keylink.h"
#include "bench/peak_memory.h"
#include "db/ado_components.h"

namespace {

constexpr std::int64_t kThousand = 1000;
constexpr std::int64_t kMillion = 1000000;

// ---------------------------------------------------------------- open

// The reference's rows: a plain struct a record, as a program written without the suite would
// hold them.
struct Score {
    std::string name;
    std::int16_t scores[3] = {0, 0, 0};
    bool nulls[3] = {false, false, false};
};

// Reads every record of 成绩单 into `rows`; returns the payload: the bytes of the names and two
// bytes a score.
size_t BareRead(const std::string& file, std::vector<Score>& rows) {
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(sqlite3_prepare_v2(db, "SELECT * FROM 成绩单", -1, &st, nullptr), db, "prepare");
    size_t payload = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Score s;
        s.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        for (int c = 0; c < 3; ++c) {
            s.nulls[c] = sqlite3_column_type(st, c + 1) == SQLITE_NULL;
            s.scores[c] = static_cast<std::int16_t>(sqlite3_column_int(st, c + 1));
        }
        payload += s.name.size() + 3 * sizeof(std::int16_t);
        rows.push_back(std::move(s));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return payload;
}

// TADODataSet with its recordset in reach, for the reference that reads the same rows.
class ScoresDataSet : public db::TADODataSet {
public:
    const ado::Recordset& Rows() { return Recordset(); }
};

std::unique_ptr<ScoresDataSet> OpenScoresDataSet(const std::string& file) {
    auto ds = std::make_unique<ScoresDataSet>();
    ds->SetName("ADODataSet1");
    ds->SetConnectionString(bench::ConnectionString(file));
    ds->SetCommandType(db::TCommandType::cmdTable);
    ds->SetCommandText("成绩单");
    ds->Open();
    return ds;
}

std::unique_ptr<db::TADOTable> OpenScoresTable(const std::string& file) {
    auto t = std::make_unique<db::TADOTable>();
    t->SetName("ADOTable1");
    t->SetConnectionString(bench::ConnectionString(file));
    t->SetTableName("成绩单");
    t->Open();
    return t;
}

void BM_OpenBareSqlite(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    size_t payload = 0;
    for (auto _ : state) {
        std::vector<Score> rows;
        payload = BareRead(file, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["raw_payload"] = static_cast<double>(payload);
    state.counters["peak_rss"] = bench::PeakRssBytes("open_bare", file);
}

std::unique_ptr<ScoresDataSet> OpenScoresReadAll(const std::string& file) {
    auto ds = OpenScoresDataSet(file);
    bench::ReadEveryRecord(*ds);
    return ds;
}

void BM_OpenDataSet(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    for (auto _ : state) {
        auto ds = OpenScoresReadAll(file);
        benchmark::DoNotOptimize(ds->RecordCount());
    }
    state.counters["peak_rss"] = bench::PeakRssBytes("open_dataset", file);
}

void BM_OpenFirstWindow(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    for (auto _ : state) {
        auto ds = OpenScoresDataSet(file);
        benchmark::DoNotOptimize(ds->RecordCount());
    }
}

// ---------------------------------------------------------------- moves

ScoresDataSet& OpenScores(std::int64_t rows) {
    static ScoresDataSet* opened[2] = {nullptr, nullptr};
    ScoresDataSet*& slot = opened[rows == kMillion ? 1 : 0];
    if (slot == nullptr) {
        // Every record in memory, as once the window has waited a moment.
        slot = OpenScoresReadAll(bench::ScoresFile(rows)).release();
    }
    return *slot;
}

void BM_MoveBy(benchmark::State& state) {
    db::TADODataSet& ds = OpenScores(state.range(0));
    ds.First();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ds.MoveBy(INT_MAX));
        benchmark::DoNotOptimize(ds.MoveBy(INT_MIN));
    }
    if (!ds.Bof() || ds.RecNo() != 1) {
        state.SkipWithError("MoveBy(-2^31) did not come back to the first record");
    }
}

// ---------------------------------------------------------------- filter

// Switching the filter on reads twice, as the data set's rules say: the first record, then the
// records that fill the window; with no record passing, each read is a full pass. Switching it off
// again reads only the window. The reference makes the same two passes.
constexpr int kFilterPasses = 2;

void BM_FilterDataSet(benchmark::State& state) {
    db::TADODataSet& ds = OpenScores(state.range(0));
    db::TField* field = ds.FieldByName("语文");
    std::int64_t tested = 0;
    ds.OnFilterRecord = [field, &tested](db::TDataSet&, bool& accept) {
        ++tested;
        accept = field->AsInteger() > 1000;
    };
    for (auto _ : state) {
        ds.SetFiltered(true);
        ds.SetFiltered(false);
    }
    ds.OnFilterRecord = nullptr;
    if (tested != static_cast<std::int64_t>(state.iterations()) * kFilterPasses * state.range(0)) {
        state.SkipWithError("the filter did not test every record twice");
    }
}

// The same comparison over the same in-memory rows (the data set's own recordset), read as a
// program would read them without the data set: position by position, value by value.
void BM_FilterHandLoop(benchmark::State& state) {
    ScoresDataSet& ds = OpenScores(state.range(0));
    const ado::Recordset& rs = ds.Rows();
    const std::int64_t n = rs.RecordCount();
    const size_t column = static_cast<size_t>(ds.FieldByName("语文")->ColumnIndex());
    for (auto _ : state) {
        std::int64_t passed = 0;
        for (int pass = 0; pass < kFilterPasses; ++pass) {
            for (std::int64_t p = 0; p < n; ++p) {
                const base::Variant v = rs.ValueAt(p, column);
                passed += (v.IsNull() ? 0 : v.AsInteger()) > 1000;
            }
        }
        benchmark::DoNotOptimize(passed);
    }
}

// ---------------------------------------------------------------- post

void BM_PostOneRecord(benchmark::State& state) {
    static db::TADOTable* tables[2] = {nullptr, nullptr};
    db::TADOTable*& t = tables[state.range(0) == kMillion ? 1 : 0];
    if (t == nullptr) {
        t = OpenScoresTable(bench::ScoresCopy(state.range(0), "post")).release();
        // A post first reads what is not read yet; here the table is read, as a moment after
        // its window appears, so that the post alone is timed.
        bench::ReadEveryRecord(*t);
        t->MoveBy(static_cast<int>(state.range(0) / 2));
    }
    db::TField* field = t->FieldByName("数学");
    std::int32_t v = 0;
    for (auto _ : state) {
        t->Edit();
        field->SetAsInteger(v++ % 100);
        t->Post();
    }
}

// ---------------------------------------------------------------- master-detail

constexpr int kDepartments = 1000;

// The number of employees of department `code`, as SQLite counts them.
std::int64_t CountEmployees(const std::string& file, const std::string& code) {
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(sqlite3_prepare_v2(db, "SELECT count(*) FROM 员工名单 WHERE 部门代号 = ?", -1, &st,
                                    nullptr),
                 db, "prepare");
    sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    const std::int64_t n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// One master move a step: to the next manager, and from the last back to the first, so that
// every step is a real move that restricts the detail anew.
void BM_DetailDataSet(benchmark::State& state) {
    const std::string file = bench::DeptFile(kDepartments, state.range(0));
    static bench::Keylink* keylink = nullptr;
    if (keylink == nullptr) {
        keylink = new bench::Keylink(file);
    }
    // The moves are timed as the program makes them once it has waited for events: the rest of the
    // employees read (detail_move_reading times one before).
    while (ado::ReadPendingRows(4096)) {
    }
    db::TADOTable& master = keylink->master;
    db::TADOTable& detail = keylink->detail;
    master.First();
    const std::string firstCode = master.FieldByName("部门代码")->AsString();
    if (detail.RecordCount() != CountEmployees(file, firstCode)) {
        state.SkipWithError("the detail does not hold the first department's employees");
        return;
    }
    std::int64_t shown = 0;
    for (auto _ : state) {
        master.MoveBy(master.RecNo() == kDepartments ? 1 - kDepartments : 1);
        shown += detail.RecordCount();
    }
    bench::ReportEmployeesAMove(state, shown);
}

struct Employee {
    std::string name;
    std::string department;
    std::string title;
};

std::string Column(sqlite3_stmt* st, int i) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                       static_cast<size_t>(sqlite3_column_bytes(st, i)));
}

// The same department's employees through the index, with a statement prepared once and bound
// to the next department's code a step, read into memory.
void BM_DetailBareSqlite(benchmark::State& state) {
    const std::string file = bench::DeptFile(kDepartments, state.range(0));
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(sqlite3_prepare_v2(db,
                                    "SELECT 姓名, 部门代号, 职称 FROM 员工名单 WHERE 部门代号 = ? "
                                    "ORDER BY 部门代号",
                                    -1, &st, nullptr),
                 db, "prepare");
    int department = 0;
    std::int64_t shown = 0;
    for (auto _ : state) {
        department = (department + 1) % kDepartments;
        const std::string code = bench::DepartmentCode(department);
        sqlite3_bind_text(st, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        std::vector<Employee> employees;
        while (sqlite3_step(st) == SQLITE_ROW) {
            employees.push_back({Column(st, 0), Column(st, 1), Column(st, 2)});
        }
        sqlite3_reset(st);
        shown += static_cast<std::int64_t>(employees.size());
        benchmark::DoNotOptimize(employees.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    bench::ReportEmployeesAMove(state, shown);
}

// keylink's start, as its window makes it: the connection, the managers, the first manager's
// employees. Closing is not timed.
void BM_DetailStartDataSet(benchmark::State& state) {
    const std::string file = bench::DeptFile(kDepartments, state.range(0), false);
    std::int64_t shown = 0;
    for (auto _ : state) {
        auto keylink = std::make_unique<bench::Keylink>(file);
        shown += keylink->detail.RecordCount();
        bench::CloseUntimed(state, keylink);
    }
    bench::ReportEmployeesAMove(state, shown);
}

// The same rows through bare SQLite: the managers, then a scan of 员工名单 for the first
// manager's department (no index), read into memory.
void BM_DetailStartBareSqlite(benchmark::State& state) {
    const std::string file = bench::DeptFile(kDepartments, state.range(0), false);
    std::int64_t shown = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
        sqlite3_stmt* st = nullptr;
        bench::Check(sqlite3_prepare_v2(db, "SELECT * FROM 主管名单", -1, &st, nullptr), db,
                     "prepare");
        std::vector<Employee> managers;
        while (sqlite3_step(st) == SQLITE_ROW) {
            managers.push_back({Column(st, 1), Column(st, 0), Column(st, 2)});
        }
        sqlite3_finalize(st);
        bench::Check(
            sqlite3_prepare_v2(db, "SELECT * FROM 员工名单 WHERE 部门代号 = ?", -1, &st, nullptr),
            db, "prepare");
        const std::string code = managers.empty() ? "" : managers.front().department;
        sqlite3_bind_text(st, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        std::vector<Employee> employees;
        while (sqlite3_step(st) == SQLITE_ROW) {
            employees.push_back({Column(st, 0), Column(st, 1), Column(st, 2)});
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        shown += static_cast<std::int64_t>(employees.size());
        benchmark::DoNotOptimize(employees.data());
    }
    bench::ReportEmployeesAMove(state, shown);
}

// keylink's first master move, right after its start, before the rest of the employees is read:
// the second manager's department found by a scan of the file (no index). Start and close are not
// timed.
void BM_DetailMoveWhileReadingDataSet(benchmark::State& state) {
    const std::string file = bench::DeptFile(kDepartments, state.range(0), false);
    std::int64_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto keylink = std::make_unique<bench::Keylink>(file);
        state.ResumeTiming();
        keylink->master.Next();
        shown += keylink->detail.RecordCount();
        bench::CloseUntimed(state, keylink);
    }
    bench::ReportEmployeesAMove(state, shown);
}

// The same rows through bare SQLite on an open connection: a scan of 员工名单 for the second
// manager's department, read into memory.
void BM_DetailMoveWhileReadingBareSqlite(benchmark::State& state) {
    const std::string file = bench::DeptFile(kDepartments, state.range(0), false);
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(
        sqlite3_prepare_v2(db, "SELECT * FROM 员工名单 WHERE 部门代号 = ?", -1, &st, nullptr), db,
        "prepare");
    const std::string code = bench::DepartmentCode(1);
    std::int64_t shown = 0;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        std::vector<Employee> employees;
        while (sqlite3_step(st) == SQLITE_ROW) {
            employees.push_back({Column(st, 0), Column(st, 1), Column(st, 2)});
        }
        sqlite3_reset(st);
        shown += static_cast<std::int64_t>(employees.size());
        benchmark::DoNotOptimize(employees.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    bench::ReportEmployeesAMove(state, shown);
}

// The peak is the high-water mark, so it counts what the data set holds while open.
void RegisterPeakWorks() {
    bench::PeakWorks()["open_dataset"] = [](const std::string& file) {
        auto ds = OpenScoresReadAll(file);
        benchmark::DoNotOptimize(ds->RecordCount());
    };
    bench::PeakWorks()["open_bare"] = [](const std::string& file) {
        std::vector<Score> rows;
        BareRead(file, rows);
        benchmark::DoNotOptimize(rows.data());
    };
}

void RegisterBenchmarks() {
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("open/dataset/1000000", BM_OpenDataSet)
        ->Arg(kMillion)
        ->Iterations(2)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("open/bare_sqlite/1000000", BM_OpenBareSqlite)
        ->Arg(kMillion)
        ->Iterations(2)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("open_first/dataset/1000000", BM_OpenFirstWindow)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
    for (std::int64_t rows : {kThousand, kMillion}) {
        const std::string n = std::to_string(rows);
        benchmark::RegisterBenchmark(("move/dataset/" + n).c_str(), BM_MoveBy)
            ->Arg(rows)
            ->Unit(kMicrosecond);
        benchmark::RegisterBenchmark(("post/dataset/" + n).c_str(), BM_PostOneRecord)
            ->Arg(rows)
            ->Unit(kMicrosecond);
    }
    benchmark::RegisterBenchmark("filter/dataset/1000000", BM_FilterDataSet)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("filter/hand_loop/1000000", BM_FilterHandLoop)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("detail/dataset/1000000", BM_DetailDataSet)
        ->Arg(kMillion)
        ->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("detail/bare_sqlite/1000000", BM_DetailBareSqlite)
        ->Arg(kMillion)
        ->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("detail_start/dataset/1000000", BM_DetailStartDataSet)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("detail_start/bare_sqlite/1000000", BM_DetailStartBareSqlite)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("detail_move_reading/dataset/1000000",
                                 BM_DetailMoveWhileReadingDataSet)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("detail_move_reading/bare_sqlite/1000000",
                                 BM_DetailMoveWhileReadingBareSqlite)
        ->Arg(kMillion)
        ->Unit(kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterPeakWorks();
    if (bench::RunPeakChild(argc, argv)) {
        return 0;
    }
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
