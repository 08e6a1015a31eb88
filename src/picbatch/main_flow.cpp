#include "picbatch/main_flow.hpp"

#include "picbatch/batch_run.hpp"
#include "picbatch/dialogue.hpp"

namespace picbatch {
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
                return ProgramStep::fileError;
            case TrapTarget::endOfList:
                return ProgramStep::endOfList;
            case TrapTarget::none:
                break;
        }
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

void runBatch(Program& program) {
    ProgramStep step = ProgramStep::runSetup;
    while (NextStep next = runStep(program, step)) step = *next;
}

void runMainFlow(Machine& machine) {
    Program program(machine);
    for (;;) {
        if (runDialogue(program) == DialogueOutcome::quit) endProgram(machine);
        runBatch(program);
        restartProgram(machine, program.trap, [&] { program.state = BatchState{}; });
    }
}

}  // namespace picbatch
