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
                                                 .command = state.commandLine,
                                                 .ending = ending,
                                                 .took = took}));
}

void recordRunEnd(Program& program, RunEnd end, std::string detail) {
    BatchState& state = program.state;
    if (!state.runUnrecorded) return;
    state.runUnrecorded = false;
    if (!program.machine.keepsRunLog()) return;
    program.machine.appendToRunLog(
        runLogLine({.ended = WallClock::now(),
                    .mode = state.mode,
                    .listName = state.listName,
                    .worked = static_cast<long>(state.workedCount),
                    .done = static_cast<long>(state.doneCount),
                    .failed = static_cast<long>(state.failedCount),
                    .end = end,
                    .detail = std::move(detail),
                    .took = std::chrono::steady_clock::now() - state.runStarted}));
}

}  // namespace doomtools::picbatch
