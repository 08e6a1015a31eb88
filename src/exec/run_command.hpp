#pragma once
// Runs one command text through the command interpreter, on the program's own screen, and
// returns when the interpreter has ended.

#include "base/text.hpp"
#include "exec/child_host.hpp"

namespace picbatch {

// Over 124 characters: error 5, with nothing started and the console untouched. Otherwise
// the console is handed to the child (releaseForChild) and taken back where the child left
// the cursor (reclaimFromChild). An interpreter that cannot be started raises error 7 when
// the system lacked memory or processes, error 5 otherwise, both once the console is back.
// The command's own result is never looked at.
void runCommand(const Text& command, ChildHost& host);

}  // namespace picbatch
