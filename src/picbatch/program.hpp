#pragma once
// The main program's own values and the machine it runs on, shared by its steps.

#include <chrono>
#include <optional>

#include "picbatch/batch_state.hpp"
#include "picbatch/machine.hpp"
#include "picbatch/machine_line_keys.hpp"
#include "picbatch/program_control.hpp"
#include "picbatch/program_step.hpp"
#include "picbatch/trap.hpp"

namespace picbatch {

struct Program {
    explicit Program(Machine& m) : machine(m), lineKeys(m) {}

    Machine& machine;
    MachineLineKeys lineKeys;
    BatchState state;
    TrapState trap;

    Console& console() { return machine.console(); }
    // Called at the start of every step and on each pass of every key loop.
    void check() { statementCheck(machine); }
};

// A step returns the step that follows, or nothing when its part of the flow is over.
using NextStep = std::optional<ProgramStep>;

// A pause of fixed wall-clock length that reads no key and shows nothing. It does not
// busy-wait: the machine sleeps, so the pause lasts as long on every machine.
void busyPause(Program& program, std::chrono::milliseconds length);

// Polls until `accepts` takes the key (upper-cased), checking statements on every pass and
// blocking on the keyboard while nothing is waiting.
template <typename Accepts>
void keyLoop(Program& program, Accepts accepts) {
    while (!accepts(upperCase(program.state.key))) {
        program.check();
        program.state.key = pollKeyboard(program.machine);
        program.check();
        // A dropped key may have more keys behind it: wait only when none is left.
        if (program.state.key.empty() && program.machine.keys().empty()) {
            program.machine.waitForInput();
        }
    }
}

}  // namespace picbatch
