#include "tty/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <vector>

#include "screen/frame_writer.hpp"

namespace picbatch {
namespace {

// SIGPIPE ends the program as SIGTERM does: the printer holds back the one it can cause itself,
// and any other must not leave the terminal raw on the program's screen. SIGCHLD only wakes the
// wait: a child process followed without a descriptor of its own is looked at then.
constexpr std::array notedSignals = {SIGWINCH, SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                     SIGPIPE,  SIGTSTP, SIGCONT, SIGCHLD};
constexpr std::array crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Set by the handlers, taken by takeSignals().
volatile std::sig_atomic_t resizedFlag = 0;
volatile std::sig_atomic_t interruptedFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continuedFlag = 0;
volatile std::sig_atomic_t terminateRequest = 0;  // the signal's number
int wakeWriteFd = -1;                             // the self-pipe's write end

// All a crash handler needs, prepared by enter(): a handler may not allocate or look up.
volatile std::sig_atomic_t screenTaken = 0;
int restoreModesFd = -1;
int restoreOutputFd = -1;
termios restoreModes{};
std::string_view restoreBytes;

Terminal* activeTerminal = nullptr;
std::terminate_handler previousTerminate = nullptr;
std::array<struct sigaction, notedSignals.size() + crashSignals.size()> previousActions{};
stack_t previousStack{};
// A crash from running out of stack still needs a stack to restore the terminal on.
alignas(16) std::array<char, 64 * 1024> crashStack;

// Async-signal-safe: the crash handler uses it too.
void writeAllBytes(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone made the descriptor non-blocking; wait until the terminal takes more.
            pollfd output{fd, POLLOUT, 0};
            if (poll(&output, 1, -1) < 0 && errno != EINTR) return;
            if (output.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        } else {
            return;  // the terminal is gone: there is no one left to show anything to
        }
    }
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
        writeAllBytes(restoreOutputFd, restoreBytes.data(), restoreBytes.size());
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
    for (int signal : notedSignals) sigaction(signal, &action, &previousActions[slot++]);
    action.sa_handler = restoreAfterCrash;
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int signal : crashSignals) sigaction(signal, &action, &previousActions[slot++]);
}

void restoreHandlers() {
    std::size_t slot = 0;
    for (int signal : notedSignals) sigaction(signal, &previousActions[slot++], nullptr);
    for (int signal : crashSignals) sigaction(signal, &previousActions[slot++], nullptr);
    sigaltstack(&previousStack, nullptr);
}

void setDefaultAction(int signal, struct sigaction* previous) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, previous);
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

TerminalSize sizeOf(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::optional<std::string> Terminal::unusableReason(int inputFd, int outputFd) {
    if (!isatty(inputFd)) return "picbatch: standard input is not a terminal";
    if (!isatty(outputFd)) return "picbatch: standard output is not a terminal";
    const TerminalSize size = sizeOf(outputFd);
    if (size.rows < minimumRows || size.columns < minimumColumns) {
        return "picbatch: the terminal is " + std::to_string(size.columns) + " x " +
               std::to_string(size.rows) + "; it needs at least " + std::to_string(minimumColumns) +
               " columns and " + std::to_string(minimumRows) + " rows";
    }
    return std::nullopt;
}

TerminalKind Terminal::environmentKind() {
    const char* term = std::getenv("TERM");
    return terminalKindOf(term != nullptr ? term : "");
}

Terminal::Terminal(int inputFd, int outputFd, TerminalKind kind)
    : inputFd_(inputFd), outputFd_(outputFd), kind_(kind) {
    leaveBytes_[leaveCopy_] = FrameWriter::leaveBytes(kind_, replies_);
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) fail("signal pipe");
    wakeReadFd_ = pipeFds[0];
    wakeWriteFd = pipeFds[1];
    takeSignals();  // forget what a terminal before this one was told
    activeTerminal = this;
    installHandlers();
    // Registered once for the process; they act on whichever terminal is active.
    static const bool hooked = [] {
        std::atexit(leaveActiveTerminal);
        previousTerminate = std::set_terminate(leaveThenTerminate);
        return true;
    }();
    static_cast<void>(hooked);
}

