#include "picbatch/run_record.hpp"

namespace doomtools::picbatch {
void startRunRecord(Program& program) {
    program.state.runUnrecorded = true;
    program.state.runStarted = std::chrono::steady_clock::now();
}

void recordEntry(Program& program, const CommandEnding& ending, std::chrono::nanoseconds took) {
    if (!program.machine.keepsRunLog()) return;
    const BatchState& state = program.state;
    program.machine.appendToRunLog(entryLogLine({.ended = WallClock::now(),
                                                 .mode = state.mode,
                                                 .entry = state.imageName,
                                                 .ending = ending,
                                                 .took = took}));
}

void recordRunEnd(Program& program, RunEnd end, std::string detail) {
    BatchState& state = program.state;
    if (!state.runUnrecorded) return;
    state.runUnrecorded = false;
    if (!program.machine.keepsRunLog()) return;
    // The row a handler showed below its text is the message; a read failure's words are its
    // result as well ("read failure: input/output error").
    const FailureReason& reason = program.trap.reason;
    if (end == RunEnd::readFailure) detail = reason.why;
    program.machine.appendToRunLog(
        runLogLine({.ended = WallClock::now(),
                    .mode = state.mode,
                    .listName = state.listName,
                    .worked = static_cast<long>(state.workedCount),
                    .done = static_cast<long>(state.doneCount),
                    .failed = static_cast<long>(state.failedCount),
                    .end = end,
                    .detail = std::move(detail),
                    .took = std::chrono::steady_clock::now() - state.runStarted,
                    .message = reason.line()}));
}

}  // namespace doomtools::picbatch
