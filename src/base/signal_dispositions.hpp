#pragma once
// Which signals this process has taken away from their default action, or found away from it
// when it started. A process it starts must begin with every signal at its default, and
// setting back only these is far cheaper than setting back every signal while the program
// waits for the start. So every change of a signal's action goes through changeSignalAction().

#include <signal.h>

namespace doomtools {

// Looks at every signal's action as the program starts, before it changes any: an ignored
// signal outlives the exec that started the program. Once; later calls do nothing.
void recordStartDispositions();

// sigaction(), with the signal kept in the record.
int changeSignalAction(int signal, const struct sigaction* action, struct sigaction* previous);

// Ignores SIGXFSZ, whose default action kills a process that writes past its file-size limit
// (ulimit -f) in the middle of a write. Ignored, the write fails with EFBIG instead, and each
// write path reports and undoes it as it does a full disk. Recorded, so that a process started
// afterwards gets the default back.
void ignoreFileSizeSignal();

// The signals a new process must set back to their default: every one when the start was
// never recorded. Plain memory, so that it may be read between vfork and exec.
const sigset_t& signalsAwayFromDefault();

}  // namespace doomtools
