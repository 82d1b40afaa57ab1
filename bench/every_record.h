// Every record of an open data set read into memory, as the window reads them while it waits a
// moment after the open. The last record alone is not enough: the end of a table may be read
// ahead of the rows before it. A step every 4,096 records reads every row up to it, from the
// first to the last.
#pragma once

#include <benchmark/benchmark.h>

#include "db/dataset.h"
#include "db/fields.h"

namespace bench {

inline void ReadEveryRecord(db::TDataSet& ds) {
    constexpr int kStride = 4096;
    ds.First();
    int moved = kStride;
    while (moved == kStride) {
        moved = ds.MoveBy(kStride);
        benchmark::DoNotOptimize(ds.Fields().front()->AsString());
    }
    ds.First();
}

}  // namespace bench
