// The programs as the user feels them: each program started as a process on a real X display
// (Xvfb, with openbox as its window manager) in a folder holding its databases, once with the
// samples and once with a million records in the big table, timed from the start to its first
// painted window and from a real key press or mouse click to the window showing the result; each
// beside its reference in the same run (the same program on the samples, a bare SQLite loop
// running the same statement, or the same key once every row is read), the repetitions
// interleaved at random.
//
//   desktop_bench OUT.json [--filter=REGEX] [--repetitions=N]
//
// What a program does is seen through window_probe (preloaded): its paints, its window's place,
// and how long its event loop was kept from taking an event. A result is shown when the program
// has gone quiet (its main thread has used under 3% of a CPU and painted nothing for 100 ms): the
// time is that of the last paint before. The keys and clicks are X events made with XTest, so they
// reach the program through the X server, its window manager's focus and Qt's xcb platform as a
// user's do. Writes every sample to OUT.json; report.py makes the table.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/desktop_data.h"

namespace {

namespace fs = std::filesystem;

std::int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---------------------------------------------------------------- processes started here

// Every process started here is in one process group of its own (led by a guard), so that
// what they start in turn (the accessibility bus's dbus-daemon, at-spi2-registryd) is ended with
// them; this process is their subreaper, so whatever of theirs is orphaned is its child, ended and
// reaped by pid at the end. Each is also killed should this process die without ending them.
std::vector<pid_t> started;
volatile pid_t group = 0;

pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder,
            const std::vector<std::string>& env, int keepFd = -1, int stdoutFd = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (setpgid(0, group) != 0) {
            setpgid(0, 0);
        }
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            std::_Exit(126);
        }
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(stdoutFd >= 0 ? stdoutFd : quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd) {
                close(fd);
            }
        }
        for (const std::string& e : env) {
            putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::_Exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    // Set here too, so that the group is there before the next Spawn whichever runs first.
    if (group == 0 || setpgid(pid, group) != 0) {
        setpgid(pid, pid);
    }
    if (group == 0) {
        group = pid;
    }
    started.push_back(pid);
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    started.erase(std::remove(started.begin(), started.end(), pid), started.end());
}

void Wait(pid_t pid) {
    waitpid(pid, nullptr, 0);
    started.erase(std::remove(started.begin(), started.end(), pid), started.end());
}

// The group's leader: a guard that waits for this process to close its pipe, which it does only by
// dying, and then ends the whole group. So even a process killed outright (SIGKILL) leaves none of
// them behind. Ended last, by EndAll.
void StartGuard() {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
        }
        kill(0, SIGKILL);
        _exit(0);
    }
    close(fds[0]);
    if (pid < 0) {
        throw std::runtime_error("cannot start the guard");
    }
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    setpgid(pid, pid);
    group = pid;
    started.insert(started.begin(), pid);
}

// The children of this process that are not yet reaped (its own and the orphans it took on).
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (comm) state ppid ...: comm may hold spaces and parentheses.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == self) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

// Ends every process started here, then the rest of their group, then whatever of theirs was
// orphaned onto this process, each by its pid, and reaps them all.
void EndAll() {
    while (!started.empty()) {
        End(started.back());
    }
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    for (int round = 0; round < 50; ++round) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        const std::vector<pid_t> children = Children();
        if (children.empty()) {
            return;
        }
        for (pid_t pid : children) {
            kill(pid, SIGKILL);
        }
        SleepMs(20);
    }
}

// Interrupted (Ctrl+C, a terminal closed, kill): the group is ended at once; the processes started
// here die with this one.
void Interrupted(int sig) {
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    // Reaped here (for two seconds at most), rather than left to init as zombies.
    for (int i = 0; i < 200; ++i) {
        const pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid < 0) {
            break;
        }
        if (pid == 0) {
            const timespec pause{0, 10000000};
            nanosleep(&pause, nullptr);
        }
    }
    _exit(128 + sig);
}

// ---------------------------------------------------------------- the display

struct Display_ {
    Display* x = nullptr;
    int (*fakeKey)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeButton)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
    std::string name;
} display;

