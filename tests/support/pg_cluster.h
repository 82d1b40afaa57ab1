// A throwaway PostgreSQL cluster's mechanics, shared by the tests' server (tests/server/server.cpp)
// and the benchmarks' (bench/server_bench.cpp); the shell tests start theirs with
// tests/server/cluster.sh, the same steps in shell. Header only, over POSIX and the standard
// library: a benchmark built as a project of its own includes it without any of the tests' build.
//
// The cluster lives in a folder its owner makes and removes: initdb into ROOT/data, reached only
// through a unix socket in ROOT (no TCP port), run as "nobody" when this program runs as root (the
// server refuses root). The commands' output goes to ROOT/commands.log, the server's to
// ROOT/server.log. Once the server runs, a child of this program (its watchdog) stops it and
// removes the folder should the program end first, so that no server outlives it.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pgcluster {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Cluster {
public:
    // Takes the empty folder `root` for a cluster of the server programs in `pgBin`; when this
    // program runs as root, gives the folder to nobody. Returns what failed, empty when done.
    std::string Prepare(std::string pgBin, std::string root) {
        pgBin_ = std::move(pgBin);
        root_ = std::move(root);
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
        return {};
    }

    // initdb: the superuser "postgres", trusted on the socket, UTF-8, the C locale; then the
    // socket's settings and `settings` (more lines of postgresql.conf) appended to the config.
    bool InitDb(const std::string& settings) {
        if (!Run({Program("initdb"), "-D", data_, "-U", "postgres", "-A", "trust", "-E", "UTF8",
                  "--locale=C", "--no-sync"})) {
            return false;
        }
        std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
        conf << "listen_addresses = ''\nunix_socket_directories = '" << root_ << "'\n" << settings;
        return true;
    }

    // pg_ctl start on the folder's data, waiting up to two minutes for the server.
    bool PgCtlStart() {
        return Run({Program("pg_ctl"), "-D", data_, "-l", log_, "-w", "-t", "120", "start"});
    }
    // pg_ctl stop -m immediate: every connection cut, no shutdown checkpoint.
    bool PgCtlStopNow() {
        return Run({Program("pg_ctl"), "-D", data_, "-m", "immediate", "-w", "-t", "120", "stop"});
    }
    // The running server's pid, from its postmaster.pid; false when there is none.
    bool ReadPid() {
        std::istringstream pidFile(ReadText(data_ + "/postmaster.pid"));
        pidFile >> pid_;
        return pid_ > 0;
    }
    // True once the server answers on its socket (pg_isready, for up to a minute).
    bool Ready() {
        for (int i = 0; i < 120; ++i) {
            if (Run({Program("pg_isready"), "-q", "-h", root_, "-U", "postgres", "-t", "5"})) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }

    // Should this program end before it stops the server, a child of its own stops the server
    // (by its pid, ReadPid's) and removes the folder. EndWatchdog ends it first, so that it never
    // signals a pid the server gave up.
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
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
            _exit(0);
        }
    }
    void EndWatchdog() {
        if (watchdog_ > 0) {
            kill(watchdog_, SIGKILL);
            waitpid(watchdog_, nullptr, 0);
            watchdog_ = 0;
        }
    }

    // A fast shutdown by the server's pid (it rolls back what is open and ends), waiting up to
    // `limit` for it to end; false when it still runs then (its pid is kept). The watchdog ends
    // first.
    bool StopFast(std::chrono::seconds limit) {
        EndWatchdog();
        if (pid_ <= 0) {
            return true;
        }
        kill(pid_, SIGINT);
        const auto until = std::chrono::steady_clock::now() + limit;
        while (kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (kill(pid_, 0) == 0) {
            return false;
        }
        pid_ = 0;
        return true;
    }

    // Runs a command, as nobody when this program runs as root and `asServerUser`, its input
    // empty and its output appended to commands.log; true when it ran and exited with 0.
    bool Run(const std::vector<std::string>& command, bool asServerUser = true) const {
        std::vector<std::string> args = asServerUser ? asUser_ : std::vector<std::string>{};
        args.insert(args.end(), command.begin(), command.end());
        const std::string out = CommandsLog();
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            const int none = open("/dev/null", O_RDONLY);
            if (none >= 0) {
                dup2(none, 0);
            }
            std::vector<char*> argv;
            for (std::string& a : args) {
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

    const std::string& Root() const { return root_; }
    pid_t Pid() const { return pid_; }
    // Forgets the server's pid (once it is known to have ended).
    void ForgetPid() { pid_ = 0; }
    std::string CommandsLog() const { return root_ + "/commands.log"; }
    const std::string& ServerLog() const { return log_; }

private:
    std::string Program(const char* name) const { return pgBin_ + "/" + name; }

    std::string pgBin_;
    std::string root_;
    std::string data_;
    std::string log_;
    std::vector<std::string> asUser_;
    pid_t pid_ = 0;
    pid_t watchdog_ = 0;
};

}  // namespace pgcluster
