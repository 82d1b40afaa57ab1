// Another process for a test (see child_process.h).
#include "tests/reliability/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace reliability {

namespace {

// Runs a program with pipes on its standard input and output and exchanges lines with it. The
// constructor prepares the arguments and limits before the fork, and BecomeChild only applies them
// and executes the program. Send and ReadLine carry single lines, and Ask joins them into a
// command and its reply. Wait stores the exit status once it has reaped the child, and Signal and
// later waits depend on that stored status.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Between fork and exec only calls that are safe there: no allocation, no locks.
[[noreturn]] void BecomeChild(int inputRead, int outputWrite, char* const* argv,
                              const ChildOptions& options, bool limitFiles, rlimit limit) {
    // The duplicates do not inherit O_CLOEXEC, so these two stay open across exec while the
    // original pipe ends close.
    dup2(inputRead, STDIN_FILENO);
    dup2(outputWrite, STDOUT_FILENO);
    close(inputRead);
    close(outputWrite);
    if (limitFiles) {
        // An ignored signal stays ignored across exec.
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (options.asOrdinaryUser && (setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) {
        _exit(126);
    }
    execv(argv[0], argv);
    // Reached only if execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, ChildOptions options) {
    // execv wants writable strings; argv points into this copy, which must stay unchanged until
    // the fork.
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    rlimit limit{};
    const bool limitFiles = options.fileSizeLimit.has_value();
    if (limitFiles) {
        limit.rlim_cur = *options.fileSizeLimit;
        limit.rlim_max = RLIM_INFINITY;
    }

    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps these ends out of other children. An inherited copy of the input's write end
    // would stop this child from seeing its input end.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        BecomeChild(toChild[0], fromChild[1], argv.data(), options, limitFiles, limit);
    }
    // While the test held the output's write end, reading would never reach end of file.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid_ < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        ADD_FAILURE() << "cannot start " << arguments[0];
        return;
    }
    input_ = toChild[1];
    output_ = fromChild[0];
    // A child that ended early must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (pid_ > 0 && !Wait(std::chrono::seconds(1))) {
        Signal(SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    if (output_ >= 0) {
        close(output_);
    }
}

void ChildProcess::Send(const std::string& line) {
    if (input_ < 0) {
        ADD_FAILURE() << "the child's input is closed";
        return;
    }
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop continues from what was written.
        ssize_t n = write(input_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ADD_FAILURE() << "the child took no command: " << line;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    // One deadline covers the whole call, so output arriving in pieces does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Searched before reading, since one read can bring several lines: "a\nb\n" returns "a"
        // and keeps "b\n" for the next call.
        auto end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (output_ < 0) {
            return std::nullopt;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd p{output_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        ssize_t n = read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file or an error closes the output. Complete lines still pending are returned
        // first; an unfinished last line is not.
        if (n <= 0) {
            close(output_);
            output_ = -1;
            continue;
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

Reply ChildProcess::Ask(const std::string& command, std::chrono::milliseconds timeout) {
    Send(command);
    std::optional<std::string> line = ReadLine(timeout);
    if (!line) {
        ADD_FAILURE() << "no reply to: " << command;
        return {};
    }
    Reply reply;
    auto tab = line->find('\t');
    // "ok\t70" gives the word "ok" and the text "70"; without a tab the whole line is the word.
    std::string word = line->substr(0, tab);
    reply.text = tab == std::string::npos ? std::string() : line->substr(tab + 1);
    if (word == "ok") {
        reply.ok = true;
    } else if (word != "error") {
        ADD_FAILURE() << "a reply that is no reply to " << command << ": " << *line;
    }
    return reply;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void ChildProcess::Signal(int signal) {
    // After reaping, the system may give the id to another process.
    if (pid_ > 0 && !status_) {
        kill(pid_, signal);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    // A reaped child cannot be waited for again, so the stored status answers.
    if (status_ || pid_ <= 0) {
        return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        // Does not block, and runs before the deadline check, so a zero timeout still looks once.
        pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            status_ = status;
            return status_;
        }
        if (got < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::string> EditorCommand(const std::string& mode,
                                       const std::vector<std::string>& arguments) {
    // execv does not search PATH, so this first word must be a usable path.
    std::vector<std::string> command{RELIABILITY_EDITOR, mode};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace reliability