// Xvfb on a display of its choosing, and openbox on it.
void StartDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe");
    }
    Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
           "-nolisten", "tcp"},
          "", {}, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    display.name = ":" + number;
    setenv("DISPLAY", display.name.c_str(), 1);
    display.x = XOpenDisplay(display.name.c_str());
    if (display.x == nullptr) {
        throw std::runtime_error("cannot open the display " + display.name);
    }
    // XTest's library is there wherever xdotool is; its headers need not be.
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == nullptr) {
        throw std::runtime_error("libXtst.so.6 is missing (xdotool's package brings it)");
    }
    display.fakeKey = reinterpret_cast<decltype(display.fakeKey)>(dlsym(xtst, "XTestFakeKeyEvent"));
    display.fakeButton =
        reinterpret_cast<decltype(display.fakeButton)>(dlsym(xtst, "XTestFakeButtonEvent"));
    display.fakeMotion =
        reinterpret_cast<decltype(display.fakeMotion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    Spawn({"openbox", "--sm-disable"}, "", {});
    // The window manager is up once it names itself on the root window.
    const Atom check = XInternAtom(display.x, "_NET_SUPPORTING_WM_CHECK", False);
    for (int i = 0; i < 100; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display.x, DefaultRootWindow(display.x), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            items > 0) {
            XFree(data);
            return;
        }
        if (data) {
            XFree(data);
        }
        SleepMs(50);
    }
    throw std::runtime_error("openbox did not start");
}

void Flush() {
    XFlush(display.x);
}

unsigned Keycode(KeySym sym) {
    return XKeysymToKeycode(display.x, sym);
}

// Presses and releases `sym` with the modifiers held.
void Key(KeySym sym, std::vector<KeySym> modifiers = {}) {
    for (KeySym m : modifiers) {
        display.fakeKey(display.x, Keycode(m), True, 0);
    }
    display.fakeKey(display.x, Keycode(sym), True, 0);
    display.fakeKey(display.x, Keycode(sym), False, 0);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) {
        display.fakeKey(display.x, Keycode(*m), False, 0);
    }
    Flush();
}

// Types printable ASCII text, with Shift where the keyboard needs it.
void Type(const std::string& text) {
    for (char c : text) {
        const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
        const unsigned code = Keycode(sym);
        const bool shifted = XkbKeycodeToKeysym(display.x, static_cast<KeyCode>(code), 0, 0) != sym;
        Key(sym, shifted ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
    }
}

// Moves the pointer, lets the program take the motion (a press that comes with its motion in one
// batch can reach a widget before it knows the pointer is over it), then presses and releases
// the left button; returns the moment of the press.
std::int64_t Click(int x, int y) {
    display.fakeMotion(display.x, -1, x, y, 0);
    XSync(display.x, False);
    SleepMs(30);
    const std::int64_t pressed = Now();
    display.fakeButton(display.x, 1, True, 0);
    display.fakeButton(display.x, 1, False, 0);
    XSync(display.x, False);
    // The window manager holds the pointer on a press in a window (to focus it on a click) and
    // gives the press to the program a moment later, while keys pass at once: a key sent right
    // after would reach the program before the click, which no hand is fast enough to do.
    SleepMs(50);
    return pressed;
}

// ---------------------------------------------------------------- a program under the probe

std::string probeLibrary;

constexpr int kLongRuns = 1;

struct Program {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    std::vector<std::int64_t> paints;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocks;  // start, length
    int windowX = -1;
    int windowY = -1;
    bool ended = false;
};

void Read(Program& p, int timeoutMs) {
    pollfd pfd{p.fd, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) {
        return;
    }
    char buffer[4096];
    const ssize_t n = read(p.fd, buffer, sizeof buffer);
    if (n <= 0) {
        p.ended = true;
        return;
    }
    p.pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = p.pending.find('\n')) != std::string::npos) {
        std::istringstream line(p.pending.substr(0, end));
        p.pending.erase(0, end + 1);
        std::string what;
        line >> what;
        if (what == "paint") {
            std::int64_t t;
            line >> t;
            p.paints.push_back(t);
        } else if (what == "block") {
            std::int64_t t, d;
            line >> t >> d;
            p.blocks.emplace_back(t, d);
        } else if (what == "window") {
            line >> p.windowX >> p.windowY;
        }
    }
}

std::int64_t MainThreadCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                     "/schedstat");
    std::int64_t ns = 0;
    in >> ns;
    return ns;
}

double PeakResidentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) * 1024;
        }
    }
    return 0;
}

