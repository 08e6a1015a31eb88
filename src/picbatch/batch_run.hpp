#pragma once
// The batch run: one tool run per list entry, with its log, the halt prompt, the two
// handlers, the summary and the final pause, and what it puts in the run log: a line as each
// entry's tool run ends, and one as the run ends, however it ends.

#include <chrono>
#include <string>

#include "exec/command_ending.hpp"
#include "picbatch/program.hpp"
#include "picbatch/run_log_line.hpp"

namespace doomtools::picbatch {

// The tool's command line for the current entry, from its nine pieces.
Text buildCommandLine(const BatchState& state);

NextStep runSetup(Program& program);
NextStep haltCheck(Program& program);
NextStep readEntry(Program& program);
NextStep pausePrompt(Program& program);
NextStep fileErrorHandler(Program& program);
NextStep endOfListHandler(Program& program);
NextStep summary(Program& program);
NextStep finalPause(Program& program);

// At the run's start, before its list is opened.
void startRunRecord(Program& program);
// The current entry, whose tool run ended so and took so long.
void recordEntry(Program& program, const CommandEnding& ending, std::chrono::nanoseconds took);
// The run's line with the summary's counts, unless the run has its line already.
void recordRunEnd(Program& program, RunEnd end, std::string detail = {});

}  // namespace doomtools::picbatch