Terminal::~Terminal() {
    leave();
    // The handlers go before the pipe: a late signal must not write to a closed descriptor.
    restoreHandlers();
    close(wakeReadFd_);
    close(wakeWriteFd);
    wakeWriteFd = -1;
    activeTerminal = nullptr;
}

void Terminal::enter() {
    if (entered_) return;
    if (tcgetattr(inputFd_, &startModes_) != 0) fail("tcgetattr");
    termios raw = startModes_;
    // BRKINT, IGNBRK: a break condition on the line (Ctrl+Pause on the Linux console)
    // neither raises SIGINT behind the program's back nor vanishes. PARMRK, set: the break
    // arrives marked as FF 00 00, which the key decoder takes as the break key, and a real
    // FF byte arrives doubled so that it cannot pass for a mark. INPCK: no parity checks; a
    // byte with a parity or framing error arrives as received, unmarked, whatever IGNPAR
    // says. ICRNL: Enter arrives as CR, as the PC keyboard gives it, and Ctrl-J stays a
    // key of its own. INLCR, IGNCR: CR and LF arrive as typed. ISTRIP: the eighth bit
    // stays, UTF-8 and Alt keys need it. IXON: Ctrl-S and Ctrl-Q are keys, not flow
    // control that would freeze the output.
    raw.c_iflag &= ~tcflag_t(BRKINT | IGNBRK | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_iflag |= PARMRK;
    // OPOST: the bytes go out unchanged; the frame writer positions with escape sequences
    // and an LF must not gain a CR.
    raw.c_oflag &= ~tcflag_t(OPOST);
    // Eight-bit characters, no parity.
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // ECHO, ECHONL: the program draws every echo itself. ICANON: keys arrive one at a time,
    // not a line at a time. ISIG: Ctrl-C, Ctrl-Z and Ctrl-\ arrive as keys (Ctrl-C is the
    // break key the key decoder reports); signals sent from outside still arrive. IEXTEN:
    // Ctrl-V and Ctrl-O arrive as keys too.
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // A read returns as soon as one byte is there, and never empty-handed.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    // The crash handler's copy comes first: from the moment the modes change, a crash must
    // be able to put them back.
    restoreModes = startModes_;
    restoreModesFd = inputFd_;
    restoreOutputFd = outputFd_;
    restoreBytes = leaveBytes_[leaveCopy_];
    screenTaken = 1;
    // TCSADRAIN, not TCSAFLUSH: keys typed before the program took the terminal stay in
    // the buffer for the first key poll.
    if (tcsetattr(inputFd_, TCSADRAIN, &raw) != 0) {
        screenTaken = 0;
        fail("tcsetattr");
    }
    entered_ = true;
    write(FrameWriter::enterBytes());
    write(FrameWriter::adoptBytes(replies_));
}

void Terminal::adoptReplies(const TerminalReplies& replies) {
    if (replies == replies_) return;
    const bool colourAdopted = FrameWriter::cursorTooDark(replies_);
    replies_ = replies;
    const int next = 1 - leaveCopy_;
    leaveBytes_[next] = FrameWriter::leaveBytes(kind_, replies_);
    leaveCopy_ = next;
    if (!entered_) return;
    restoreBytes = leaveBytes_[leaveCopy_];
    if (!colourAdopted) write(FrameWriter::adoptBytes(replies_));
}

void Terminal::leave() {
    if (!entered_) return;
    write(leaveBytes_[leaveCopy_]);
    tcsetattr(inputFd_, TCSADRAIN, &startModes_);
    screenTaken = 0;
    entered_ = false;
}

void Terminal::discardTypedInput() {
    tcflush(inputFd_, TCIFLUSH);
}

void Terminal::suspend() {
    leave();
    struct sigaction ours {};
    setDefaultAction(SIGTSTP, &ours);
    raise(SIGTSTP);  // the program stops here until the shell continues it
    sigaction(SIGTSTP, &ours, nullptr);
    enter();
}

void Terminal::exitBySignal(int signal) {
    leave();
    setDefaultAction(signal, nullptr);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    raise(signal);
    _exit(128 + signal);  // a signal whose default action does not end a program
}

void Terminal::write(std::string_view bytes) {
    writeAllBytes(outputFd_, bytes.data(), bytes.size());
}

std::string Terminal::readAvailable(std::size_t limit) {
    std::string input;
    std::array<char, 4096> buffer;
    while (!inputClosed_ && input.size() < limit) {
        pollfd ready{inputFd_, POLLIN, 0};
        const int count = poll(&ready, 1, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        if (!(ready.revents & POLLIN)) {
            inputClosed_ = true;  // hung up or failed, with nothing left to read
            break;
        }
        const std::size_t room = std::min(buffer.size(), limit - input.size());
        const ssize_t bytes = ::read(inputFd_, buffer.data(), room);
        if (bytes > 0) {
            input.append(buffer.data(), static_cast<std::size_t>(bytes));
        } else if (bytes < 0 && errno == EINTR) {
            continue;
        } else if (bytes < 0 && errno == EAGAIN) {
            break;
        } else {
            inputClosed_ = true;
        }
    }
    return input;
}

bool Terminal::anythingArrived() {
    const WaitResult ready = wait({}, std::chrono::milliseconds(0), true);
    return ready.input || ready.signal;
}

Terminal::WaitResult Terminal::wait(std::span<pollfd> extra,
                                    std::optional<std::chrono::milliseconds> timeout,
                                    bool watchInput) {
    // A closed input would be reported ready for ever, so it is not polled; the others
    // are still looked at, without blocking.
    const bool inputGone = watchInput && inputClosed_;
    enum { inputSlot, signalSlot, extraSlots };
    std::vector<pollfd> watched(extraSlots + extra.size());
    watched[inputSlot] = {watchInput && !inputGone ? inputFd_ : -1, POLLIN, 0};
    watched[signalSlot] = {wakeReadFd_, POLLIN, 0};
    for (std::size_t i = 0; i < extra.size(); ++i) {
        watched[extraSlots + i] = {extra[i].fd, extra[i].events, 0};
    }
    int milliseconds = -1;
    if (inputGone) {
        milliseconds = 0;
    } else if (timeout) {
        milliseconds = static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, INT_MAX));
    }
    WaitResult result;
    result.input = inputGone;
    const int count = poll(watched.data(), watched.size(), milliseconds);
    if (count < 0) {
        if (errno != EINTR && errno != EAGAIN) fail("poll");
        // EINTR: a handler ran, so a signal arrived; its byte is in the pipe as well.
        result.signal = errno == EINTR;
        for (pollfd& entry : extra) entry.revents = 0;
        return result;
    }
    result.input |= watched[inputSlot].revents != 0;
    result.signal = watched[signalSlot].revents != 0;
    for (std::size_t i = 0; i < extra.size(); ++i)
        extra[i].revents = watched[extraSlots + i].revents;
    return result;
}

bool Terminal::wait(std::optional<std::chrono::milliseconds> timeout) {
    const WaitResult ready = wait({}, timeout, true);
    return ready.input || ready.signal;
}

ArrivedSignals Terminal::takeSignals() {
    // The pipe is emptied before the flags are read: a signal arriving in between leaves
    // its flag and a fresh byte, so the next wait() returns at once.
    std::array<char, 64> drained;
    while (::read(wakeReadFd_, drained.data(), drained.size()) > 0) {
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

TerminalSize Terminal::size() const {
    return sizeOf(outputFd_);
}

}  // namespace picbatch
