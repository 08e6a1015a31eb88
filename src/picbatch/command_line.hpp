#pragma once
// The program's own arguments. It runs with none, or with --png, or --log and the run log's
// file, or both in either order: --help and --version answer at once, before the terminal is
// looked at, so that they work with standard output redirected.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace doomtools::picbatch {

// What the arguments ask for when they do not ask for a run: the text for standard output
// and standard error, and the exit status.
struct CommandLineAnswer {
    std::string output;
    std::string errors;
    int status = 0;
};

// Usage errors get the status a shell's own commands give them.
inline constexpr int usageErrorStatus = 2;

// Empty when the program should run; arguments exclude the program's name.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> arguments);

// What a run was asked for.
struct RunOptions {
    std::optional<std::string> logPath;  // the run log's file; nothing when none was asked for
    bool offersPng = false;              // the format question offers PNG too
};

// The options, for arguments that ask for a run (answerCommandLine gives nothing).
RunOptions runOptions(std::span<const std::string_view> arguments);

}  // namespace doomtools::picbatch
