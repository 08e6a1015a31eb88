#include "picbatch/program_step.hpp"

#include <array>
#include <utility>

namespace doomtools::picbatch {

std::optional<int> reportNumber(ProgramStep step) {
    using enum ProgramStep;
    static constexpr std::array<std::pair<ProgramStep, int>, 14> sections = {{
        {modeQuestion, 10},
        {farewell, 10},
        {directoryQuestion, 15},
        {listQuestion, 20},
        {formatQuestion, 30},
        {backgroundQuestion, 30},
        {runSetup, 5},
        {haltCheck, 5},
        {readEntry, 40},
        {pausePrompt, 40},
        {fileError, 40},
        {summary, 50},
        {endOfList, 60},
        {finalPause, 70},
    }};
    for (const auto& [candidate, number] : sections) {
        if (candidate == step) return number;
    }
    return std::nullopt;
}

}  // namespace doomtools::picbatch