Program Start(const std::string& name, const std::string& folder,
              const std::vector<std::string>& extraEnv, std::int64_t& startedAt) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe");
    }
    std::vector<std::string> env = {"LD_PRELOAD=" + probeLibrary,
                                    "DBSUITE_PROBE_FD=" + std::to_string(fds[1]),
                                    "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.name};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Program p;
    startedAt = Now();
    p.pid = Spawn({name}, folder, env, fds[1]);
    close(fds[1]);
    p.fd = fds[0];
    return p;
}

void Stop(Program& p) {
    End(p.pid);
    if (p.fd >= 0) {
        close(p.fd);
    }
    p.fd = -1;
}

// Waits for the first paint; false if none came within `timeoutMs`.
bool WaitFirstPaint(Program& p, int timeoutMs) {
    const std::int64_t until = Now() + std::int64_t{timeoutMs} * 1000000;
    while (p.paints.empty() && !p.ended && Now() < until) {
        Read(p, 10);
    }
    return !p.paints.empty();
}

// Waits until the program has gone quiet: over the last 100 ms its main thread used under 3 ms
// of CPU and nothing was painted. Returns the moment it went quiet, or -1 after `timeoutMs`.
std::int64_t WaitQuiet(Program& p, int timeoutMs = 60000) {
    constexpr std::int64_t kWindow = 100000000;
    constexpr std::int64_t kBusy = 3000000;
    const std::int64_t begin = Now();
    std::vector<std::pair<std::int64_t, std::int64_t>> cpu;  // time, main thread's CPU
    while (Now() - begin < std::int64_t{timeoutMs} * 1000000) {
        Read(p, 5);
        if (p.ended) {
            return -1;
        }
        const std::int64_t now = Now();
        cpu.emplace_back(now, MainThreadCpu(p.pid));
        auto first = std::find_if(cpu.begin(), cpu.end(),
                                  [&](const auto& s) { return s.first >= now - kWindow; });
        if (first == cpu.begin() || now - begin < kWindow) {
            continue;
        }
        const auto& before = *(first - 1);
        const bool quietCpu = cpu.back().second - before.second < kBusy;
        const bool quietPaint = p.paints.empty() || p.paints.back() < now - kWindow;
        if (quietCpu && quietPaint) {
            return now - kWindow;
        }
    }
    return -1;
}

// The longest stretch between `from` and `to` in which the event loop took no event.
std::int64_t LongestBlock(const Program& p, std::int64_t from, std::int64_t to) {
    std::int64_t longest = 0;
    for (const auto& [start, length] : p.blocks) {
        const std::int64_t a = std::max(start, from);
        const std::int64_t b = std::min(start + length, to);
        longest = std::max(longest, b - a);
    }
    return longest;
}

// ---------------------------------------------------------------- scenarios

// The samples of one run: name -> values (seconds, or bytes for memory).
std::map<std::string, std::vector<double>> samples;
std::vector<std::string> failures;

void Record(const std::string& key, double value) {
    samples[key].push_back(value);
}

struct Setup {
    Program& program;
    std::int64_t t0 = 0;  // when the timed action began: a click's press, not its motion
    // A point of the window's client area, in the coordinates the window's definition uses.
    void ClickAt(int x, int y) { t0 = Click(program.windowX + x, program.windowY + y); }
};

struct Action {
    std::string name;
    std::function<void(Setup&)> prepare;  // untimed; the program goes quiet after it
    std::function<void(Setup&)> act;      // timed, to the result shown
    bool atShow = false;                  // right after the first paint, without waiting
};

struct Case {
    std::string program;
    std::vector<Action> actions;
    std::string variant;  // a second kind of run of the same program, which records no start
};

// A control's centre, from its bounds in the window's definition.
struct Box {
    int left, top, width, height;
    int X() const { return left + width / 2; }
    int Y() const { return top + height / 2; }
};

std::function<void(Setup&)> ClickBox(Box b) {
    return [b](Setup& s) { s.ClickAt(b.X(), b.Y()); };
}

std::function<void(Setup&)> Keys(KeySym sym, std::vector<KeySym> mods = {}) {
    return [sym, mods](Setup&) { Key(sym, mods); };
}

