#include "exec/process_start.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/signal_dispositions.hpp"
#include "exec/start_failure.hpp"

namespace doomtools::picbatch {
namespace {

// Exits the child that could not become the program, after telling the parent why. The
// parent reads `failure` once the child is gone: until then it is suspended.
[[noreturn]] void giveUp(volatile int& failure) {
    failure = errno;
    ::_exit(127);
}

// The child between vfork and exec. It runs on the parent's memory and stack, so it only
// makes system calls, allocates nothing and never returns. Every signal is blocked on the
// way in: none may run one of the program's handlers here, and each is set to its default
// before any is let through.
[[noreturn]] void becomeProgram(const ProcessStart& start, int openFilesLimit, pid_t parent,
                                const sigset_t& awayFromDefault, volatile int& failure) {
    // A program killed outright cannot end its child command: the kernel does it instead.
    // A parent that died before the request was made has left the child to another one
    // already, and nobody waits for this child any more.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) giveUp(failure);
    if (::getppid() != parent) ::_exit(127);
    if (::setsid() < 0) giveUp(failure);
    // The session's first terminal opened without O_NOCTTY becomes its controlling one. A
    // description of its own, too: what the program sets on its standard input (O_NONBLOCK)
    // cannot reach the next program on the same terminal.
    const int terminal = ::open(start.terminal, O_RDWR);
    if (terminal < 0) giveUp(failure);
    for (int standard = 0; standard <= 2; ++standard) {
        if (terminal != standard && ::dup2(terminal, standard) < 0) giveUp(failure);
    }
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
        for (int fd = 3; fd < openFilesLimit; ++fd) ::close(fd);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    // Only those the program found or left away from their default: the others are at it
    // already. Those that cannot be set (SIGKILL, SIGSTOP, the C library's own) need nothing.
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&awayFromDefault, signal) == 1) ::sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(start.program, start.arguments, start.environment);
    giveUp(failure);
}

}  // namespace

// vfork rather than posix_spawn: the C library's spawn maps and unmaps a stack of its own
// and asks for the file limit several times for every child, which a batch of quick tools
// pays once per entry; the rest is the same system calls.
pid_t startProcess(const ProcessStart& start) {
    static const int openFilesLimit = static_cast<int>(::sysconf(_SC_OPEN_MAX));
    volatile int failure = 0;
    const pid_t parent = ::getpid();
    const sigset_t& awayFromDefault = signalsAwayFromDefault();
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::vfork();
    if (pid == 0) becomeProgram(start, openFilesLimit, parent, awayFromDefault, failure);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) throw StartFailure{forkError};
    if (failure != 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw StartFailure{failure};
    }
    return pid;
}

}  // namespace doomtools::picbatch
