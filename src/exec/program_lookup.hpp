#pragma once
// Finding the file a command word names, the way execvp finds it: a word with a slash is a
// path as it stands, any other is looked for in each directory of PATH in turn (an empty
// directory is the current one).

#include <optional>
#include <string>

namespace doomtools::picbatch {

// The statuses a shell gives a command it could not start: a file of that name exists but
// cannot be run, or there is none.
constexpr int cannotRunStatus = 126;
constexpr int notFoundStatus = 127;

struct ProgramLookup {
    std::optional<std::string> path;  // the file to start, when one was found
    // When none was: cannotRunStatus when a file of that name exists but cannot be run,
    // else notFoundStatus.
    int failureStatus = 0;
};

// `searchPath` is the value of PATH, or null when it is unset.
ProgramLookup lookUpProgram(const std::string& word, const char* searchPath);

}  // namespace doomtools::picbatch