// The navigator's button `index` (First 0, Prior 1, Next 2, ... Post 7) in a bar at `bar`.
std::function<void(Setup&)> Navigator(Box bar, int index) {
    return [bar, index](Setup& s) {
        const int width = bar.width / 10;
        s.ClickAt(bar.left + index * width + width / 2, bar.Y());
    };
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Ctrl+End once every row is read, and at once after the first paint, in a run of its own
    // so that the start's own figures stay those of a start left alone.
    cases.push_back({"static",
                     {{"ctrl_end_read", nullptr, Keys(XK_End, {XK_Control_L})},
                      {"ctrl_home", nullptr, Keys(XK_Home, {XK_Control_L})}}});
    cases.push_back(
        {"static", {{"ctrl_end_at_show", nullptr, Keys(XK_End, {XK_Control_L}), true}}, "at_show"});
    cases.push_back({"sieve",
                     {{"filter",
                       [](Setup& s) {
                           // 字段名称: the second field; 条件符号: the second sign; then the value.
                           s.ClickAt(72 + 25, 128 + 10);
                           Key(XK_Down);
                           Key(XK_Down);
                           s.ClickAt(232 + 25, 128 + 10);
                           Key(XK_Down);
                           Key(XK_Down);
                           s.ClickAt(72 + 40, 160 + 10);
                           Key(XK_a, {XK_Control_L});
                           Type("200");
                       },
                       ClickBox({8, 192, 75, 25})}}});
    cases.push_back({"leap",
                     {{"move",
                       [](Setup& s) {
                           s.ClickAt(328 + 36, 8 + 10);
                           Type("999999");
                       },
                       ClickBox({328, 48, 75, 25})}}});
    cases.push_back({"edgewalk", {{"step", nullptr, ClickBox({88, 8, 75, 25})}}});
    cases.push_back({"paramlink", {{"master_move", nullptr, Keys(XK_Down)}}});
    cases.push_back({"deptpick",
                     {{"typed_code",
                       [](Setup& s) {
                           s.ClickAt(168 + 90, 16 + 10);
                           Key(XK_a, {XK_Control_L});
                           Type("C0");
                       },
                       [](Setup&) { Type("1"); }}}});
    // querylist's and sortcolumn's first statement, every record of 成绩单: Ctrl+End in the grid
    // at once after the first paint, then, once every row is read, from the top again.
    for (const char* grid : {"querylist", "sortcolumn"}) {
        cases.push_back({grid,
                         {{"ctrl_end_at_show", nullptr, Keys(XK_End, {XK_Control_L}), true},
                          {"ctrl_home", nullptr, Keys(XK_Home, {XK_Control_L})},
                          {"ctrl_end_read", nullptr, Keys(XK_End, {XK_Control_L})}},
                         "at_show"});
    }
    cases.push_back(
        {"sortpattern", {{"pick", [](Setup& s) { s.ClickAt(88 + 130, 8 + 10); }, Keys(XK_Down)}}});
    cases.push_back(
        {"sortcolumn", {{"pick", [](Setup& s) { s.ClickAt(224 + 60, 8 + 10); }, Keys(XK_Down)}}});
    cases.push_back(
        {"querylist",
         {{"statement", [](Setup& s) { s.ClickAt(72 + 140, 8 + 10); }, Keys(XK_Down)}}});
    const Box bar{0, 128, 240, 25};
    cases.push_back({"entryguard",
                     {{"next", nullptr, Navigator(bar, 2)},
                      {"post",
                       [](Setup& s) {
                           s.ClickAt(120 + 60, 32 + 10);
                           Key(XK_a, {XK_Control_L});
                           Type("55");
                       },
                       Navigator(bar, 7)}}});
    cases.push_back({"rowdump", {{"press", nullptr, ClickBox({120, 136, 121, 25})}}});
    cases.push_back({"cursorwalk",
                     {{"last", nullptr, ClickBox({72, 72, 49, 25})},
                      {"first", nullptr, ClickBox({16, 72, 49, 25})}}});
    for (const char* only :
         {"keylink", "start", "pairview", "postguard", "storedquery", "subquery"}) {
        cases.push_back({only, {}});
    }
    return cases;
}

struct RunSpec {
    std::string program;
    std::string dbset;  // sample, million, sample_atspi, longtext_atspi
    std::string folder;
    std::vector<std::string> env;
    const Case* theCase = nullptr;
};

