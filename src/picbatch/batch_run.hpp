#pragma once
// The batch run: one tool run per list entry, with its log, the halt prompt, the two
// handlers, the summary and the final pause.

#include "picbatch/program.hpp"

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

}  // namespace doomtools::picbatch
