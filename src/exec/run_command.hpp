#pragma once
// Runs one command text through the command interpreter, on the program's own screen, and
// returns when the interpreter has ended.

#include "base/text.hpp"
#include "exec/child_host.hpp"
#include "exec/child_process.hpp"

namespace picbatch {

// Over 124 characters: error 5, with nothing started and the console untouched. Otherwise
// the console is handed to the child (releaseForChild) and taken back where the child left
// the cursor (reclaimFromChild). An interpreter that cannot be started raises error 7 when
// the system lacked memory or processes, error 5 otherwise, both once the console is back.
// The command's own result is never looked at. The console is shown as soon as the child
// has started, so that what the program wrote before it is on the screen while a quiet
// child works. `openEnded` gives the descriptor that tells the child's end.
void runCommand(const Text& command, ChildHost& host, ProcessFdOpener openEnded = openProcessFd);

}  // namespace picbatch
