#pragma once
// Running the game where a test can look at it: a virtual X display of its own, programs
// started on it, and screenshots of it read into colours. Every process started here is
// killed, with whatever it started, when its owner goes, however the test ends.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pictures/images.hpp"

namespace doomtools::dmgraph::test {

// Debian's programs, where their packages put them.
inline constexpr const char* xvfbProgram = "/usr/bin/Xvfb";
inline constexpr const char* xwdProgram = "/usr/bin/xwd";
inline constexpr const char* gameProgram = "/usr/games/dsda-doom";

struct ProcessOptions {
    std::vector<std::string> arguments;         // arguments[0] is the program
    std::vector<std::string> environment = {};  // NAME=value, added to (or replacing) ours
    std::filesystem::path workingDirectory = {};
    // Standard output and error are appended to it; /dev/null when empty.
    std::filesystem::path log = {};
    // Given to the program as its descriptor 3, for a server that tells through it that it is
    // ready; the caller keeps its own copy.
    int readinessDescriptor = -1;
    // Asked to end with SIGTERM first, as a server that removes its socket then wants; SIGKILL
    // follows when it has not ended within a second. Otherwise SIGKILL at once: the game
    // ignores SIGTERM.
    bool endsOnRequest = false;
};

// A process in a group of its own, which the destructor kills (the whole group, helpers
// included) and reaps. Should the test itself be killed, as by a timeout, the kernel kills the
// process with it.
class OwnedProcess {
  public:
    explicit OwnedProcess(const ProcessOptions& options);
    ~OwnedProcess();
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::chrono::steady_clock::time_point started() const { return started_; }
    // True until the process has ended.
    bool running();
    // Its exit status (or 128 + signal) once it has ended, waiting for it up to `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

  private:
    std::chrono::steady_clock::time_point started_;
    bool endsOnRequest_ = false;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs the program to its end and gives its standard output; std::runtime_error, with what it
// wrote on standard error, when it cannot start, fails or takes longer than `timeout`.
std::vector<std::uint8_t> outputOf(const ProcessOptions& options,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The last lines of a log file, to show with a failure.
std::string tailOf(const std::filesystem::path& log, std::size_t lines = 20);

// An Xvfb server of one screen, on a display number it picks itself among the free ones, so
// that tests running side by side each have their own.
class VirtualDisplay {
  public:
    // std::runtime_error, with the server's log, when it does not start within seconds.
    VirtualDisplay(int width, int height, const std::filesystem::path& log);

    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    // The whole screen as xwd dumps it.
    RgbImage screenshot() const;

  private:
    std::optional<OwnedProcess> server_;
    std::string name_;
};

// What a wait for the screen found: the first screenshot for which the condition held, if any
// came before the deadline, the last one taken either way, and how long after the start of the
// program it was taken.
struct ScreenWait {
    std::optional<RgbImage> shown;
    RgbImage last;
    std::chrono::milliseconds after{0};
};

// Takes screenshots until one satisfies `shows`, `timeout` after the start of `program` has
// passed, or `program` has ended.
ScreenWait waitForScreen(const VirtualDisplay& display, OwnedProcess& program,
                         const std::function<bool(const RgbImage&)>& shows,
                         std::chrono::milliseconds timeout);

}  // namespace doomtools::dmgraph::test
