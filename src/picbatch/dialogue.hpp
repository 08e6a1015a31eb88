#pragma once
// The start screen and the questions, always at the same rows.

#include "picbatch/program.hpp"

namespace doomtools::picbatch {

inline constexpr std::string_view bannerTitle = "PICBATCH V1.0 Batch front end for DMGRAPH.EXE";

// The banner: the title between two groups of asterisks, centred in 80 columns.
Text bannerLine(std::string_view title);

NextStep startScreen(Program& program);
NextStep modeQuestion(Program& program);
NextStep directoryQuestion(Program& program);
NextStep listQuestion(Program& program);
NextStep formatQuestion(Program& program);
NextStep backgroundQuestion(Program& program);
NextStep farewell(Program& program);

}  // namespace doomtools::picbatch
