#pragma once
// The statement check and the ways the program ends or starts over.

#include <functional>
#include <optional>

#include "base/run_error.hpp"
#include "picbatch/machine.hpp"
#include "picbatch/trap.hpp"

namespace doomtools::picbatch {

// One waiting key string, or empty; never waits. A typed character the PC character set
// lacks is dropped.
Text pollKeyboard(Machine& machine);

// Blocks until a key is there and takes it, acting on the statement check while it waits.
Key waitForKey(Machine& machine);

// The next key as the keyboard device delivers it to a reader: its key string; characters the
// PC character set lacks are skipped.
Text readKeyboardDevice(Machine& machine);

// Acts on the break, pause and printer-echo keys. Returns, except after a break.
void statementCheck(Machine& machine);

// A break: "*Break*" at the cursor, then the end of the program.
[[noreturn]] void breakProgram(Machine& machine);

// The untrapped-error report, then the end of the program.
[[noreturn]] void fatalError(Machine& machine, const RunError& error, std::optional<int> section);

// The normal end: no message, no key wait.
[[noreturn]] void endProgram(Machine& machine);

// Closes every file, empties the program's values through `clearProgramValues` and disarms
// the handler. The screen and the keys typed ahead stay as they are.
void restartProgram(Machine& machine, TrapState& trap,
                    const std::function<void()>& clearProgramValues);

}  // namespace doomtools::picbatch
