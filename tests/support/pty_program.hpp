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

struct VTerm;
struct VTermScreen;

namespace picbatch::test {

struct ScreenCell {
    std::u32string text;  // the character, empty for a never-written cell
    int foreground = -1;  // palette index 0-15, -1 for the default colour
    int background = -1;
    bool blink = false;
};

class PtyProgram {
  public:
    struct Options {
        std::vector<std::string> arguments;         // arguments[0] is the program
        std::vector<std::string> environment = {};  // NAME=value, added to (or replacing) ours
        std::vector<std::string> unset = {};        // names removed from the environment
        std::string workingDirectory = {};
        int rows = 25;
        int columns = 80;
    };

    explicit PtyProgram(const Options& options);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    void send(std::string_view bytes);
    // Reads the program's output into the emulator until the condition holds; false on timeout.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(15));
    bool waitForText(int row, std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // The exit status (or 128 + signal) once the program has ended; nullopt on timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(15));

    std::string rowText(int row) const;  // UTF-8, trailing blanks removed; rows count from 1
    std::string screenText() const;      // every row, one per line
    ScreenCell cell(int row, int column) const;
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    // The terminal modes as the program left them on its side of the pseudo-terminal.
    termios modes() const;

    // Screen callbacks, public for the emulator's C callbacks.
    void noteCursor(int row, int column, bool visible);
    void noteCursorVisible(bool visible) { cursorVisible_ = visible; }

  private:
    bool pump(std::chrono::milliseconds timeout);
    void take(const char* bytes, std::size_t count);
    bool reaped();
    void drainAfterExit();

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    bool drained_ = false;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_;
    int columns_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
    std::string output_;
};

}  // namespace picbatch::test
