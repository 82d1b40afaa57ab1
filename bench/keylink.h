// keylink's components as the master-detail scenarios open them over a file (dataset_bench.cpp)
// and over a server (server_bench.cpp), and what those scenarios report.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "db/ado_components.h"

namespace bench {

// The managers as master, the employees restricted to the master's department through
// MasterSource, MasterFields and IndexFieldNames; all open once made.
struct Keylink {
    db::TADOConnection connection;
    db::TADOTable master;
    db::TDataSource source;
    db::TADOTable detail;

    explicit Keylink(const std::string& dataSource) {
        connection.SetName("Connection1");
        connection.SetConnectionString(ConnectionString(dataSource));
        connection.SetLoginPrompt(false);
        connection.Open();
        master.SetName("ADOTable1");
        master.SetConnection(&connection);
        master.SetTableName("主管名单");
        master.Open();
        source.SetDataSet(&master);
        detail.SetName("ADOTable2");
        detail.SetConnection(&connection);
        detail.SetTableName("员工名单");
        detail.SetIndexFieldNames("部门代号");
        detail.SetMasterFields("部门代码");
        detail.SetMasterSource(&source);
        detail.Open();
    }
};

// Closes the components, untimed.
inline void CloseUntimed(benchmark::State& state, std::unique_ptr<Keylink>& keylink) {
    state.PauseTiming();
    keylink.reset();
    state.ResumeTiming();
}

// The counter of every master-detail scenario: the employees shown, `shown` in all, a step.
inline void ReportEmployeesAMove(benchmark::State& state, std::int64_t shown) {
    state.counters["employees_a_move"] =
        static_cast<double>(shown) / static_cast<double>(state.iterations());
}

}  // namespace bench
