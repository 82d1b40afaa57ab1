// The throwaway server (see server.h), started once for the whole test program.
#include "tests/server/server.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/pg_cluster.h"
#include "tests/testcore/folder.h"

namespace servertest {

namespace {

namespace fs = std::filesystem;

using pgcluster::ReadText;

class Server {
public:
    // Starts the server; returns what failed, empty when it runs.
    std::string Start() {
        try {
            // Not entered: the tests' own folders come and go while the server runs.
            folder_.emplace(fs::path(), std::vector<std::string>{}, false);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (std::string failure = cluster_.Prepare(DBSUITE_PG_BIN, folder_->Path().string());
            !failure.empty()) {
            return failure;
        }
        const std::string& root = cluster_.Root();
        if (!cluster_.InitDb("fsync = off\nmax_connections = 40\n")) {
            return "initdb failed:\n" + Logs();
        }
        if (!cluster_.PgCtlStart()) {
            return "the server did not start:\n" + Logs();
        }
        if (!cluster_.ReadPid()) {
            return "no server pid:\n" + Logs();
        }
        cluster_.StartWatchdog();
        if (!cluster_.Ready()) {
            return "the server does not answer:\n" + Logs();
        }
        socket_ = root;

        Conn super(PQconnectdb(SuperuserUri().c_str()));
        if (!super || PQstatus(super.get()) != CONNECTION_OK) {
            return "cannot connect as the superuser:\n" + Logs();
        }
        for (const char* sql : {"CREATE ROLE owner LOGIN NOSUPERUSER NOCREATEDB",
                                "CREATE DATABASE test OWNER owner"}) {
            PGresult* r = PQexec(super.get(), sql);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            if (!ok) {
                return std::string(sql) + ": " + message;
            }
        }
        super.reset();
        // The five samples, through the loader that makes the files, as the database's owner.
        if (!cluster_.Run({DBSUITE_MAKEDB, "--server",
                           "postgresql:///test?host=" + root + "&user=owner", DBSUITE_SAMPLE_SQL},
                          false)) {
            return "makedb --server failed:\n" + Logs();
        }
        return {};
    }

    // A fast shutdown by the server's pid: it rolls back what is open and ends; then its folder
    // is removed.
    void Stop() {
        if (!cluster_.StopFast(std::chrono::seconds(60))) {
            kill(cluster_.Pid(), SIGQUIT);
            ADD_FAILURE() << "the server did not stop within a minute:\n" << Logs();
        }
        cluster_.ForgetPid();
        socket_.clear();
        folder_.reset();
    }

    const std::string& Socket() const { return socket_; }

    // Stops the server at once, as a power cut would: no shutdown checkpoint, every connection
    // cut; its data stays in the folder. Returns what failed, empty when it stopped.
    std::string StopNow() {
        cluster_.EndWatchdog();
        if (!cluster_.PgCtlStopNow()) {
            return "the server did not stop:\n" + Logs();
        }
        cluster_.ForgetPid();
        return {};
    }

    // Starts the stopped server again on its folder (it recovers what was committed). Returns
    // what failed, empty when it runs.
    std::string StartAgain() {
        if (!cluster_.PgCtlStart()) {
            return "the server did not start again:\n" + Logs();
        }
        if (!cluster_.ReadPid()) {
            return "no server pid:\n" + Logs();
        }
        cluster_.StartWatchdog();
        return cluster_.Ready() ? std::string() : "the server does not answer:\n" + Logs();
    }

private:
    std::string Logs() const {
        return "--- commands ---\n" + ReadText(cluster_.CommandsLog()) + "--- server log ---\n" +
               ReadText(cluster_.ServerLog());
    }

    std::optional<testcore::TempFolder> folder_;
    pgcluster::Cluster cluster_;
    std::string socket_;
};

Server& TheServer() {
    static Server server;
    return server;
}

// Started by the first test that needs it; its failure is kept, so that the tests after it fail
// at once with the same message rather than try again.
const std::string& StartOnce() {
    static const std::string failure = TheServer().Start();
    return failure;
}

// Stops the server after the last test, when one started it.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TheServer().Stop(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

const std::string& SocketFolder() {
    const std::string& failure = StartOnce();
    if (!failure.empty()) {
        ADD_FAILURE() << failure;
    }
    return TheServer().Socket();
}

void StopServer() {
    TheServer().Stop();
}

bool StopServerNow() {
    const std::string failure = TheServer().StopNow();
    if (!failure.empty()) {
        ADD_FAILURE() << failure;
    }
    return failure.empty();
}

bool StartServerAgain() {
    const std::string failure = TheServer().StartAgain();
    if (!failure.empty()) {
        ADD_FAILURE() << failure;
    }
    return failure.empty();
}

std::string OwnerUri(const std::string& database) {
    return "postgresql:///" + database + "?host=" + SocketFolder() + "&user=owner";
}

std::string SuperuserUri() {
    return "postgresql:///postgres?host=" + TheServer().Socket() + "&user=postgres";
}

Conn Connect(const std::string& uri) {
    Conn conn(PQconnectdb(uri.c_str()));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot connect: " << (conn ? PQerrorMessage(conn.get()) : "");
        return nullptr;
    }
    return conn;
}

bool Exec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) {
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    }
    PQclear(r);
    return ok;
}

namespace {

void ExecOrThrow(const std::string& sql) {
    Conn super(PQconnectdb(SuperuserUri().c_str()));
    if (!super || PQstatus(super.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot reach the test server: " +
                                 std::string(super ? PQerrorMessage(super.get()) : ""));
    }
    PGresult* r = PQexec(super.get(), sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) {
        throw std::runtime_error(sql + ": " + message);
    }
}

}  // namespace

std::string CreateDatabase() {
    if (!StartOnce().empty()) {
        throw std::runtime_error(StartOnce());
    }
    static int made = 0;
    const std::string name = "test_" + std::to_string(++made);
    ExecOrThrow("CREATE DATABASE " + name + " OWNER owner");
    return name;
}

void DropDatabase(const std::string& database) {
    ExecOrThrow("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}

}  // namespace servertest
