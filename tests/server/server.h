// A throwaway PostgreSQL server for the tests: a cluster in a temporary folder, reached only
// through a unix socket there (no TCP port), run as "nobody" when the tests run as root (the
// server refuses root), and stopped by its own pid when the tests end.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace servertest {

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// The running server's socket folder; empty until it started.
const std::string& SocketFolder();
// The URI of the test database as its owner (no superuser rights), or as the superuser.
std::string OwnerUri();
std::string SuperuserUri();
// A connection of its own (fails the test when none can be made).
Conn Connect(const std::string& uri);
// Runs `sql`; fails the test (and returns false) when the server refuses it.
bool Exec(PGconn* conn, const std::string& sql);

}  // namespace servertest
