#pragma once
// Every answer of the dialogue and every value of a batch run. One record for the whole
// program run; the restart empties it.

#include <chrono>

#include "base/text.hpp"
#include "picbatch/batch_mode.hpp"
#include "picbatch/run_log_line.hpp"

namespace doomtools::picbatch {

struct BatchState {
    Text key;                             // the last key string polled at a single-key question
    BatchMode mode = BatchMode::extract;  // the first question's answer
    Text imageDir;                        // empty (current directory) or ending in a backslash
    Text listName;                        // the typed list name with ".DIR" appended
    Text imageFormat;                     // "PPM", "GIF", or "PNG" when it is offered
    Text backgroundFlag;                  // "-b" or empty
    Text imageName;                       // the current list entry
    Text commandLine;                     // the command built for one picture
    float workedCount = 0;
    float doneCount = 0;
    float failedCount = 0;  // entries whose tool run failed, counted in workedCount only
    // From the run's start until its line is in the run log: an ending after that (a break
    // in the final pause) belongs to no run.
    bool runUnrecorded = false;
    RunEnd runEnd = RunEnd::endOfList;  // as the summary tells it
    std::chrono::steady_clock::time_point runStarted{};
};

}  // namespace doomtools::picbatch
