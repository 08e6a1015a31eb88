/*
 * Starts child processes in process groups of their own, captures what they print, and uses both
 * to run an X server and take pictures of its screen. Both ways of running a program go through
 * start, which prepares memory before the fork and leaves only system calls to the child.
 * OwnedProcess keeps a child until destruction, while outputOf reads one through a pipe until end
 * of file and reaps it before returning. VirtualDisplay holds its server as an OwnedProcess and
 * gets each screenshot from a fresh outputOf run. waitForScreen ties these together, polling a
 * display and a program side by side.
 */
#include "tests/dmgraph/game_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/dmgraph/xwd_image.hpp"

namespace doomtools::dmgraph::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// In the child, between fork and exec: only calls that are safe there, then _exit on failure.
[[noreturn]] void execInChild(const ProcessOptions& options, char* const argv[],
                              char* const environment[], int outputFd, pid_t test) {
    setpgid(0, 0);
    // The death signal covers only a parent that dies after this call. If the parent died between
    // fork and prctl, getppid no longer matches, and the child leaves instead of living on as an
    // orphan.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test) _exit(126);
    // The test's own signal mask is not the program's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Opened for reading and writing because it can serve as standard input and as the log at
    // once.
    const int nothing = open("/dev/null", O_RDWR);
    const int log = options.log.empty()
                        ? nothing
                        : open(options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (nothing < 0 || log < 0) _exit(126);
    // The copies dup2 makes do not inherit close-on-exec, so descriptors 0 to 2 survive execve
    // even when their source is a close-on-exec pipe.
    dup2(nothing, STDIN_FILENO);
    dup2(outputFd >= 0 ? outputFd : log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    // A descriptor that is 3 already keeps its close-on-exec flag through dup2.
    if (options.readinessDescriptor == 3) {
        fcntl(3, F_SETFD, 0);
    } else if (options.readinessDescriptor >= 0) {
        // This comes after the standard streams are in place: descriptor 3 may be one of those
        // opened above, and overwriting it is harmless once it has been copied.
        dup2(options.readinessDescriptor, 3);
    }
    // Drops whatever else was inherited, such as pipe ends of other runs, which would hold back
    // their end of file. Descriptor 3 is spared only when it carries the readiness pipe.
    close_range(options.readinessDescriptor >= 0 ? 4 : 3, ~0U, 0);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
        _exit(126);
    }
    // No search of PATH takes place, so arguments[0] has to be a usable path. Status 127 means
    // that the exec failed, 126 that the preparation before it did.
    execve(argv[0], argv, environment);
    _exit(127);
}

// Ours, with the options' settings in place of the same names.
std::vector<std::string> environmentFor(const ProcessOptions& options) {
    std::vector<std::string> entries;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // With HOME=/tmp/x among the settings, an inherited HOME=/root is skipped here and the new
    // entry is appended after the loop, so the child doesn't see two values for one name.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited = *entry;
        bool replaced = false;
        for (const std::string& setting : options.environment) {
            replaced = replaced || nameOf(setting) == nameOf(inherited);
        }
        if (!replaced) entries.push_back(inherited);
    }
    entries.insert(entries.end(), options.environment.begin(), options.environment.end());
    return entries;
}

// The pointers refer into the strings themselves, so `texts` must outlive the result and stay
// unchanged. The closing null is the end mark that execve expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t start(const ProcessOptions& options, int outputFd) {
    // Everything the child needs is made before the fork, where allocating is allowed.
    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment = environmentFor(options);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) execInChild(options, argv.data(), envp.data(), outputFd, test);
    // Set on both sides, so that the group exists before either goes on.
    setpgid(pid, pid);
    return pid;
}

// An exit with 3 gives 3, and a death by SIGKILL (9) gives 137. A status that is neither gives
// nothing.
std::optional<int> statusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
}

}  // namespace

// Members are initialised in the order of their declaration, so the start time is taken before the
// fork. The -1 sends standard output to the log.
OwnedProcess::OwnedProcess(const ProcessOptions& options)
    : started_(Clock::now()), endsOnRequest_(options.endsOnRequest), pid_(start(options, -1)) {}