// For a look at what an action left on the screen, with $DBSUITE_DESKTOP_SHOTS naming a folder:
// the screen's top left as a picture (ImageMagick's import).
void Shot(const RunSpec& r, const std::string& what) {
    const char* shots = std::getenv("DBSUITE_DESKTOP_SHOTS");
    if (shots == nullptr) {
        return;
    }
    const std::string file =
        std::string(shots) + "/" + r.program + "-" + what + "-" + r.dbset + ".png";
    Wait(Spawn({"import", "-window", "root", "-crop", "1280x640+0+0", file}, "", {}));
}

void RunOnce(const RunSpec& r, const std::string& binDir) {
    const std::string tag = r.program + "/" + r.dbset;
    std::int64_t startedAt = 0;
    Program p = Start(binDir + "/" + r.program + "/" + r.program, r.folder, r.env, startedAt);
    if (!WaitFirstPaint(p, 30000)) {
        failures.push_back(tag + ": no painted window within 30 s");
        Stop(p);
        return;
    }
    const std::int64_t firstPaint = p.paints.front();
    const bool plain = r.theCase == nullptr || r.theCase->variant.empty();
    if (plain) {
        Record("start/" + tag, static_cast<double>(firstPaint - startedAt) / 1e9);
    }
    Setup setup{p};
    bool quietAfterStart = false;
    const auto noteStartQuiet = [&](std::int64_t quiet) {
        if (!quietAfterStart && quiet > 0 && plain) {
            quietAfterStart = true;
            Record("block/start/" + tag,
                   static_cast<double>(LongestBlock(p, firstPaint, quiet)) / 1e9);
        }
    };
    if (r.theCase != nullptr) {
        for (const Action& a : r.theCase->actions) {
            if (!a.atShow) {
                const std::int64_t quiet = WaitQuiet(p);
                if (quiet < 0) {
                    failures.push_back(tag + ": never went quiet before " + a.name);
                    break;
                }
                noteStartQuiet(quiet);
                if (a.prepare) {
                    a.prepare(setup);
                    Shot(r, a.name + "-prepared");
                    if (WaitQuiet(p) < 0) {
                        failures.push_back(tag + ": never went quiet preparing " + a.name);
                        break;
                    }
                }
            }
            const size_t paintsBefore = p.paints.size();
            setup.t0 = Now();
            a.act(setup);
            const std::int64_t t0 = setup.t0;
            const std::int64_t quiet = WaitQuiet(p);
            if (quiet < 0) {
                failures.push_back(tag + ": never went quiet after " + a.name);
                break;
            }
            if (p.paints.size() == paintsBefore || p.paints.back() < t0) {
                failures.push_back(tag + ": " + a.name + " painted nothing");
                continue;
            }
            Shot(r, a.name);
            const std::string dbset = r.dbset.substr(r.dbset.rfind('_') + 1);
            Record("action/" + r.program + "/" + a.name + "/" + dbset,
                   static_cast<double>(p.paints.back() - t0) / 1e9);
            Record("block/" + r.program + "/" + a.name + "/" + dbset,
                   static_cast<double>(LongestBlock(p, t0, quiet)) / 1e9);
        }
    }
    if (!quietAfterStart) {
        noteStartQuiet(WaitQuiet(p));
    }
    if (plain) {
        Record("memory/" + tag, PeakResidentBytes(p.pid));
    }
    Stop(p);
}

// ---------------------------------------------------------------- bare SQLite references

