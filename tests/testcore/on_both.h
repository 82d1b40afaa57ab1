// A GoogleTest fixture whose tests run over each store (backend.h): write the test with TEST_P on
// a fixture derived from OnBothStores, and instantiate it with DBSUITE_ON_BOTH_STORES(Fixture).
// The test program runs them over files; its CTest test "<program>_on_server" runs them again over
// the server (tests/CMakeLists.txt: dbsuite_on_server).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/testcore/backend.h"

namespace testcore {

class OnBothStores : public ::testing::TestWithParam<Store> {
protected:
    OnBothStores() : backend_(MakeBackend(GetParam())) {}
    Backend& Db() { return *backend_; }
    bool OnServer() const { return backend_->Kind() == testcore::Store::Server; }

private:
    std::unique_ptr<Backend> backend_;  // first made, last removed
};

inline void PrintTo(Store store, std::ostream* os) {
    *os << StoreName(store);
}

inline std::string StoreTestName(const ::testing::TestParamInfo<Store>& info) {
    return StoreName(info.param);
}

}  // namespace testcore

#define DBSUITE_ON_BOTH_STORES(Fixture)                                                     \
    INSTANTIATE_TEST_SUITE_P(, Fixture, ::testing::ValuesIn(::testcore::StoresUnderTest()), \
                             ::testcore::StoreTestName)

// For a test about the file itself (a missing, damaged or moved file, its bytes, a fault injected
// into SQLite) on a fixture derived from OnBothStores: its tests run over the file alone.
#define DBSUITE_ON_THE_FILE_ONLY(Fixture)                                           \
    INSTANTIATE_TEST_SUITE_P(, Fixture, ::testing::Values(::testcore::Store::File), \
                             ::testcore::StoreTestName)
