#pragma once
// Runs one command text, through the command interpreter when COMSPEC names one, on the
// program's own screen, and returns how it ended once it has.

#include "base/text.hpp"
#include "exec/child_host.hpp"
#include "exec/child_process.hpp"
#include "exec/program_lookup.hpp"
#include "exec/pseudo_terminal.hpp"

namespace doomtools::picbatch {

// Over 124 characters: error 5, with nothing started and the console untouched. Otherwise
// the console is handed to the child (releaseForChild) and taken back where the child left
// the cursor (reclaimFromChild). A tool not found on PATH, or found but not runnable, ends
// as a shell has it, with status 127 or 126, after one line saying so. A tool that cannot be
// started for another reason (no process to be had, no terminal, a refused exec) ends with
// the system's reason in startFailure. An interpreter named by COMSPEC that cannot be
// started, or an empty COMSPEC, raises error 5 or 7 once the console is back and a line has
// said why. Once the child has ended, what it left running is ended too, and what that
// wrote is thrown away. The console is shown as soon as the child has started, so that what
// the program wrote before it is on the screen while a quiet child works. `openEnded` gives
// the descriptor that tells the child's end. The ending names the file started and the
// argument vector it was given, taken from the very call that started it. The child runs on
// `terminal`, the tool found through `programs`, both kept for the commands that follow.
CommandEnding runCommand(const Text& command, ChildHost& host, ChildTerminal& terminal,
                         ProgramFinder& programs, ProcessFdOpener openEnded = openProcessFd);

}  // namespace doomtools::picbatch
