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
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace servertest {

namespace {

namespace fs = std::filesystem;

std::string& Folder() {
    static std::string folder;
    return folder;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char name[] = "/tmp/dbsuite-server-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr) << "cannot make a temporary folder";
        root_ = name;
        data_ = root_ + "/data";
        log_ = root_ + "/server.log";
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr) << "the user nobody is needed to run the server as root";
            ASSERT_EQ(chown(root_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            asUser_ = {"runuser", "-u", "nobody", "--"};
        }
        ASSERT_TRUE(Run({std::string(DBSUITE_PG_BIN) + "/initdb", "-D", data_, "-U", "postgres",
                         "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"}))
            << "initdb failed:\n"
            << Logs();
        {
            std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
            conf << "listen_addresses = ''\nunix_socket_directories = '" << root_
                 << "'\nfsync = off\nmax_connections = 40\n";
        }
        ASSERT_TRUE(Run({std::string(DBSUITE_PG_BIN) + "/pg_ctl", "-D", data_, "-l", log_, "-w",
                         "-t", "120", "start"}))
            << "the server did not start:\n"
            << Logs();
        ASSERT_TRUE(Ready()) << "the server does not answer:\n" << Logs();
        std::istringstream pidFile(ReadText(data_ + "/postmaster.pid"));
        pidFile >> pid_;
        ASSERT_GT(pid_, 0) << "no server pid:\n" << Logs();
        StartWatchdog();
        Folder() = root_;

        Conn super = Connect(SuperuserUri());
        ASSERT_TRUE(super) << Logs();
        ASSERT_TRUE(Exec(super.get(), "CREATE ROLE owner LOGIN NOSUPERUSER NOCREATEDB"));
        ASSERT_TRUE(Exec(super.get(), "CREATE DATABASE test OWNER owner"));
        super.reset();
        // The five samples, through the loader that makes the files, as the database's owner.
        ASSERT_TRUE(Run({DBSUITE_MAKEDB, "--server", OwnerUri(), DBSUITE_SAMPLE_SQL}, false))
            << "makedb --server failed:\n"
            << Logs();
    }

    void TearDown() override {
        if (watchdog_ > 0) {
            kill(watchdog_, SIGKILL);
            waitpid(watchdog_, nullptr, 0);
        }
        if (pid_ > 0) {
            // A fast shutdown: the server rolls back what is open and ends.
            kill(pid_, SIGINT);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (kill(pid_, 0) == 0) {
                kill(pid_, SIGQUIT);
                ADD_FAILURE() << "the server did not stop within a minute:\n" << Logs();
            }
        }
        if (!root_.empty()) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }

private:
    // Should the test program die before its tear-down (a crash, a timeout's kill), a child of
    // its own stops the server and removes the folder, so that no server outlives the tests.
    // The tear-down ends the watchdog first, so it never signals a pid the server gave up.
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

    std::string root_;
    std::string data_;
    std::string log_;
    std::vector<std::string> asUser_;
    pid_t pid_ = 0;
    pid_t watchdog_ = 0;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

const std::string& SocketFolder() {
    return Folder();
}

std::string OwnerUri() {
    return "postgresql:///test?host=" + Folder() + "&user=owner";
}

std::string SuperuserUri() {
    return "postgresql:///postgres?host=" + Folder() + "&user=postgres";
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

}  // namespace servertest
