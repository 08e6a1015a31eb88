// Which colours a terminal is asked for: the mode its environment or --colours names, and the
// nearest entry of xterm's 256 colours and of the Linux console's 16.

#include "dmgraph/terminal_colours.hpp"

#include <gtest/gtest.h>

namespace doomtools::dmgraph {
namespace {

struct ModeCase {
    const char* colorTerm;
    const char* term;
    ColourMode mode;
};

TEST(ColourMode, FromTheEnvironment) {
    const ModeCase cases[] = {
        {"truecolor", "xterm-256color", ColourMode::direct},
        {"24bit", "xterm", ColourMode::direct},
        {"truecolor", "linux", ColourMode::direct},
        {"", "linux", ColourMode::console16},
        {"", "linux-16color", ColourMode::xterm256},
        {"", "screen", ColourMode::xterm256},
        {"", "tmux-256color", ColourMode::xterm256},
        {"", "", ColourMode::xterm256},
        {"yes", "xterm-256color", ColourMode::xterm256},
        {"TRUECOLOR", "xterm", ColourMode::xterm256},
    };
    for (const ModeCase& c : cases) {
        EXPECT_EQ(colourModeFor(c.colorTerm, c.term), c.mode)
            << "COLORTERM=" << c.colorTerm << " TERM=" << c.term;
    }
}

TEST(ColourMode, NamedByTheOption) {
    EXPECT_EQ(colourModeNamed("16"), ColourMode::console16);
    EXPECT_EQ(colourModeNamed("256"), ColourMode::xterm256);
    EXPECT_EQ(colourModeNamed("24bit"), ColourMode::direct);
    EXPECT_EQ(colourModeNamed("8"), std::nullopt);
    EXPECT_EQ(colourModeNamed("truecolor"), std::nullopt);
    EXPECT_EQ(colourModeNamed(""), std::nullopt);
}

struct NearestCase {
    Rgb colour;
    int index;
};

TEST(XtermColours, NearestOfCubeAndGreyRamp) {
    const NearestCase cases[] = {
        {{0, 0, 0}, 16},         // the cube's black, not the user's own colour 0
        {{255, 255, 255}, 231},  // the cube's white
        {{255, 0, 0}, 196},      // 16 + 36 * 5
        {{0, 255, 0}, 46},       // 16 + 6 * 5
        {{0, 0, 255}, 21},       // 16 + 5
        {{95, 135, 175}, 67},    // 16 + 36 + 12 + 3, levels 1, 2, 3
        {{8, 8, 8}, 232},        // the ramp's first grey
        {{238, 238, 238}, 255},  // its last
        {{128, 128, 128}, 244},  // a ramp grey nearer than the cube's 135
        {{3, 3, 3}, 16},         // nearer the cube's black than the ramp's 8
        {{115, 0, 0}, 52},       // halfway from 95 to 135: the lower index
        {{175, 130, 0}, 136},    // a mix of levels 3, 2, 0
        {{247, 247, 247}, 231},  // white is nearer than the ramp's 238
    };
    for (const NearestCase& c : cases) {
        EXPECT_EQ(nearestXtermColour(c.colour), c.index)
            << int{c.colour.red} << ", " << int{c.colour.green} << ", " << int{c.colour.blue};
    }
}

TEST(ConsoleColours, NearestOfSixteenOrOfTheDarkEight) {
    const struct {
        Rgb colour;
        int count;
        int index;
    } cases[] = {
        {{0, 0, 0}, 16, 0},       {{170, 0, 0}, 16, 1},    {{170, 85, 0}, 16, 3},
        {{170, 170, 170}, 16, 7}, {{85, 85, 85}, 16, 8},   {{255, 255, 255}, 16, 15},
        {{255, 255, 85}, 16, 11}, {{90, 90, 250}, 16, 12}, {{255, 255, 255}, 8, 7},
        {{255, 85, 85}, 8, 3},    {{85, 255, 255}, 8, 6},  {{200, 20, 20}, 8, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearestConsoleColour(c.colour, c.count), c.index)
            << int{c.colour.red} << ", " << int{c.colour.green} << ", " << int{c.colour.blue}
            << " of " << c.count;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
