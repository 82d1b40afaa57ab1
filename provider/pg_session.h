// Internal to the provider: the session on a schema of a PostgreSQL server, behind
// provider::Session, chosen when DBSUITE_SERVER is set (see session_factory.cpp).
#pragma once

#include <memory>
#include <string>

#include "provider/provider.h"

namespace provider {

// The hidden column that the loader gives each table: the rows' identity and the order in which
// they were added. Results never show it.
inline constexpr const char* kServerRowIdColumn = "_row_id";

// Opens the schema that the connection string's Data Source names ("STUDENTS1.mdb": the schema
// "STUDENTS1") on the server that `server` names (a libpq connection URI, a "key=value"
// connection string, or a service name). Throws base::EProviderError as OpenSession does.
std::unique_ptr<Session> OpenServerSession(const std::string& server,
                                           const std::string& connectionString);

// `server` as libpq takes it: a bare service name becomes "service=NAME".
std::string ServerConnInfo(const std::string& server);

// `server` as it may be shown: every setting but the password.
std::string ServerDisplayName(const std::string& server);

// The schema a Data Source stands for: its last path part without a final ".mdb".
std::string SchemaOfDataSource(const std::string& dataSource);

}  // namespace provider
