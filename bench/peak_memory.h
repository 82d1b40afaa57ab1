// Peak memory of a piece of work, measured in a fresh process: the benchmark program starts
// itself again with --peak=NAME ARG, runs only that piece of work, and reports how far its
// resident set rose above what it held just before. A fresh process shares no heap with the
// scenarios that ran before it, whose freed memory would otherwise hide part of the peak.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace bench {

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes.
inline double StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr) * 1024.0;
        }
    }
    return 0;
}

using PeakWork = std::function<void(const std::string& arg)>;

// The pieces of work a program can measure, by name.
inline std::map<std::string, PeakWork>& PeakWorks() {
    static std::map<std::string, PeakWork> works;
    return works;
}

// In the started process: runs the work named by --peak=NAME ARG and prints the rise of its
// resident set in bytes, then ends. Returns false when the arguments ask for no such work.
inline bool RunPeakChild(int argc, char** argv) {
    if (argc != 3 || std::strncmp(argv[1], "--peak=", 7) != 0) {
        return false;
    }
    auto work = PeakWorks().find(argv[1] + 7);
    if (work == PeakWorks().end()) {
        std::fprintf(stderr, "no such work: %s\n", argv[1] + 7);
        std::exit(2);
    }
    // Makes the high-water mark start from here (where the kernel allows it).
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const double before = StatusBytes("VmRSS");
    work->second(argv[2]);
    const double peak = StatusBytes("VmHWM");
    std::printf("%.0f\n", peak - before);
    std::fflush(stdout);
    std::_Exit(0);
}

// In the benchmark: the peak of the work `name` on `arg` in a fresh process, in bytes.
inline double PeakRssBytes(const std::string& name, const std::string& arg) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string flag = "--peak=" + name;
        execl("/proc/self/exe", "peak", flag.c_str(), arg.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || text.empty()) {
        throw std::runtime_error("the measuring process for " + name + " failed");
    }
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace bench
