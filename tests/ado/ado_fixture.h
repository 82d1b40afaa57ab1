// Test fixture for the ado layer: each test over each store (tests/testcore/on_both.h), its
// database made by Db() and what reached it read back with SQLite or libpq.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ado/connection.h"
#include "tests/testcore/on_both.h"

namespace ado::test {

class AdoOnBoth : public testcore::OnBothStores {
protected:
    // An open connection to the database of Data Source `dataSource` ("W.mdb").
    std::shared_ptr<Connection> Connect(const std::string& dataSource);
};

}  // namespace ado::test
