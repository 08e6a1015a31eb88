#pragma once
// The one owner of the terminal the program runs on: raw mode, reads, writes, the window
// size and the signals. It knows nothing of the screen model; the frame writer makes the
// bytes it writes, and the key decoder reads the bytes it returns.
//
// The way of a typed key, from here to the line editor:
//   1. Terminal::wait and readAvailable (here) give the bytes the terminal sent.
//   2. TerminalMachine::decode (picbatch/terminal_machine.cpp) hands them on with their time.
//   3. KeyDecoder::feed (keys/key_decoder.hpp) parses them into keys by keys/key_tables.cpp,
//      and takes the terminal's answers out.
//   4. KeyBuffer::accept (keys/key_buffer.hpp) sets the break, pause and echo flags at once
//      and keeps the other keys in the keyboard buffer.
//   5. MachineLineKeys (picbatch/machine_line_keys.hpp) gives the buffered keys to readLine
//      (keys/line_editor.hpp), with the statement check acting while it waits.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screen/terminal_kind.hpp"

namespace doomtools::picbatch {

struct TerminalSize {
    int rows = 0;
    int columns = 0;
};

// The signals that arrived since the last look. Handlers only note them; the main flow acts.
// SIGCHLD is not among them: it only wakes a wait, whose caller looks at its children.
struct ArrivedSignals {
    bool resized = false;           // SIGWINCH: query the size, invalidate, redraw
    bool interrupted = false;       // SIGINT from outside: the break key
    bool suspendRequested = false;  // SIGTSTP: call suspend()
    bool continued = false;         // SIGCONT: the screen may have been drawn over
    int terminateSignal = 0;  // SIGTERM, SIGHUP, SIGQUIT, SIGPIPE: unwind, then exitBySignal()
    bool operator==(const ArrivedSignals&) const = default;
};

// One at a time: the signal handlers, the exit hooks and the crash restore are the
// process's, and they act on the one terminal that exists.
class Terminal {
  public:
    static constexpr int minimumRows = 24;
    static constexpr int minimumColumns = 80;

    // Why the program cannot run on these descriptors, as one line for the user; nothing
    // when it can.
    static std::optional<std::string> unusableReason(int inputFd = STDIN_FILENO,
                                                     int outputFd = STDOUT_FILENO);

    // The kind of terminal the environment names (TERM).
    static TerminalKind environmentKind();

    explicit Terminal(int inputFd = STDIN_FILENO, int outputFd = STDOUT_FILENO,
                      TerminalKind kind = TerminalKind::other);
    // The standard input and output.
    explicit Terminal(TerminalKind kind) : Terminal(STDIN_FILENO, STDOUT_FILENO, kind) {}
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Raw mode and the program's screen. Throws std::system_error when the modes cannot be
    // read or set.
    void enter();
    // The modes found by enter() and the shell's screen back. Safe to call twice; also runs
    // at exit and on std::terminate.
    void leave();
    bool entered() const { return entered_; }
    TerminalKind kind() const { return kind_; }
    // What the terminal answered about itself, decoded from its input: what the program
    // changes while it runs and what it gives back on every ending follow it from now on.
    void adoptReplies(const TerminalReplies& replies);
    // Leaves, stops the program as the shell's job control expects, and enters again once
    // it continues. The terminal's contents are then unknown: the caller invalidates its
    // frame writer and redraws.
    void suspend();
    // Leaves and ends the program by the signal, so that the parent sees the real cause.
    [[noreturn]] void exitBySignal(int signal);

    // Throws away what has been typed and not read yet, so that keys meant for the program
    // never reach the shell after it.
    void discardTypedInput();
    // Writes every byte, however many writes it takes. A write that fails is not raised: the
    // first failure is kept for outputFailure(), and later writes are still tried, so that
    // leave() gives back what it can.
    void write(std::string_view bytes);
    // Why the terminal took no more output (errno), once a write has failed.
    std::optional<int> outputFailure() const { return outputFailure_; }
    // What has arrived, up to `limit` bytes, without waiting; empty when nothing has.
    // Whatever is over the limit stays with the terminal for the next read.
    std::string readAvailable(std::size_t limit = std::numeric_limits<std::size_t>::max());
    // Whether input or a signal has come since they were last taken, in one look: the
    // program asks at every statement, and nearly always nothing has.
    bool anythingArrived();
    // The terminal hung up or its input failed: no key will come again.
    bool inputClosed() const { return inputClosed_; }

    // What a wait found ready.
    struct WaitResult {
        bool input = false;   // readAvailable() will not block: input came, or it closed
        bool signal = false;  // a signal arrived; takeSignals() tells which
    };
    // The one place that blocks on the terminal: until its input (only with `watchInput`),
    // a signal, or one of `extra` is ready, or the timeout passes. The caller's descriptors
    // get their revents filled in, so that a child command's terminal and exit are watched
    // in the same poll. No timeout waits for ever. Once the input is closed a watched input
    // counts as ready at once. Throws std::system_error when poll itself fails.
    WaitResult wait(std::span<pollfd> extra,
                    std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                    bool watchInput = true);
    // The same for the input and the signals alone; false when the timeout passed first.
    bool wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    ArrivedSignals takeSignals();

    TerminalSize size() const;
    // The modes in force before enter(), for a child command that needs the shell's modes.
    const termios& startModes() const { return startModes_; }

  private:
    int inputFd_;
    int outputFd_;
    TerminalKind kind_;
    TerminalReplies replies_;
    // Two copies, so that the crash handler's one is never the one being rewritten.
    std::string leaveBytes_[2];
    int leaveCopy_ = 0;
    int wakeReadFd_ = -1;
    termios startModes_{};
    bool entered_ = false;
    bool inputClosed_ = false;
    std::optional<int> outputFailure_;
};

}  // namespace doomtools::picbatch
