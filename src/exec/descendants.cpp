#include "exec/descendants.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace picbatch {
namespace {

using Clock = std::chrono::steady_clock;

// A process the kill cannot take at once (in the middle of a disk read) is waited for this
// long before it is left behind: the program must end even then.
constexpr std::chrono::seconds killedProcessWait{10};

bool isNumber(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), ::isdigit);
}

// Each thread's children, as /proc/self/task/<thread>/children lists them; false when the
// kernel has no such list.
bool listedChildren(std::vector<pid_t>& children) {
    std::error_code failed;
    std::filesystem::directory_iterator tasks("/proc/self/task", failed);
    if (failed) return false;
    for (const auto& task : tasks) {
        std::ifstream list(task.path() / "children");
        if (!list) return false;
        long pid = 0;
        while (list >> pid) children.push_back(static_cast<pid_t>(pid));
    }
    return true;
}

// Without the lists: every process whose parent field in /proc/<pid>/stat is this one.
std::vector<pid_t> childrenFromProcessTable() {
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (!isNumber(name)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold anything, parentheses too.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size()) continue;
        if (std::atol(line.c_str() + close + 4) == self) {
            children.push_back(static_cast<pid_t>(std::atol(name.c_str())));
        }
    }
    return children;
}

bool hasEnded(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) return true;
    }
    return info.si_pid == pid;
}

// SIGCHLD held back while the processes are looked at and waited for, so that one ending
// between a look and the wait still wakes the wait.
class HeldChildSignal {
  public:
    HeldChildSignal() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGCHLD);
        ::pthread_sigmask(SIG_BLOCK, &signal_, &before_);
    }
    ~HeldChildSignal() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    HeldChildSignal(const HeldChildSignal&) = delete;
    HeldChildSignal& operator=(const HeldChildSignal&) = delete;

    // Until a child has ended or the deadline has passed; another signal's handler may
    // cut it short.
    void waitUntil(Clock::time_point deadline) const {
        const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>(nanoseconds.count())};
        ::sigtimedwait(&signal_, nullptr, &timeout);
    }

  private:
    sigset_t signal_;
    sigset_t before_;
};

// This process's children that still run; those that have ended are collected on the way,
// `child` excepted.
std::vector<pid_t> runningChildren(pid_t child) {
    std::vector<pid_t> running;
    for (pid_t pid : childrenOfThisProcess()) {
        if (pid == child) {
            if (!hasEnded(child)) running.push_back(pid);
        } else if (::waitpid(pid, nullptr, WNOHANG) == 0) {
            running.push_back(pid);
        }
    }
    return running;
}

}  // namespace

int becomeReaperOfDescendants() {
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0 ? 0 : errno;
}

bool isReaperOfDescendants() {
    int reaper = 0;
    return ::prctl(PR_GET_CHILD_SUBREAPER, &reaper, 0, 0, 0) == 0 && reaper != 0;
}

std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> children;
    if (!listedChildren(children)) return childrenFromProcessTable();
    return children;
}

// Only this process's own children are signalled one by one: until they are collected their
// numbers cannot be reused, so a signal cannot hit a stranger. What runs below them comes
// back to this process as they end, and is signalled then.
bool endDescendants(pid_t child, std::chrono::milliseconds grace) {
    const HeldChildSignal held;
    ::kill(-child, SIGHUP);
    ::kill(-child, SIGCONT);
    std::vector<pid_t> hungUp{child};
    bool foundOthers = false;
    const Clock::time_point graceEnd = Clock::now() + grace;
    for (;;) {
        const std::vector<pid_t> running = runningChildren(child);
        for (pid_t pid : running) {
            if (pid != child) foundOthers = true;
            if (std::find(hungUp.begin(), hungUp.end(), pid) != hungUp.end()) continue;
            ::kill(pid, SIGHUP);
            ::kill(pid, SIGCONT);
            hungUp.push_back(pid);
        }
        if (running.empty() || Clock::now() >= graceEnd) break;
        held.waitUntil(graceEnd);
    }
    ::kill(-child, SIGKILL);
    const Clock::time_point giveUp = Clock::now() + killedProcessWait;
    for (;;) {
        const std::vector<pid_t> running = runningChildren(child);
        if (running.empty() || Clock::now() >= giveUp) break;
        for (pid_t pid : running) ::kill(pid, SIGKILL);
        held.waitUntil(std::min(giveUp, Clock::now() + std::chrono::seconds(1)));
    }
    return foundOthers;
}

}  // namespace picbatch
