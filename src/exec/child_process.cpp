#include "exec/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include "exec/start_failure.hpp"

extern char** environ;

namespace picbatch {
namespace {

using Clock = std::chrono::steady_clock;

// How long a hung-up child may take to go before it is killed.
constexpr std::chrono::milliseconds hangUpGrace{1000};
// Without a descriptor to wait on, how often a hung-up child is looked at.
constexpr std::chrono::milliseconds endedCheckInterval{10};

// Only async-signal-safe calls from here on: the child tells the parent why it could not
// start through the report pipe, which closes by itself when the exec succeeds.
[[noreturn]] void failInChild(int report) {
    int error = errno;
    ssize_t ignored = ::write(report, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

void closeFrom(unsigned first, unsigned last, int highestFd) {
    if (first > last) return;
    if (::close_range(first, last, 0) == 0) return;
    for (int fd = static_cast<int>(first); fd <= highestFd && fd <= static_cast<int>(last); ++fd) {
        ::close(fd);
    }
}

[[noreturn]] void becomeCommand(const char* program, char* const* arguments, int terminal,
                                int report, int highestFd) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        ::sigaction(signalNumber, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Keep both descriptors clear of 0-2, which the terminal is about to take.
    if (report < 3 && (report = ::fcntl(report, F_DUPFD_CLOEXEC, 3)) < 0) ::_exit(127);
    if (terminal < 3 && (terminal = ::fcntl(terminal, F_DUPFD, 3)) < 0) failInChild(report);

    if (::setsid() < 0) failInChild(report);
    if (::ioctl(terminal, TIOCSCTTY, 0) != 0) failInChild(report);
    for (int standard = 0; standard < 3; ++standard) {
        if (::dup2(terminal, standard) < 0) failInChild(report);
    }
    auto reportFd = static_cast<unsigned>(report);
    closeFrom(3, reportFd - 1, highestFd);
    closeFrom(reportFd + 1, ~0U, highestFd);

    ::execve(program, arguments, environ);
    failInChild(report);
}

int highestPossibleFd() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > 65536) {
        return 65535;
    }
    return static_cast<int>(limit.rlim_cur) - 1;
}

void waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

// Through the system call itself: the C library's wrapper is not usable from C++ everywhere.
int openProcessFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

ChildProcess ChildProcess::start(const InterpreterCall& call, int terminal,
                                 ProcessFdOpener openEnded) {
    // Everything the child needs is laid out before the fork: the child may not allocate.
    std::vector<char*> arguments;
    arguments.reserve(call.arguments.size() + 1);
    for (const std::string& argument : call.arguments) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    const int highestFd = highestPossibleFd();

    int reportPipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) throw StartFailure{errno};
    UniqueFd reportRead(reportPipe[0]);
    UniqueFd reportWrite(reportPipe[1]);

    pid_t pid = ::fork();
    if (pid < 0) throw StartFailure{errno};
    if (pid == 0) {
        becomeCommand(call.program.c_str(), arguments.data(), terminal, reportWrite.get(),
                      highestFd);
    }
    reportWrite.reset();

    int childError = 0;
    ssize_t got;
    while ((got = ::read(reportRead.get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        waitFor(pid);
        throw StartFailure{childError};
    }

    // Without the descriptor the child is followed through SIGCHLD: it has started and may
    // be writing the WAD, so it runs to its end all the same.
    return ChildProcess(pid, UniqueFd(openEnded(pid)));
}

ChildProcess::~ChildProcess() {
    if (!reaped_) endAbruptly();
}

bool ChildProcess::hasEnded() const {
    if (reaped_) return true;
    siginfo_t info{};
    // WNOWAIT leaves the child to reap(): until then its process group cannot be reused.
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) return true;  // not our child any more: nothing left to wait for
    }
    return info.si_pid == pid_;
}

void ChildProcess::reap() {
    if (reaped_) return;
    waitFor(pid_);
    reaped_ = true;
}

void ChildProcess::waitForEndOrGrace() const {
    const Clock::time_point deadline = Clock::now() + hangUpGrace;
    // A signal (SIGCHLD among them) interrupts the wait; the grace still counts from the
    // hangup.
    while (!hasEnded()) {
        const int left = millisecondsUntil(deadline);
        if (left == 0) return;
        if (ended_.valid()) {
            pollfd ended{ended_.get(), POLLIN, 0};
            if (::poll(&ended, 1, left) > 0) return;
        } else {
            const int step = std::min(left, static_cast<int>(endedCheckInterval.count()));
            ::poll(nullptr, 0, step);
        }
    }
}

void ChildProcess::signalGroup(int signalNumber) const {
    // Until the child is reaped its process group's number cannot have been reused.
    if (!reaped_) ::kill(-pid_, signalNumber);
}

void ChildProcess::endAbruptly() {
    if (reaped_) return;
    ::kill(-pid_, SIGHUP);
    ::kill(-pid_, SIGCONT);
    waitForEndOrGrace();
    // Whatever still runs in the group goes too, a grandchild that ignored the hangup
    // included. The child is not reaped yet, so the group's number is still its own.
    ::kill(-pid_, SIGKILL);
    reap();
}

}  // namespace picbatch
