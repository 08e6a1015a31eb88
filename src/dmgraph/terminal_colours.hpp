#pragma once
// The colours a terminal can be asked for, and the nearest of them to a picture's colour.

#include <cstdint>
#include <optional>
#include <string_view>

#include "pictures/rgb.hpp"

namespace doomtools::dmgraph {

enum class ColourMode {
    console16,  // the Linux console's 16 colours, only the first 8 of them as a background
    xterm256,   // xterm's colour cube and grey ramp
    direct,     // 24-bit colour, each pixel as it is
};

// The mode a terminal draws in by its environment: 24-bit when COLORTERM is truecolor or
// 24bit, the 16 colours of TERM=linux, else xterm's 256, which GNU screen 4 and tmux without
// its RGB feature draw and nothing of them more. Empty values stand for unset ones.
ColourMode colourModeFor(std::string_view colorTerm, std::string_view term);
// The mode `--colours` names: 16, 256 or 24bit; none for another word.
std::optional<ColourMode> colourModeNamed(std::string_view word);

// The index, 16 to 255, of the colour nearest to `colour` by squared RGB distance in xterm's
// 6 x 6 x 6 cube and 24-step grey ramp, ties to the lowest index. Indices 0 to 15 are left
// out: every terminal lets its user set them to colours of their own.
std::uint8_t nearestXtermColour(Rgb colour);

// What the Linux console shows for its colours 0 to 15, in the terminal's order (black, red,
// green, brown, blue, magenta, cyan, grey, then the bright halves).
Rgb consoleColour(int index);
// The nearest of the console's first `count` colours (8 or 16) to `colour`, ties to the lowest
// index; the console draws only the first 8 as a background.
int nearestConsoleColour(Rgb colour, int count);
// How far `colour` lies from that nearest colour, as a squared RGB distance.
int consoleMiss(Rgb colour, int count);

}  // namespace doomtools::dmgraph
