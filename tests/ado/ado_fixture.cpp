#include "ado_fixture.h"

namespace ado::test {

std::string ConnectionString(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
}

void AdoTest::SetUp() {
    folder_.emplace();
}

void AdoTest::TearDown() {
    folder_.reset();
}

std::shared_ptr<Connection> AdoTest::Connect(const std::string& file) {
    auto connection = std::make_shared<Connection>();
    connection->Open(ConnectionString(file));
    return connection;
}

}  // namespace ado::test
