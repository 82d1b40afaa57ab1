// The throwaway server (see server.h), started once for the whole test program.
#include "tests/server/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/testcore/folder.h"

namespace servertest {

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        root_ = folder_->Path().string();
        data_ = root_ + "/data";
        log_ = root_ + "/server.log";
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) {
                return "the user nobody is needed to run the server as root";
            }
            if (chown(root_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                return "cannot give " + root_ + " to nobody";
            }
            asUser_ = {"runuser", "-u", "nobody", "--"};
        }
        if (!Run({std::string(DBSUITE_PG_BIN) + "/initdb", "-D", data_, "-U", "postgres", "-A",
                  "trust", "-E", "UTF8", "--locale=C", "--no-sync"})) {
            return "initdb failed:\n" + Logs();
        }
        {
            std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
            conf << "listen_addresses = ''\nunix_socket_directories = '" << root_
                 << "'\nfsync = off\nmax_connections = 40\n";
        }
        if (!Run({std::string(DBSUITE_PG_BIN) + "/pg_ctl", "-D", data_, "-l", log_, "-w", "-t",
                  "120", "start"})) {
            return "the server did not start:\n" + Logs();
        }
        std::istringstream pidFile(ReadText(data_ + "/postmaster.pid"));
        pidFile >> pid_;
        if (pid_ <= 0) {
            return "no server pid:\n" + Logs();
        }
        StartWatchdog();
        if (!Ready()) {
            return "the server does not answer:\n" + Logs();
        }
        socket_ = root_;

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
        if (!Run({DBSUITE_MAKEDB, "--server", "postgresql:///test?host=" + root_ + "&user=owner",
                  DBSUITE_SAMPLE_SQL},
                 false)) {
            return "makedb --server failed:\n" + Logs();
        }
        return {};
    }

    // A fast shutdown by the server's pid: it rolls back what is open and ends; then its folder
    // is removed.
    void Stop() {
        EndWatchdog();
        if (pid_ > 0) {
            kill(pid_, SIGINT);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (kill(pid_, 0) == 0) {
                kill(pid_, SIGQUIT);
                ADD_FAILURE() << "the server did not stop within a minute:\n" << Logs();
            }
            pid_ = 0;
        }
        socket_.clear();
        folder_.reset();
    }

    const std::string& Socket() const { return socket_; }

    // Stops the server at once, as a power cut would: no shutdown checkpoint, every connection
    // cut; its data stays in the folder. Returns what failed, empty when it stopped.
    std::string StopNow() {
        EndWatchdog();
        if (!Run({std::string(DBSUITE_PG_BIN) + "/pg_ctl", "-D", data_, "-m", "immediate", "-w",
                  "-t", "120", "stop"})) {
            return "the server did not stop:\n" + Logs();
        }
        pid_ = 0;
        return {};
    }

    // Starts the stopped server again on its folder (it recovers what was committed). Returns
    // what failed, empty when it runs.
    std::string StartAgain() {
        if (!Run({std::string(DBSUITE_PG_BIN) + "/pg_ctl", "-D", data_, "-l", log_, "-w", "-t",
                  "120", "start"})) {
            return "the server did not start again:\n" + Logs();
        }
        std::istringstream pidFile(ReadText(data_ + "/postmaster.pid"));
        pidFile >> pid_;
        if (pid_ <= 0) {
            return "no server pid:\n" + Logs();
        }
        StartWatchdog();
        return Ready() ? std::string() : "the server does not answer:\n" + Logs();
    }

private:
    void EndWatchdog() {
        if (watchdog_ > 0) {
            kill(watchdog_, SIGKILL);
            waitpid(watchdog_, nullptr, 0);
            watchdog_ = 0;
        }
    }

    // Should the test program die before its tear-down (a crash, a timeout's kill), a child of
    // its own stops the server and removes the folder, so that no server outlives the tests.
    // Stop ends the watchdog first, so it never signals a pid the server gave up.
    void StartWatchdog() {
        const pid_t parent = getpid();
        watchdog_ = fork();
        if (watchdog_ == 0) {
            while (getppid() == parent) {
                sleep(1);
            }
            kill(pid_, SIGINT);
            for (int i = 0; i < 600 && kill(pid_, 0) == 0; ++i) {
                usleep(100000);
            }
            std::error_code ec;
            fs::remove_all(root_, ec);
            _exit(0);
        }
    }

    // Runs a command (as nobody when root), its output kept for the failure message.
    bool Run(const std::vector<std::string>& command, bool asServerUser = true) {
        std::vector<std::string> args = asServerUser ? asUser_ : std::vector<std::string>{};
        args.insert(args.end(), command.begin(), command.end());
        const std::string out = root_ + "/commands.log";
        pid_t child = fork();
        if (child == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            int none = open("/dev/null", O_RDONLY);
            if (none >= 0) {
                dup2(none, 0);
            }
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    bool Ready() {
        for (int i = 0; i < 120; ++i) {
            if (Run({std::string(DBSUITE_PG_BIN) + "/pg_isready", "-q", "-h", root_, "-U",
                     "postgres", "-t", "5"})) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }

    std::string Logs() const {
        return "--- commands ---\n" + ReadText(root_ + "/commands.log") + "--- server log ---\n" +
               ReadText(log_);
    }

    std::optional<testcore::TempFolder> folder_;
    std::string root_;
    std::string data_;
    std::string log_;
    std::string socket_;
    std::vector<std::string> asUser_;
    pid_t pid_ = 0;
    pid_t watchdog_ = 0;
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
