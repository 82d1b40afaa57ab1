// A program's start to its first painted window, beside a bare Qt window program built with it:
//   start/static/sample         static (its start as main.cpp makes it) on the sample STUDENTS1.mdb
//   start/static/1000000        the same on a STUDENTS1.mdb whose 成绩单 holds a million records
//   start/bare_window/sample    the reference: a bare Qt window of the same size and title
//   start/bare_table/sample     for comparison: the same window with a Qt table of the sample's
//                               records, made directly with Qt
// Each step starts the program as a process in a folder holding its database, on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise, and times it from the start to the line its
// first-paint probe writes (start_probe.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_data.h"

namespace {

// A folder holding STUDENTS1.mdb copied from `database`.
std::string FolderWith(const std::string& name, const std::string& database) {
    const std::filesystem::path folder = bench::Folder() / ("start-" + name);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(database, folder / "STUDENTS1.mdb",
                               std::filesystem::copy_options::overwrite_existing);
    return folder.string();
}

// Starts `program` in `folder` and returns the seconds to its "painted" line, or a negative
// number when it ended without one.
double SecondsToFirstPaint(const std::string& program, const std::string& folder) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            std::_Exit(126);
        }
        dup2(out[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[64];
    ssize_t n;
    while (text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    const auto painted = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (text != "painted\n") {
        return -1;
    }
    return std::chrono::duration<double>(painted - start).count();
}

void BM_Start(benchmark::State& state, const std::string& program, const std::string& folder) {
    for (auto _ : state) {
        const double seconds = SecondsToFirstPaint(program, folder);
        if (seconds < 0) {
            state.SkipWithError(("no painted window from " + program).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string sample =
        FolderWith("sample", std::string(DBSUITE_SAMPLE_DIR) + "/STUDENTS1.mdb");
    const std::string million = FolderWith("1000000", bench::ScoresFile(1000000));
    const std::string program = DBSUITE_STATIC_START;
    const std::string bare = DBSUITE_BARE_WINDOW;
    const std::string bareTable = DBSUITE_BARE_TABLE_WINDOW;
    benchmark::RegisterBenchmark("start/static/sample", BM_Start, program, sample)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("start/static/1000000", BM_Start, program, million)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("start/bare_window/sample", BM_Start, bare, sample)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("start/bare_table/sample", BM_Start, bareTable, sample)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
