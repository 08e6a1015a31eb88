#pragma once
// The main program's own values and the machine it runs on, shared by its steps.

#include <chrono>
#include <optional>

#include "picbatch/batch_state.hpp"
#include "picbatch/machine.hpp"
#include "picbatch/machine_line_keys.hpp"
#include "picbatch/program_control.hpp"
#include "picbatch/trap.hpp"

namespace doomtools::picbatch {

// The steps of the main flow: the dialogue's, then the batch run's. What each runs and the
// section its untrapped-error report names are its row of the table in main_flow.cpp.
enum class ProgramStep {
    startScreen,
    modeQuestion,
    directoryQuestion,
    listQuestion,
    formatQuestion,
    backgroundQuestion,
    farewell,
    runSetup,
    haltCheck,
    readEntry,
    pausePrompt,
    fileError,
    endOfList,
    summary,
    finalPause,
};

enum class DialogueOutcome { startRun, quit };

// What the program's arguments change in its flow. They hold for the whole program run: the
// restart keeps them.
struct FlowOptions {
    bool offersPng = false;  // the format question offers PNG beside PPM and GIF
};

struct Program {
    explicit Program(Machine& m, FlowOptions o = {}) : machine(m), lineKeys(m), options(o) {}

    Machine& machine;
    MachineLineKeys lineKeys;
    const FlowOptions options;
    BatchState state;
    TrapState trap;

    Console& console() { return machine.console(); }
    // The statement check (break, pause, printer echo keys), run at the start of every step
    // and on each pass of every key loop.
    void statementCheck() { picbatch::statementCheck(machine); }
    // Sleeps a fixed wall-clock length, reading no key and showing nothing.
    void sleepFor(std::chrono::milliseconds length) { machine.pauseFor(length); }
};

// A step returns the step that follows, or nothing when its part of the flow is over.
using NextStep = std::optional<ProgramStep>;

// Polls keys into state.key until `accepts` takes one (upper-cased), with the statement check
// on every pass, sleeping on the keyboard while no key waits.
template <typename Accepts>
void pollUntilAccepted(Program& program, Accepts accepts) {
    while (!accepts(upperCase(program.state.key))) {
        program.statementCheck();
        program.state.key = pollKeyboard(program.machine);
        program.statementCheck();
        // A dropped key may have more keys behind it: wait only when none is left.
        if (program.state.key.empty() && program.machine.keys().empty()) {
            program.machine.waitForInput();
        }
    }
}

}  // namespace doomtools::picbatch
