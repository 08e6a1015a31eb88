#pragma once
// The steps of the main flow: the dialogue's, then the batch run's.

#include <optional>

namespace doomtools::picbatch {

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

// The section number that an untrapped-error report names for a failure in this step; the
// start screen has none.
std::optional<int> reportNumber(ProgramStep step);

}  // namespace doomtools::picbatch
