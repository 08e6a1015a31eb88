#include "exec/child_process.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "exec/descendants.hpp"
#include "exec/process_start.hpp"

extern char** environ;

namespace doomtools::picbatch {
namespace {

using Clock = std::chrono::steady_clock;

// How long a hung-up child may take to go before it is killed.
constexpr std::chrono::milliseconds hangUpGrace{1000};
// Without a descriptor to wait on, how often a hung-up child is looked at.
constexpr std::chrono::milliseconds endedCheckInterval{10};

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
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

ChildProcess ChildProcess::start(const InterpreterCall& call, const std::string& terminal,
                                 ProcessFdOpener openEnded) {
    std::vector<char*> arguments;
    arguments.reserve(call.arguments.size() + 1);
    for (const std::string& argument : call.arguments) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    const pid_t pid = startProcess({.program = call.program.c_str(),
                                    .arguments = arguments.data(),
                                    .environment = environ,
                                    .terminal = terminal.c_str()});

    // Without the descriptor the child is followed through SIGCHLD: it has started and may
    // be writing the WAD, so it runs to its end all the same.
    return ChildProcess(pid, UniqueFd(openEnded(pid)));
}

ChildProcess::~ChildProcess() {
    if (!reaped_) endAbruptly();
}

bool ChildProcess::hasEnded() const {
    return reaped_ || childHasEnded(pid_);
}

CommandEnding ChildProcess::reap() {
    if (reaped_) return ending_;
    ending_ = endingFromWaitStatus(waitFor(pid_));
    reaped_ = true;
    return ending_;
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

bool ChildProcess::endWhatItLeft() {
    if (reaped_) return false;
    if (isReaperOfDescendants()) return endDescendants(pid_, hangUpGrace);
    ::kill(-pid_, SIGHUP);
    ::kill(-pid_, SIGCONT);
    waitForEndOrGrace();
    // Whatever still runs in the group goes too, a grandchild that ignored the hangup
    // included. The child is not reaped yet, so the group's number is still its own.
    ::kill(-pid_, SIGKILL);
    return true;
}

void ChildProcess::endAbruptly() {
    if (reaped_) return;
    endWhatItLeft();
    reap();
}

}  // namespace doomtools::picbatch

namespace doomtools::picbatch {

CommandEnding endingFromWaitStatus(int status) {
    if (WIFSIGNALED(status)) return {.exitStatus = 0, .signal = WTERMSIG(status)};
    return {.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0, .signal = 0};
}

std::string signalName(int signal) {
    // Real-time signals and numbers out of range have no abbreviation.
    if (const char* abbreviation = ::sigabbrev_np(signal)) return std::string("SIG") + abbreviation;
    return "SIG" + std::to_string(signal);
}

std::string failureReason(const CommandEnding& ending) {
    if (!ending.startFailure.empty()) return "cannot start: " + ending.startFailure;
    if (ending.signal != 0) return "killed by signal " + signalName(ending.signal);
    return "exit status " + std::to_string(ending.exitStatus);
}

}  // namespace doomtools::picbatch