OwnedProcess::~OwnedProcess() {
    if (endsOnRequest_ && running()) {
        kill(pid_, SIGTERM);
        waitForExit(1s);
    }
    // The group too: a server's helpers, and whatever the program left behind it.
    kill(-pid_, SIGKILL);
    // A stored status means that the child was already reaped. Otherwise its pid still belongs to
    // it, and the blocking wait removes the zombie.
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// Not a pure query: the call that finds the process ended also reaps it and stores the status, so
// that later calls do not wait for a pid that is gone.
bool OwnedProcess::running() {
    if (status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = statusOf(status);
    return !status_;
}

// Polls every 10 ms and gives nothing when the time runs out first. running() is asked before the
// clock, so even a timeout of zero notices a process that has ended.
std::optional<int> OwnedProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    return status_;
}

std::vector<std::uint8_t> outputOf(const ProcessOptions& options,
                                   std::chrono::milliseconds timeout) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    pid_t pid = -1;
    try {
        pid = start(options, pipeFds[1]);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw;
    }
    // While this process held a write end, read would never report end of file.
    close(pipeFds[1]);
    std::vector<std::uint8_t> output;
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd in{pipeFds[0], POLLIN, 0};
        // The remainder is cut to whole milliseconds, so less than one left counts as a timeout.
        if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) == 0) {
            timedOut = true;
            break;
        }
        std::uint8_t buffer[65536];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.insert(output.end(), buffer, buffer + got);
    }
    close(pipeFds[0]);
    // Killing the group has to come before the wait below, which has no time limit of its own.
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string what = options.arguments.at(0);
    if (timedOut) throw std::runtime_error(what + " took too long\n" + tailOf(options.log));
    if (statusOf(status) != 0) {
        throw std::runtime_error(what + " ended with status " +
                                 std::to_string(statusOf(status).value_or(-1)) + "\n" +
                                 tailOf(options.log));
    }
    return output;
}

// Holds at most `lines` lines in memory: with 20, reading the 21st drops the first. A log that
// cannot be opened gives just the heading with its name.
std::string tailOf(const std::filesystem::path& log, std::size_t lines) {
    if (log.empty()) return {};
    std::ifstream in(log);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        if (last.size() > lines) last.pop_front();
    }
    std::string text = log.filename().string() + ":\n";
    for (const std::string& line : last) text += "  " + line + "\n";
    return text;
}

VirtualDisplay::VirtualDisplay(int width, int height, const std::filesystem::path& log) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    ProcessOptions options;
    // No listening on TCP and no access control to set up: the display is reached through its
    // local socket by the test's own programs only.
    options.arguments = {xvfbProgram, "-displayfd",
                         "3",         "-screen",
                         "0",         std::to_string(width) + "x" + std::to_string(height) + "x24",
                         "-nolisten", "tcp"};
    options.log = log;
    // start makes this descriptor 3 in the server, the number passed after -displayfd above.
    options.readinessDescriptor = ready[1];
    options.endsOnRequest = true;
    try {
        server_.emplace(options);
    } catch (...) {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    close(ready[1]);
    // The server writes the number once it accepts connections; an end of file first means
    // that it ended instead.
    std::string number;
    const auto deadline = Clock::now() + 20s;
    // The number may arrive in pieces, so only the newline proves it complete: "1" could be the
    // beginning of "12". The finished text "12\n" becomes the name ":12".
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd in{ready[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) == 0) break;
        char buffer[32];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    // Throwing from here destroys the already constructed server_, which ends the server.
    if (number.empty() || number.back() != '\n') {
        throw std::runtime_error("Xvfb gave no display number\n" + tailOf(log));
    }
    number.pop_back();
    name_ = ":" + number;
}

// Starts xwd anew for each picture and lets the exceptions of outputOf through, so a display that
// has gone shows up as an error, not as an empty image.
RgbImage VirtualDisplay::screenshot() const {
    ProcessOptions options;
    options.arguments = {xwdProgram, "-root", "-silent", "-display", name_};
    return readXwd(outputOf(options));
}

// The timeout counts from the program's start, not from this call. The condition sees each
// screenshot once and in order, so it may keep state between them, and at least one is taken even
// when the time has already passed.
ScreenWait waitForScreen(const VirtualDisplay& display, OwnedProcess& program,
                         const std::function<bool(const RgbImage&)>& shows,
                         std::chrono::milliseconds timeout) {
    const auto begin = program.started();
    ScreenWait wait;
    for (;;) {
        // Whether the program still ran is asked before the screenshot: a frame it showed
        // before it ended still counts, one taken after never comes.
        const bool running = program.running();
        wait.last = display.screenshot();
        wait.after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
        if (shows(wait.last)) {
            wait.shown = wait.last;
            return wait;
        }
        if (!running || Clock::now() - begin >= timeout) return wait;
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace doomtools::dmgraph::test
