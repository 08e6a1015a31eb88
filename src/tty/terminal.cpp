#include "tty/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <system_error>
#include <vector>

#include "base/signal_dispositions.hpp"
#include "base/write_all.hpp"
#include "screen/frame_writer.hpp"
#include "tty/process_signals.hpp"

namespace doomtools::picbatch {
namespace {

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
    wakeReadFd_ = installSignalHandling(*this);
}

Terminal::~Terminal() {
    leave();
    removeSignalHandling();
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
    changeSignalAction(SIGTSTP, &ours, nullptr);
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
    const int error = writeAll(outputFd_, std::as_bytes(std::span(bytes)));
    if (error != 0 && !outputFailure_) outputFailure_ = error;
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
    return takeNotedSignals();
}

TerminalSize Terminal::size() const {
    return sizeOf(outputFd_);
}

}  // namespace doomtools::picbatch
