#pragma once
// How a child command ended, as its wait status tells it, and the last thing it said.

#include <string>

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
