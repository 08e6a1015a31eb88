#include "exec/descendants.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.hpp"

namespace doomtools::picbatch {
namespace {

using Clock = std::chrono::steady_clock;

// A process the kill cannot take at once (in the middle of a disk read) is waited for this
// long before it is left behind: the program must end even then.
constexpr std::chrono::seconds killedProcessWait{10};

// Plain system calls rather than streams and std::filesystem: this runs after every tool,
// and the first use of those drags pages of locale and path code into the program's memory
// in the middle of a run.

// The whole of a small /proc file, empty when it cannot be read; a /proc file is made as it is
// read, so it is read in one go, as the kernel would give it.
std::optional<std::string> procFile(int directory, const char* name) {
    UniqueFd fd(::openat(directory, name, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            return text;
        }
    }
}

// The numbered entries of a /proc directory: its tasks or its processes.
template <typename Visit>
bool forEachNumberedEntry(const char* path, Visit visit) {
    DIR* listing = ::opendir(path);
    if (listing == nullptr) return false;
    bool complete = true;
    while (const dirent* entry = ::readdir(listing)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        if (!visit(::dirfd(listing), entry->d_name, static_cast<pid_t>(number))) {
            complete = false;
            break;
        }
    }
    ::closedir(listing);
    return complete;
}

void appendNumbers(const std::string& text, std::vector<pid_t>& numbers) {
    const char* at = text.c_str();
    for (char* end = nullptr;; at = end) {
        const long number = std::strtol(at, &end, 10);
        if (end == at) return;
        numbers.push_back(static_cast<pid_t>(number));
    }
}

// Each thread's children, as /proc/self/task/<thread>/children lists them; false when the
// kernel has no such list.
bool listedChildren(std::vector<pid_t>& children) {
    return forEachNumberedEntry("/proc/self/task", [&](int tasks, const char* task, pid_t) {
        const std::string list = std::string(task) + "/children";
        const std::optional<std::string> text = procFile(tasks, list.c_str());
        if (!text) return false;
        appendNumbers(*text, children);
        return true;
    });
}

// Without the lists: every process whose parent field in /proc/<pid>/stat is this one.
std::vector<pid_t> childrenFromProcessTable() {
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    forEachNumberedEntry("/proc", [&](int processes, const char* name, pid_t pid) {
        const std::string line =
            procFile(processes, (std::string(name) + "/stat").c_str()).value_or("");
        // "pid (name) state ppid ...": the name may hold anything, parentheses too.
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 4 < line.size() &&
            std::atol(line.c_str() + close + 4) == self) {
            children.push_back(pid);
        }
        return true;
    });
    return children;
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

// The processes whose parent this process is, as the kernel lists them, collected or not.
std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> children;
    if (!listedChildren(children)) return childrenFromProcessTable();
    return children;
}

// This process's children that still run; those that have ended are collected on the way,
// `child` excepted.
std::vector<pid_t> runningChildren(pid_t child) {
    std::vector<pid_t> running;
    for (pid_t pid : childrenOfThisProcess()) {
        if (pid == child) {
            if (!childHasEnded(child)) running.push_back(pid);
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

bool childHasEnded(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by its owner: until then its process group cannot
    // be reused.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) return true;  // not our child any more: nothing left to wait for
    }
    return info.si_pid == pid;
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
    for (bool firstLook = true;; firstLook = false) {
        const std::vector<pid_t> running = runningChildren(child);
        // The child has ended and no other child runs: as the reaper this process has become
        // the parent of whatever the child started and left, so nothing of it is left to
        // kill, in the child's group or elsewhere. The usual end of a tool, once per entry.
        if (firstLook && running.empty()) return false;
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

}  // namespace doomtools::picbatch
