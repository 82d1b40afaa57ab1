// Another process for a test: the editor (editor.h) started with a command line, spoken to by
// lines on its standard input and output, and ended by its process id alone.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// How the child is started.
struct ChildOptions {
    // Runs as the user "nobody", so that a file only root may write is really read-only to it.
    bool asOrdinaryUser = false;
    // The largest file it may write (RLIMIT_FSIZE), SIGXFSZ ignored: a write beyond it fails with
    // EFBIG, as on a disk that is full.
    std::optional<rlim_t> fileSizeLimit;
};

// One reply of the editor: "ok" or "error", then what follows the first tab.
struct Reply {
    bool ok = false;
    std::string text;
};

class ChildProcess {
public:
    // Starts `arguments[0]` with the other arguments, in the current folder. Fails the test when
    // it cannot.
    explicit ChildProcess(const std::vector<std::string>& arguments, ChildOptions options = {});
    // Closes its input; a child still running a second later is killed by its id; then reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    void Send(const std::string& line);
    // The next line it writes (without its line break), or nullopt when it has ended or wrote
    // none within `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Sends one command and reads its reply; a missing or malformed reply fails the test and
    // reads as an error.
    Reply Ask(const std::string& command,
              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Closes its input, so that a child reading commands ends.
    void CloseInput();

    // Sends `signal` to the child's id.
    void Signal(int signal);
    // Waits at most `timeout` for it to end; its wait status, or nullopt while it still runs.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int input_ = -1;       // the child's standard input
    int output_ = -1;      // the child's standard output
    std::string pending_;  // read, not yet returned
    std::optional<int> status_;
};

// The editor's command line for `mode` and its arguments.
std::vector<std::string> EditorCommand(const std::string& mode,
                                       const std::vector<std::string>& arguments);

}  // namespace reliability
