#pragma once
// What a child command was started as, how it ended, as its wait status tells it, and the
// last thing it said.

#include <string>
#include <vector>

namespace doomtools::picbatch {

struct CommandEnding {
    int exitStatus = 0;  // meaningful when signal is 0
    int signal = 0;      // the signal that ended the command, or 0 when it exited
    // Why the command could not be started ("Resource temporarily unavailable"); empty when
    // it was.
    std::string startFailure = {};
    // The last line of text the command wrote (see childterm/last_line.hpp), UTF-8; empty when
    // it wrote none. Its own reason, when it failed.
    std::string lastLine = {};
    // The file started: the tool as found on PATH, or the interpreter COMSPEC names; empty
    // when no file of the tool's name could be run (status 127 or 126).
    std::string program = {};
    // The argument vector the file was given, its own name first, in the host's spelling: the
    // tool's words, or COMSPEC, "/C" and the command. When nothing could be started, the one
    // it would have been given.
    std::vector<std::string> arguments = {};
    bool succeeded() const { return signal == 0 && exitStatus == 0 && startFailure.empty(); }
    bool operator==(const CommandEnding&) const = default;
};

// From a status as waitpid gives it.
CommandEnding endingFromWaitStatus(int status);

// The signal's name as the shell's kill -l shows it with the SIG prefix ("SIGKILL"), or
// "SIG" and the number for one without a name.
std::string signalName(int signal);

// Why a command that did not succeed failed, as the screen and the run log both tell it:
// "cannot start: REASON", "killed by signal SIGKILL" or "exit status 1".
std::string failureReason(const CommandEnding& ending);

}  // namespace doomtools::picbatch