// Runs `sql` on a fresh connection to `file` and reads every column of every row, as a program
// that shows them must; returns the seconds.
double BareLoop(const std::string& file, const std::string& sql) {
    const std::int64_t t0 = Now();
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
    std::int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                sum += sqlite3_column_bytes(st, c);
            } else {
                sum += sqlite3_column_int64(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    const std::int64_t t1 = Now();
    if (sum == -1) {
        std::fputc(' ', stderr);  // keeps the reads from being optimised away
    }
    return static_cast<double>(t1 - t0) / 1e9;
}

struct Bare {
    std::string name;
    std::string file;
    std::string sql;
};

// The raw payload of a table: its texts' bytes, and the bytes its other columns' declared types
// take (a SMALLINT 2, an INTEGER 4, a CURRENCY or DATETIME 8, a BOOLEAN 1), nulls included.
double RawPayload(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    bench::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::Check(
        sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &st, nullptr), db,
        "prepare");
    std::string sum = "SELECT 0";
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        std::transform(type.begin(), type.end(), type.begin(), ::toupper);
        if (type.rfind("TEXT", 0) == 0) {
            sum += " + total(length(CAST(\"" + column + "\" AS BLOB)))";
        } else if (type == "SMALLINT") {
            sum += " + 2 * count(*)";
        } else if (type == "BOOLEAN") {
            sum += " + count(*)";
        } else if (type == "INTEGER") {
            sum += " + 4 * count(*)";
        } else {
            sum += " + 8 * count(*)";
        }
    }
    sqlite3_finalize(st);
    bench::Check(
        sqlite3_prepare_v2(db, (sum + " FROM \"" + table + "\"").c_str(), -1, &st, nullptr), db,
        "prepare");
    double bytes = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
        bytes = sqlite3_column_double(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

// ---------------------------------------------------------------- the AT-SPI bus

// A private session bus of its own, started here (and ended with the rest), and the accessibility
// bus on it; false when there is none to be had.
bool StartAccessibilityBus() {
    const char* launcher = "/usr/libexec/at-spi-bus-launcher";
    if (access(launcher, X_OK) != 0) {
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fds[1])}, "",
          {}, fds[1]);
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        address += c;
    }
    close(fds[0]);
    if (address.empty()) {
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    Spawn({launcher, "--launch-immediately"}, "", {});
    for (int i = 0; i < 100; ++i) {
        const int status = std::system(
            "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
            "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | "
            "grep -q 'boolean true'");
        if (status == 0) {
            return true;
        }
        SleepMs(100);
    }
    return false;
}

// ---------------------------------------------------------------- output

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

