#pragma once
// Runs a program on a pseudo-terminal and reads its screen through a terminal emulator, the
// way a user would see it. Waits are for screen conditions, with a timeout.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/vterm_screen.hpp"

namespace doomtools::picbatch::test {

class PtyProgram {
  public:
    struct Options {
        std::vector<std::string> arguments;         // arguments[0] is the program
        std::vector<std::string> environment = {};  // NAME=value, added to (or replacing) ours
        std::vector<std::string> unset = {};        // names removed from the environment
        std::string workingDirectory = {};
        int rows = 25;
        int columns = 80;
        // Runs the program as the foreground job of a small shell that holds the terminal
        // all along, as a login shell would. A stop then really stops the program (alone as
        // the terminal's session leader its group is orphaned, and the kernel discards
        // stops sent to it), and once it ends the shell reads what it left unread.
        bool asShellJob = false;
    };

    explicit PtyProgram(const Options& options);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    void send(std::string_view bytes);
    // Sends the bytes while reading what the program writes meanwhile: a long input must not
    // stall on a program that waits for its output to be read.
    void sendReading(std::string_view bytes);
    // Closes the master side, as a terminal window closed by its user: the terminal hangs up.
    // Nothing more can be sent or read, and the modes are gone with it.
    void hangUp();
    // Sends the signal to the terminal's foreground process group, as the keyboard would.
    void signalForeground(int signal);
    // True while the terminal's foreground job is stopped.
    bool stopped() const;
    // Gives the window a new size; the program hears of it through SIGWINCH.
    void resize(int rows, int columns);
    // Changes what the terminal shows behind the program's back, as another program
    // writing to it would.
    void drawOver(std::string_view bytes) { screen_.feed(bytes); }

    // Reads the program's output into the emulator until the condition holds; false on timeout.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(15));
    bool waitForText(int row, std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // The same for `text` anywhere on the screen.
    bool waitForScreenText(std::string_view text,
                           std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Reads output until none has come for `quiet`: what the program had to show is shown.
    void waitForQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    // The exit status (or 128 + signal) once the program has ended; nullopt on timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // For a shell job, once it has ended: what the shell found waiting on the terminal's
    // input. Nothing for a program that is no shell job or does not end.
    std::optional<std::string> leftForTheShell();

    const VtermScreen& screen() const { return screen_; }
    // The row's text without its trailing blanks; rows count from 1.
    std::string rowText(int row) const { return screen_.rowText(row); }
    std::string screenText() const;  // every row, one per line
    // The first row whose text is exactly `text`; 0 when none is.
    int rowShowing(std::string_view text) const;
    VtermScreen::ShownCell cell(int row, int column) const { return screen_.cell(row, column); }
    int cursorRow() const { return screen_.cursorRow(); }
    int cursorColumn() const { return screen_.cursorColumn(); }
    bool cursorVisible() const { return screen_.cursorVisible(); }
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    // The terminal's foreground process group: the program's, also when it runs as a shell job.
    pid_t foregroundGroup() const;
    // The name of the program's side of the terminal, as /proc shows its descriptors.
    std::string terminalName() const;
    // The terminal modes before the program started, and as it left them on its side of
    // the pseudo-terminal.
    const termios& startModes() const { return startModes_; }
    termios modes() const;

  private:
    bool pump(std::chrono::milliseconds timeout);
    void take(const char* bytes, std::size_t count);
    bool reaped();
    void drainAfterExit();

    int master_ = -1;
    int shellReport_ = -1;  // the read end of what a shell job's shell found unread
    pid_t pid_ = -1;
    termios startModes_{};
    std::optional<int> status_;
    bool drained_ = false;
    VtermScreen screen_;
    std::string output_;
};

}  // namespace doomtools::picbatch::test
