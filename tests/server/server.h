// A throwaway PostgreSQL server for the tests: a cluster in a temporary folder, reached only
// through a unix socket there (no TCP port), run as "nobody" when the tests run as root (the
// server refuses root). It starts when a test first asks for it, once for the whole test program,
// and is stopped by its own pid when the tests end (or, should the program die first, by a
// watchdog process of its own); its folder goes with it.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace servertest {

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// The running server's socket folder, the server started first when it is not yet; empty, with
// the test failed, when it cannot start.
const std::string& SocketFolder();
// The URI of the database `database` as its owner, the role "owner" without superuser rights;
// by default the database "test", which holds the five samples as makedb --server loads them.
std::string OwnerUri(const std::string& database = "test");
// The URI of the server's own database as the superuser.
std::string SuperuserUri();
// A connection of its own (fails the test when none can be made).
Conn Connect(const std::string& uri);
// Runs `sql`; fails the test (and returns false) when the server refuses it.
bool Exec(PGconn* conn, const std::string& sql);

// Stops the server now (a program without the tests' own end: server_run.cpp).
void StopServer();
// Stops the running server at once (pg_ctl stop -m immediate: connections cut, no shutdown
// checkpoint), and starts it again on the same data; each fails the test (and returns false)
// when it cannot.
bool StopServerNow();
bool StartServerAgain();

// A fresh database owned by "owner", for one test (its schemas may take the samples' names);
// throws std::runtime_error when the server cannot make it. DropDatabase removes it, ending the
// connections still open on it.
std::string CreateDatabase();
void DropDatabase(const std::string& database);

}  // namespace servertest
