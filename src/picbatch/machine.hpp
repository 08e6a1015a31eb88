#pragma once
// What the program stands on: the screen model, the keyboard buffer, the list file, command
// execution, the run log and the standard streams. The terminal layer provides the real one; tests
// script their own. Nothing behind this interface is visible to the front end as bytes or
// descriptors.

#include <chrono>
#include <string_view>

#include "exec/command_ending.hpp"
#include "keys/key_buffer.hpp"
#include "screen/console.hpp"

namespace doomtools {
class ListFile;
}  // namespace doomtools

namespace doomtools::picbatch {

class Machine {
  public:
    virtual ~Machine() = default;

    virtual Console& console() = 0;
    virtual KeyBuffer& keys() = 0;
    // Moves whatever the keyboard has delivered into keys(); never waits.
    virtual void takeInput() = 0;
    // Blocks until more input (or a signal) may have arrived. The screen is brought up to
    // date first, since the user is about to look at it.
    virtual void waitForInput() = 0;
    // A pause of fixed length that reads no key.
    virtual void pauseFor(std::chrono::milliseconds length) = 0;
    // Runs the tool's command line and tells how the tool ended.
    virtual CommandEnding runCommand(const Text& command) = 0;
    virtual ListFile& listFile() = 0;
    // Closes every file the machine has open, so that nothing stays open from one run to the
    // next. Each is closed even when another fails to close; then the first failure is
    // raised. A file that is not open is left as it is.
    virtual void closeAllFiles() = 0;
    // Whether standard input and standard output are both the terminal.
    virtual bool standardStreamsAreConsole() const = 0;
    // One line of the run log (see run_log_line.hpp), line end included; nothing when no log
    // was asked for. A line that cannot be written is not raised: the run goes on.
    virtual void appendToRunLog(std::string_view line) = 0;
    // Whether appendToRunLog keeps anything: without a log, a line is not worth building for
    // every entry of a long run.
    virtual bool keepsRunLog() const = 0;
    // Plain characters on standard output, shown at the print position in the colours in
    // force (the error report, "*Break*").
    virtual void writeStandardOutput(std::string_view text) = 0;
};

// Unwinds to main(), which hands the terminal back and exits with the status. `afterScreen`
// is written again once the program's own screen is gone, so that a report stays readable.
// `signal`, when not 0, ends the program by that signal instead, once everything the
// unwinding ends (a child command with its process group) has ended.
struct ProgramExit {
    int status = 0;
    Text afterScreen;
    int signal = 0;
};

[[noreturn]] inline void exitProgram(int status, Text afterScreen = {}) {
    throw ProgramExit{status, std::move(afterScreen)};
}

[[noreturn]] inline void exitProgramBySignal(int signal) {
    throw ProgramExit{.status = 128 + signal, .afterScreen = {}, .signal = signal};
}

}  // namespace doomtools::picbatch
