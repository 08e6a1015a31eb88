#include "exec/command_ending.hpp"

#include <sys/wait.h>

#include <cstring>

namespace doomtools::picbatch {

CommandEnding endingFromWaitStatus(int status) {
    if (WIFSIGNALED(status)) return {.exitStatus = 0, .signal = WTERMSIG(status)};
    return {.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0, .signal = 0};
}

std::string signalName(int signal) {
    // Real-time signals and numbers out of range have no abbreviation.
    if (const char* abbreviation = ::sigabbrev_np(signal)) return std::string("SIG") + abbreviation;
    return "SIG" + std::to_string(signal);
}

std::string failureReason(const CommandEnding& ending) {
    if (!ending.startFailure.empty()) return "cannot start: " + ending.startFailure;
    if (ending.signal != 0) return "killed by signal " + signalName(ending.signal);
    return "exit status " + std::to_string(ending.exitStatus);
}

}  // namespace doomtools::picbatch
