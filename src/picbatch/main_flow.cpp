#include "picbatch/main_flow.hpp"

#include <array>
#include <cstddef>

#include "picbatch/batch_run.hpp"
#include "picbatch/dialogue.hpp"
#include "picbatch/error_report.hpp"

namespace doomtools::picbatch {
namespace {

// One row a step: what it runs and the section number its untrapped-error report names
// (none for the start screen). The rows are in the order of ProgramStep.
struct StepRow {
    ProgramStep id;
    NextStep (*run)(Program&);
    std::optional<int> section;
};

constexpr std::array<StepRow, 15> steps = {{
    {ProgramStep::startScreen, startScreen, std::nullopt},
    {ProgramStep::modeQuestion, modeQuestion, 10},
    {ProgramStep::directoryQuestion, directoryQuestion, 15},
    {ProgramStep::listQuestion, listQuestion, 20},
    {ProgramStep::formatQuestion, formatQuestion, 30},
    {ProgramStep::backgroundQuestion, backgroundQuestion, 30},
    {ProgramStep::farewell, farewell, 10},
    {ProgramStep::runSetup, runSetup, 5},
    {ProgramStep::haltCheck, haltCheck, 5},
    {ProgramStep::readEntry, readEntry, 40},
    {ProgramStep::pausePrompt, pausePrompt, 40},
    {ProgramStep::fileError, fileErrorHandler, 40},
    {ProgramStep::endOfList, endOfListHandler, 60},
    {ProgramStep::summary, summary, 50},
    {ProgramStep::finalPause, finalPause, 70},
}};

constexpr bool rowsInStepOrder() {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (static_cast<std::size_t>(steps[i].id) != i) return false;
    }
    return static_cast<std::size_t>(ProgramStep::finalPause) + 1 == steps.size();
}
static_assert(rowsInStepOrder(), "a step without its row, or a row out of order");

const StepRow& rowOf(ProgramStep step) {
    return steps[static_cast<std::size_t>(step)];
}

}  // namespace

NextStep runStep(Program& program, ProgramStep step) {
    try {
        return rowOf(step).run(program);
    } catch (const RunError& error) {
        switch (trapError(program.trap, error.number())) {
            case TrapTarget::fileError:
                program.trap.reason = error.reason();
                return ProgramStep::fileError;
            case TrapTarget::endOfList:
                program.trap.reason = error.reason();
                return ProgramStep::endOfList;
            case TrapTarget::none:
                break;
        }
        // Before the report and its key wait: the run ended when the error came.
        recordRunEnd(program, RunEnd::error, std::string(errorMessage(error.number())));
        fatalError(program.machine, error, rowOf(step).section);
    }
}

DialogueOutcome runDialogue(Program& program) {
    ProgramStep step = ProgramStep::startScreen;
    for (;;) {
        NextStep next = runStep(program, step);
        if (!next) return DialogueOutcome::quit;
        if (*next == ProgramStep::runSetup) return DialogueOutcome::startRun;
        step = *next;
    }
}

// A run that the program's own ending cuts short still gets its line.
void runBatch(Program& program) {
    ProgramStep step = ProgramStep::runSetup;
    try {
        while (NextStep next = runStep(program, step)) step = *next;
    } catch (const ProgramExit& exit) {
        if (exit.signal != 0) {
            recordRunEnd(program, RunEnd::signal, signalName(exit.signal));
        } else {
            recordRunEnd(program, RunEnd::breakKey);
        }
        throw;
    }
}

void runMainFlow(Machine& machine, FlowOptions options) {
    Program program(machine, options);
    for (;;) {
        if (runDialogue(program) == DialogueOutcome::quit) endProgram(machine);
        runBatch(program);
        restartProgram(machine, program.trap, [&] { program.state = BatchState{}; });
    }
}

}  // namespace doomtools::picbatch
