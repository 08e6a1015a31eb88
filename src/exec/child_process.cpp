#include "exec/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "exec/start_failure.hpp"

extern char** environ;

namespace picbatch {
namespace {

// How long a hung-up child may take to go before it is killed.
constexpr int hangUpGraceMilliseconds = 1000;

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

// Through the system call itself: the C library's wrapper is not usable from C++ everywhere.
int pidfdOf(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildProcess ChildProcess::start(const InterpreterCall& call, int terminal) {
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

    UniqueFd ended(pidfdOf(pid));
    if (!ended.valid()) {
        int error = errno;
        ::kill(pid, SIGKILL);
        waitFor(pid);
        throw StartFailure{error};
    }
    return ChildProcess(pid, std::move(ended));
}

ChildProcess::~ChildProcess() {
    if (!reaped_) endAbruptly();
}

void ChildProcess::reap() {
    if (reaped_) return;
    waitFor(pid_);
    reaped_ = true;
}

void ChildProcess::endAbruptly() {
    if (reaped_) return;
    ::kill(-pid_, SIGHUP);
    ::kill(-pid_, SIGCONT);
    pollfd ended{ended_.get(), POLLIN, 0};
    if (::poll(&ended, 1, hangUpGraceMilliseconds) <= 0) ::kill(-pid_, SIGKILL);
    reap();
}

}  // namespace picbatch
