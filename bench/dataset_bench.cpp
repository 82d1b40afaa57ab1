// Opening a large score table through the data set, beside a bare SQLite loop that reads the
// same rows into memory, and the relative move over any count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/ado_components.h"

namespace {

// The reference: every row into a plain vector of structs.
struct Score {
    std::string name;
    std::int16_t a, b, c;
    bool na, nb, nc;
};

void BM_BareSqliteRead(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    size_t payload = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM 成绩单", -1, &st, nullptr);
        std::vector<Score> rows;
        payload = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Score s;
            s.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            s.na = sqlite3_column_type(st, 1) == SQLITE_NULL;
            s.nb = sqlite3_column_type(st, 2) == SQLITE_NULL;
            s.nc = sqlite3_column_type(st, 3) == SQLITE_NULL;
            s.a = static_cast<std::int16_t>(sqlite3_column_int(st, 1));
            s.b = static_cast<std::int16_t>(sqlite3_column_int(st, 2));
            s.c = static_cast<std::int16_t>(sqlite3_column_int(st, 3));
            payload += s.name.size() + 3 * sizeof(std::int16_t);
            rows.push_back(std::move(s));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows.data());
        state.counters["bytes_held"] = static_cast<double>(rows.capacity() * sizeof(Score));
    }
    state.counters["raw_payload"] = static_cast<double>(payload);
}
BENCHMARK(BM_BareSqliteRead)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DataSetOpen(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    for (auto _ : state) {
        db::TADODataSet ds;
        ds.SetName("ADODataSet1");
        ds.SetConnectionString(bench::ConnectionString(file));
        ds.SetCommandType(db::TCommandType::cmdTable);
        ds.SetCommandText("成绩单");
        ds.Open();
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}
BENCHMARK(BM_DataSetOpen)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MoveBy(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    db::TADODataSet ds;
    ds.SetName("ADODataSet1");
    ds.SetConnectionString(bench::ConnectionString(file));
    ds.SetCommandType(db::TCommandType::cmdTable);
    ds.SetCommandText("成绩单");
    ds.Open();
    for (auto _ : state) {
        ds.MoveBy(INT_MAX);
        ds.MoveBy(INT_MIN);
    }
}
BENCHMARK(BM_MoveBy)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A filter that passes no record: one full pass through OnFilterRecord.
void BM_FilterFullPass(benchmark::State& state) {
    const std::string file = bench::ScoresFile(state.range(0));
    db::TADOTable t;
    t.SetName("ADOTable1");
    t.SetConnectionString(bench::ConnectionString(file));
    t.SetTableName("成绩单");
    t.Open();
    db::TField* f = t.FieldByName("语文");
    t.OnFilterRecord = [f](db::TDataSet&, bool& accept) { accept = f->AsInteger() > 1000; };
    for (auto _ : state) {
        t.SetFiltered(true);
        t.SetFiltered(false);
    }
}
BENCHMARK(BM_FilterFullPass)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
