// ado::Connection: one open provider session, shared by every recordset and data set that uses it.
#pragma once

#include <memory>
#include <string>

#include "provider/provider.h"

namespace ado {

class Connection {
public:
    // Opens the database that the connection string names. Throws base::EProviderError (the
    // provider's text) and stays closed on failure. Opening an open connection closes it first.
    void Open(const std::string& connectionString);
    void Close();
    bool Connected() const { return session_ != nullptr; }
    const std::string& ConnectionString() const { return connectionString_; }
    // Sets the string that a later Open without one uses. Throws base::EOleError when connected.
    void SetConnectionString(std::string connectionString);
    // The open session. Throws base::EOleError "The connection is closed" when not connected.
    provider::Session& Session() const;

private:
    std::string connectionString_;
    std::unique_ptr<provider::Session> session_;
};

}  // namespace ado
