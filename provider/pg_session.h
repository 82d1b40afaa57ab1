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

// Whether libpq can read `server` as a connection string. (What libpq says of one it cannot read
// quotes the string, password and all: it is never shown.)
bool ServerCanBeRead(const std::string& server);

// `message`, a text of libpq's about a connection to `server`, with every password text that
// `server` holds replaced by "***"; for a `server` that cannot be read, our own words alone.
std::string WithoutPassword(const std::string& server, std::string message);

// The schema a Data Source stands for: its last path part without a final ".mdb".
std::string SchemaOfDataSource(const std::string& dataSource);

}  // namespace provider
