// Every record of an open data set read into memory, as the window reads them while it waits a
// moment after the open: the last record's value reads the rest there and then.
#pragma once

#include <benchmark/benchmark.h>

#include "db/dataset.h"
#include "db/fields.h"

namespace bench {

inline void ReadEveryRecord(db::TDataSet& ds) {
    ds.Last();
    benchmark::DoNotOptimize(ds.Fields().front()->AsString());
    ds.First();
}

}  // namespace bench
