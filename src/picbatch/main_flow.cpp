#include "picbatch/main_flow.hpp"

#include "picbatch/batch_run.hpp"
#include "picbatch/dialogue.hpp"
#include "picbatch/error_report.hpp"
#include "picbatch/run_record.hpp"

namespace doomtools::picbatch {
namespace {

NextStep dispatch(Program& program, ProgramStep step) {
    switch (step) {
        case ProgramStep::startScreen:
            return startScreen(program);
        case ProgramStep::modeQuestion:
            return modeQuestion(program);
        case ProgramStep::directoryQuestion:
            return directoryQuestion(program);
        case ProgramStep::listQuestion:
            return listQuestion(program);
        case ProgramStep::formatQuestion:
            return formatQuestion(program);
        case ProgramStep::backgroundQuestion:
            return backgroundQuestion(program);
        case ProgramStep::farewell:
            return farewell(program);
        case ProgramStep::runSetup:
            return runSetup(program);
        case ProgramStep::haltCheck:
            return haltCheck(program);
        case ProgramStep::readEntry:
            return readEntry(program);
        case ProgramStep::pausePrompt:
            return pausePrompt(program);
        case ProgramStep::fileError:
            return fileErrorHandler(program);
        case ProgramStep::endOfList:
            return endOfListHandler(program);
        case ProgramStep::summary:
            return summary(program);
        case ProgramStep::finalPause:
            return finalPause(program);
    }
    return std::nullopt;
}

}  // namespace

NextStep runStep(Program& program, ProgramStep step) {
    try {
        return dispatch(program, step);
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
        fatalError(program.machine, error, reportNumber(step));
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
    } catch (const RunError& error) {
        recordRunEnd(program, RunEnd::error, std::string(errorMessage(error.number())));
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
