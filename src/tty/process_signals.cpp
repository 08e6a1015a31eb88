#include "tty/process_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cxxabi.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <typeinfo>

#include "base/signal_dispositions.hpp"
#include "base/write_all.hpp"

namespace doomtools::picbatch {

volatile std::sig_atomic_t screenTaken = 0;
int restoreModesFd = -1;
int restoreOutputFd = -1;
termios restoreModes{};
std::string_view restoreBytes;

namespace {

// SIGPIPE ends the program as SIGTERM does: the printer holds back the one it can cause itself,
// and any other must not leave the terminal raw on the program's screen. SIGCHLD only wakes the
// wait: a child process followed without a descriptor of its own is looked at then.
constexpr std::array notedSignals = {SIGWINCH, SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                     SIGPIPE,  SIGTSTP, SIGCONT, SIGCHLD};
constexpr std::array crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Set by the handlers, taken by takeNotedSignals().
volatile std::sig_atomic_t resizedFlag = 0;
volatile std::sig_atomic_t interruptedFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continuedFlag = 0;
volatile std::sig_atomic_t terminateRequest = 0;  // the signal's number
int wakeReadFd = -1;                              // the self-pipe's read end
int wakeWriteFd = -1;                             // and its write end

Terminal* activeTerminal = nullptr;
std::terminate_handler previousTerminate = nullptr;
std::array<struct sigaction, notedSignals.size() + crashSignals.size()> previousActions{};
stack_t previousStack{};
// A crash from running out of stack still needs a stack to restore the terminal on.
alignas(16) std::array<char, 64 * 1024> crashStack;

std::string_view startupReport;
volatile std::sig_atomic_t starting = 0;
std::terminate_handler beforeStartup = nullptr;

bool outOfMemory() {
    const std::type_info* current = abi::__cxa_current_exception_type();
    return current == nullptr || *current == typeid(std::bad_alloc) ||
           *current == typeid(std::bad_array_new_length);
}

[[noreturn]] void endStartupWithoutMemory() {
    if (starting && outOfMemory()) {
        writeAll(STDOUT_FILENO, std::as_bytes(std::span(startupReport)));
        _exit(0);
    }
    if (beforeStartup != nullptr) beforeStartup();
    std::abort();
}

void noteSignal(int signal) {
    const int savedErrno = errno;
    switch (signal) {
        case SIGWINCH:
            resizedFlag = 1;
            break;
        case SIGINT:
            interruptedFlag = 1;
            break;
        case SIGTSTP:
            suspendFlag = 1;
            break;
        case SIGCONT:
            continuedFlag = 1;
            break;
        case SIGCHLD:
            break;
        default:
            terminateRequest = signal;
            break;
    }
    // Wakes a wait() that is blocked in poll, or the next one if none is. When the pipe is
    // full a wake-up is already waiting, so the byte may be dropped.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWriteFd, &byte, 1);
    errno = savedErrno;
}

void restoreAfterCrash(int signal) {
    if (screenTaken) {
        writeAll(restoreOutputFd, std::as_bytes(std::span(restoreBytes)));
        tcsetattr(restoreModesFd, TCSANOW, &restoreModes);
        screenTaken = 0;
    }
    // SA_RESETHAND put the default action back and SA_NODEFER lets it act at once.
    raise(signal);
}

void installHandlers() {
    stack_t stack{};
    stack.ss_sp = crashStack.data();
    stack.ss_size = crashStack.size();
    sigaltstack(&stack, &previousStack);

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    std::size_t slot = 0;
    action.sa_handler = noteSignal;
    // Restarting keeps other blocking calls (a read of the list file, the wait for a child
    // command) free of EINTR. poll is never restarted, so wait() still wakes.
    action.sa_flags = SA_RESTART;
    for (int signal : notedSignals) changeSignalAction(signal, &action, &previousActions[slot++]);
    action.sa_handler = restoreAfterCrash;
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int signal : crashSignals) changeSignalAction(signal, &action, &previousActions[slot++]);
}

void restoreHandlers() {
    std::size_t slot = 0;
    for (int signal : notedSignals) changeSignalAction(signal, &previousActions[slot++], nullptr);
    for (int signal : crashSignals) changeSignalAction(signal, &previousActions[slot++], nullptr);
    sigaltstack(&previousStack, nullptr);
}

void leaveActiveTerminal() {
    if (activeTerminal != nullptr) activeTerminal->leave();
}

[[noreturn]] void leaveThenTerminate() {
    leaveActiveTerminal();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

bool takeFlag(volatile std::sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
}

}  // namespace

int installSignalHandling(Terminal& terminal) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    }
    wakeReadFd = pipeFds[0];
    wakeWriteFd = pipeFds[1];
    takeNotedSignals();  // forget what a terminal before this one was told
    activeTerminal = &terminal;
    installHandlers();
    // Registered once for the process; they act on whichever terminal is active.
    static const bool hooked = [] {
        std::atexit(leaveActiveTerminal);
        previousTerminate = std::set_terminate(leaveThenTerminate);
        return true;
    }();
    static_cast<void>(hooked);
    return wakeReadFd;
}

void removeSignalHandling() {
    // The handlers go before the pipe: a late signal must not write to a closed descriptor.
    restoreHandlers();
    close(wakeReadFd);
    close(wakeWriteFd);
    wakeReadFd = -1;
    wakeWriteFd = -1;
    activeTerminal = nullptr;
}

ArrivedSignals takeNotedSignals() {
    // The pipe is emptied before the flags are read: a signal arriving in between leaves
    // its flag and a fresh byte, so the next wait() returns at once.
    std::array<char, 64> drained;
    while (::read(wakeReadFd, drained.data(), drained.size()) > 0) {
    }
    ArrivedSignals arrived;
    arrived.resized = takeFlag(resizedFlag);
    arrived.interrupted = takeFlag(interruptedFlag);
    arrived.suspendRequested = takeFlag(suspendFlag);
    arrived.continued = takeFlag(continuedFlag);
    arrived.terminateSignal = terminateRequest;
    terminateRequest = 0;
    return arrived;
}

void reportOutOfMemoryDuringStartup(std::string_view report) {
    startupReport = report;
    starting = 1;
    beforeStartup = std::set_terminate(endStartupWithoutMemory);
}

void endStartup() {
    starting = 0;
}

void setDefaultAction(int signal, struct sigaction* previous) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    changeSignalAction(signal, &action, previous);
}

}  // namespace doomtools::picbatch
