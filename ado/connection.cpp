// ado::Connection: the session's owner. The design of the layer is in ado/recordset.h.
#include "ado/connection.h"

#include <utility>

#include "ado/errors.h"
#include "base/exceptions.h"

namespace ado {

void Connection::Open(const std::string& connectionString) {
    Close();
    // Kept even when opening fails, so that the caller can read back what it tried.
    connectionString_ = connectionString;
    session_ = provider::OpenSession(connectionString);
}

void Connection::Close() {
    session_.reset();
}

void Connection::SetConnectionString(std::string connectionString) {
    if (Connected()) {
        throw base::EOleError(msg::kConnectionOpen);
    }
    connectionString_ = std::move(connectionString);
}

provider::Session& Connection::Session() const {
    if (!session_) {
        throw base::EOleError(msg::kConnectionClosed);
    }
    return *session_;
}

}  // namespace ado
