#pragma once
// The program's main flow: dialogue, batch run and restart, over and over, until the user
// leaves at the first question. Errors raised by a step are trapped here.

#include "picbatch/program.hpp"

namespace doomtools::picbatch {

DialogueOutcome runDialogue(Program& program);
void runBatch(Program& program);

// Runs one step. A run-time error it raises goes to the armed handler's step, or ends the
// program with the report.
NextStep runStep(Program& program, ProgramStep step);

// Never returns: the program ends through exitProgram.
[[noreturn]] void runMainFlow(Machine& machine, FlowOptions options = {});

}  // namespace doomtools::picbatch