void WriteJson(const std::string& path, const std::map<std::string, double>& payloads,
               const std::string& load) {
    std::ofstream out(path);
    out << "{\n  \"desktop\": {\n    \"load\": " << Quoted(load) << ",\n    \"samples\": {";
    bool first = true;
    for (const auto& [key, values] : samples) {
        out << (first ? "\n" : ",\n") << "      " << Quoted(key) << ": [";
        for (size_t i = 0; i < values.size(); ++i) {
            out << (i ? ", " : "") << values[i];
        }
        out << "]";
        first = false;
    }
    out << "\n    },\n    \"payload\": {";
    first = true;
    for (const auto& [key, bytes] : payloads) {
        out << (first ? "\n" : ",\n") << "      " << Quoted(key) << ": " << bytes;
        first = false;
    }
    out << "\n    },\n    \"failures\": [";
    for (size_t i = 0; i < failures.size(); ++i) {
        out << (i ? ", " : "") << Quoted(failures[i]);
    }
    out << "]\n  }\n}\n";
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.json [--filter=REGEX] [--repetitions=N]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::regex filter(".*");
    int repetitions = 5;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--filter=", 0) == 0) {
            filter = std::regex(a.substr(9));
        } else if (a.rfind("--repetitions=", 0) == 0) {
            repetitions = std::max(1, std::atoi(a.c_str() + 14));
        }
    }
    const std::string binDir = DBSUITE_PROGRAMS_DIR;
    probeLibrary = DBSUITE_WINDOW_PROBE;
    const fs::path samples = DBSUITE_SAMPLE_DIR;
    const fs::path work = bench::Folder() / "desktop";
    const fs::path sampleFolder = work / "sample";
    const fs::path millionFolder = work / "million";
    const fs::path longFolder = work / "longtext";
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        signal(sig, Interrupted);
    }
    try {
        StartGuard();
        fs::create_directories(sampleFolder);
        for (const auto& entry : fs::directory_iterator(samples)) {
            if (entry.path().extension() == ".mdb") {
                fs::copy_file(entry.path(), sampleFolder / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
        std::fprintf(stderr, "making the million-record databases...\n");
        bench::MakeMillionDatabases(samples, millionFolder);
        bench::MakeLongTextDatabase(samples, longFolder);
        StartDisplay();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop_bench: %s\n", e.what());
        EndAll();
        return 1;
    }
    try {
        const bool accessibility = StartAccessibilityBus();
        const std::string loadBefore = Load();
        const std::vector<Case> cases = Cases();
        std::vector<RunSpec> runs;
        for (const Case& c : cases) {
            for (const char* dbset : {"sample", "million"}) {
                RunSpec r{c.program,
                          c.variant.empty() ? dbset : c.variant + "_" + dbset,
                          (std::string(dbset) == "sample" ? sampleFolder : millionFolder).string(),
                          {},
                          &c};
                if (std::regex_search(r.program + "/" + r.dbset, filter)) {
                    runs.push_back(r);
                }
            }
        }
        // A cell of 5,000,000 characters, without and with accessibility: each run takes many
        // seconds, so they run in the first repetition only (kLongRuns).
        {
            RunSpec r{"static", "longtext", longFolder.string(), {}, nullptr};
            if (std::regex_search(r.program + "/" + r.dbset, filter)) {
                runs.push_back(r);
            }
        }
        if (accessibility) {
            const std::vector<std::string> on = {"QT_ACCESSIBILITY=1",
                                                 "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
            for (const auto& [dbset, folder] : {std::pair{"sample_atspi", sampleFolder},
                                                std::pair{"longtext_atspi", longFolder}}) {
                RunSpec r{"static", dbset, folder.string(), on, nullptr};
                if (std::regex_search(r.program + "/" + r.dbset, filter)) {
                    runs.push_back(r);
                }
            }
        }
        const std::string students = (millionFolder / "STUDENTS1.mdb").string();
        const std::string dept = (millionFolder / "DEPT.mdb").string();
        std::vector<Bare> bares = {
            {"sieve_scan", students, "SELECT * FROM 成绩单 WHERE 语文 > 200"},
            {"department_scan", dept, "SELECT * FROM 员工名单 WHERE 部门代号 = 'A00'"},
            {"department_scan_next", dept, "SELECT * FROM 员工名单 WHERE 部门代号 = 'A01'"},
            {"department_scan_typed", dept, "SELECT * FROM 员工名单 WHERE 部门代号 = 'C01'"},
            {"order_by", students, "select * from 成绩单 order by 语文"},
            {"above_60", students, "select * from 成绩单 where 语文>60"},
            {"leave_subquery", (millionFolder / "LEAVE.mdb").string(),
             "Select * From 员工名单 where 姓名 In (Select 姓名 From 休假记录 Where 天数>3)"},
            // What the first windows of start, pairview, storedquery and deptpick need SQLite to
            // scan: every 总分, whose kind its values give; the exact counts behind a condition;
            // the department of a parameter not given yet (left unbound: null).
            {"total_scan", students, "SELECT 语文+英语+数学 FROM 成绩单"},
            {"above_60_count", students,
             "SELECT count(*) FROM (select * from 成绩单 where 语文 > 60)"},
            {"view_count", students, "SELECT count(*) FROM 语文大于60"},
            {"department_scan_null", dept, "SELECT * FROM 员工名单 WHERE 部门代号 = ?"},
        };
        std::mt19937 rng(bench::kSeed);
        std::fprintf(stderr, "running %zu programs' runs, %d repetitions...\n", runs.size(),
                     repetitions);
        for (int rep = 0; rep < repetitions; ++rep) {
            // One repetition: every run and every bare loop once, in an order of their own.
            std::vector<int> order(runs.size() + bares.size());
            for (size_t i = 0; i < order.size(); ++i) {
                order[i] = static_cast<int>(i);
            }
            std::shuffle(order.begin(), order.end(), rng);
            for (int i : order) {
                if (static_cast<size_t>(i) < runs.size()) {
                    const RunSpec& r = runs[static_cast<size_t>(i)];
                    if (r.dbset.rfind("longtext", 0) == 0 && rep >= kLongRuns) {
                        continue;
                    }
                    RunOnce(r, binDir);
                } else {
                    const Bare& b = bares[static_cast<size_t>(i) - runs.size()];
                    Record("bare/" + b.name, BareLoop(b.file, b.sql));
                }
            }
        }
        std::map<std::string, double> payloads = {
            {"成绩单", RawPayload(students, "成绩单")},
            {"员工名单", RawPayload(dept, "员工名单")},
            {"SALES", RawPayload((millionFolder / "SALES.mdb").string(), "SALES")},
            {"休假记录", RawPayload((millionFolder / "LEAVE.mdb").string(), "休假记录")},
            {"movetest", RawPayload((millionFolder / "MOVE.mdb").string(), "movetest")},
        };
        WriteJson(out, payloads, loadBefore + " before, " + Load() + " after");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop_bench: %s\n", e.what());
        EndAll();
        return 1;
    }
    EndAll();
    for (const std::string& f : failures) {
        std::fprintf(stderr, "desktop_bench: %s\n", f.c_str());
    }
    return 0;
}
