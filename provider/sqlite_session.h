// Internal to the provider: the session on a SQLite file, behind provider::Session.
#pragma once

#include <memory>
#include <string>

#include "provider/provider.h"

namespace provider {

// The real factory behind OpenSession (see provider.h for the contract).
std::unique_ptr<Session> OpenSqliteSession(const std::string& connectionString);

}  // namespace provider
