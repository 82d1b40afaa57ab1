/*
 * Opens a connection to a named data source through the Jet provider's connection string.
 */
#include "ado_fixture.h"

namespace ado::test {

std::shared_ptr<Connection> AdoOnBoth::Connect(const std::string& dataSource) {
    auto connection = std::make_shared<Connection>();
    connection->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dataSource);
    return connection;
}

}  // namespace ado::test
