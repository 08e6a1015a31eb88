/*
 * Chooses a colour mode and finds the nearest colour a terminal can show in the two indexed ones.
 * Both searches compare squared distances against a fixed table, xtermColours or consoleColours,
 * and on a tie keep the lower index.
 */
#include "dmgraph/terminal_colours.hpp"

#include <array>

namespace doomtools::dmgraph {
namespace {

// xterm's colours 16 to 231 are every mix of these six levels of red, green and blue
// (16 + 36 r + 6 g + b); 232 to 255 are greys from 8 in steps of 10.
constexpr std::array<std::uint8_t, 6> cubeLevels{0, 95, 135, 175, 215, 255};
// Indices below 16 are left out of the search, because terminals commonly let their user recolour
// them.
constexpr int cubeFirstIndex = 16;
constexpr int greyFirstIndex = 232;
constexpr int greyFirstLevel = 8;
constexpr int greyStep = 10;
constexpr int greyCount = 24;

// The Linux console's default colours: its VGA text palette, where 170 and 85 make the dark
// and bright halves and brown stands where a dark yellow would.
constexpr std::array<Rgb, 16> consoleColours{{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};

struct ModeWord {
    std::string_view word;
    ColourMode mode;
};
constexpr std::array<ModeWord, 3> modeWords{{
    {"16", ColourMode::console16},
    {"256", ColourMode::xterm256},
    {"24bit", ColourMode::direct},
}};

constexpr std::array<std::string_view, 2> directColorTerms{"truecolor", "24bit"};
constexpr std::string_view consoleTerm = "linux";

// Leaving out the square root keeps the order of distances. The largest result, black against
// white, is 3 * 255 * 255 = 195075 and fits an int.
int squaredDistance(Rgb a, Rgb b) {
    int red = a.red - b.red;
    int green = a.green - b.green;
    int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Entry i is terminal colour i + 16. Blue must vary fastest and red slowest to match the
// terminal's numbering: full red is entry 5 * 36 = 180, so colour 196.
constexpr std::array<Rgb, 256 - cubeFirstIndex> xtermColours = [] {
    std::array<Rgb, 256 - cubeFirstIndex> colours{};
    std::size_t i = 0;
    for (std::uint8_t red : cubeLevels) {
        for (std::uint8_t green : cubeLevels) {
            for (std::uint8_t blue : cubeLevels) colours[i++] = {red, green, blue};
        }
    }
    for (int grey = 0; grey < greyCount; ++grey) {
        auto level = static_cast<std::uint8_t>(greyFirstLevel + grey * greyStep);
        colours[i++] = {level, level, level};
    }
    return colours;
}();
// The greys follow the cube directly in the table, which is right only if the cube ends where they
// begin: 16 + 6 * 6 * 6 = 232.
static_assert(cubeFirstIndex + cubeLevels.size() * cubeLevels.size() * cubeLevels.size() ==
              greyFirstIndex);

}  // namespace

// colorTerm is tested first, so "truecolor" gives direct colour even when term is "linux".
// Anything unrecognised, empty values included, gets the 256 colours.
ColourMode colourModeFor(std::string_view colorTerm, std::string_view term) {
    for (std::string_view direct : directColorTerms) {
        if (colorTerm == direct) return ColourMode::direct;
    }
    return term == consoleTerm ? ColourMode::console16 : ColourMode::xterm256;
}

std::optional<ColourMode> colourModeNamed(std::string_view word) {
    for (const ModeWord& entry : modeWords) {
        if (entry.word == word) return entry.mode;
    }
    return std::nullopt;
}

std::uint8_t nearestXtermColour(Rgb colour) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < xtermColours.size(); ++i) {
        // Only a strictly nearer colour replaces the best: (4, 4, 4) is as far from black as from
        // the first grey, and stays with black, colour 16.
        if (squaredDistance(colour, xtermColours[i]) < squaredDistance(colour, xtermColours[best]))
            best = i;
    }
    return static_cast<std::uint8_t>(cubeFirstIndex + best);
}

// The mask keeps any index inside the table, so 16 wraps round to 0.
Rgb consoleColour(int index) {
    return consoleColours[static_cast<std::size_t>(index & 15)];
}

// count limits the search to the first entries and should be at most 16, past which the colours
// repeat. With 8, only the dark half is open: (255, 85, 85) gets 3, brown, but with 16 it gets its
// exact match, 9.
int nearestConsoleColour(Rgb colour, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (squaredDistance(colour, consoleColour(i)) <
            squaredDistance(colour, consoleColour(best)))
            best = i;
    }
    return best;
}

// Tells how much a limited palette costs, as a squared distance: for (255, 85, 85) it is 14450
// with 8 colours and 0 with 16.
int consoleMiss(Rgb colour, int count) {
    return squaredDistance(colour, consoleColour(nearestConsoleColour(colour, count)));
}

}  // namespace doomtools::dmgraph
