// The attribute byte built and taken apart, the terminal's numbering of the sixteen colours,
// and the nearest PC colour to an RGB colour.

#include "screen/pc_colours.hpp"

#include <gtest/gtest.h>

#include <set>

namespace doomtools::picbatch {
namespace {

using namespace colours;

struct AttributeCase {
    int text;
    int background;
    bool blink;
    int attribute;
};

// The text colour fills the low four bits, the background bits 4 to 6 and blink bit 7. Yellow (14)
// on blue (1) gives 0x1E, and blinking yellow on black gives 0x0E + 0x80 = 0x8E. Each row is also
// taken apart again, so a mistake made alike in both directions still shows against the byte.
TEST(PcColoursTest, AttributeBytePlacesTextBackgroundAndBlink) {
    const AttributeCase cases[] = {
        {lightGrey, black, false, 0x07},      {yellow, blue, false, 0x1E},
        {lightRed, black, false, 0x0C},       {yellow, black, true, 0x8E},
        {black, black, true, 0x80},           {black, lightGrey, false, 0x70},
        {brightWhite, lightGrey, true, 0xFF},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.text << " on " << c.background << " blink " << c.blink);
        const std::uint8_t attribute = makeAttribute(c.text, c.background, c.blink);
        EXPECT_EQ(attribute, c.attribute);
        EXPECT_EQ(textColourOf(attribute), c.text);
        EXPECT_EQ(backgroundOf(attribute), c.background);
        EXPECT_EQ(blinks(attribute), c.blink);
    }
}

// Blink owns the top bit, which leaves the background three: light blue (9) loses its 8 and
// becomes blue (1). Comparing whole bytes also catches that 8 spilling into the blink bit, as 0x9E
// instead of 0x1E.
TEST(PcColoursTest, BrightBackgroundShowsAsItsDarkHalf) {
    EXPECT_EQ(makeAttribute(yellow, lightBlue), makeAttribute(yellow, blue));
    EXPECT_EQ(backgroundOf(makeAttribute(yellow, brightWhite)), lightGrey);
}

TEST(PcColoursTest, EveryByteComesApartAndBackTogether) {
    // The counter is an int because a std::uint8_t would wrap to 0 after 255 and the loop would
    // never end.
    for (int value = 0; value < 256; ++value) {
        const auto attribute = static_cast<std::uint8_t>(value);
        EXPECT_EQ(
            makeAttribute(textColourOf(attribute), backgroundOf(attribute), blinks(attribute)),
            attribute)
            << value;
    }
}

struct NumberingCase {
    int pc;
    int terminal;  // 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white
};

// The PC keeps blue in bit 0 and red in bit 2, the terminal the other way round; green and the
// bright bit stay put. So cyan goes from 3 to 6 and light blue from 9 to 12, while green remains
// 2.
TEST(PcColoursTest, TerminalNumbersTheHuesInItsOwnOrder) {
    const NumberingCase cases[] = {
        {black, 0},      {blue, 4},     {green, 2},     {cyan, 6},         {red, 1},
        {magenta, 5},    {brown, 3},    {lightGrey, 7}, {darkGrey, 8},     {lightBlue, 12},
        {lightCyan, 14}, {lightRed, 9}, {yellow, 11},   {brightWhite, 15},
    };
    for (const NumberingCase& c : cases) {
        EXPECT_EQ(terminalColourOf(c.pc), c.terminal) << c.pc;
        EXPECT_EQ(pcColourOf(c.terminal), c.pc) << c.terminal;
    }
}

TEST(PcColoursTest, NumberingsAreOneToOne) {
    std::set<int> seen;
    for (int colour = 0; colour < paletteSize; ++colour) {
        const int terminal = terminalColourOf(colour);
        EXPECT_EQ(pcColourOf(terminal), colour);
        // The bright half is 8 to 15 in both numberings, so isBright must answer alike for either
        // number.
        EXPECT_EQ(isBright(terminal), isBright(colour)) << colour;
        seen.insert(terminal);
    }
    // A number given twice would leave the set smaller than the palette.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(paletteSize));
}

struct NearestCase {
    Rgb colour;
    int nearest;
};

TEST(PcColoursTest, NearestColourOfAnyRgb) {
    for (int colour = 0; colour < paletteSize; ++colour) {
        EXPECT_EQ(nearestPcColour(paletteRgb(colour)), colour) << colour;
    }
    // Grey 128 is 42 a channel from light grey (170) and 43 from dark grey (85), so it only just
    // goes to the lighter one.
    const NearestCase cases[] = {
        {{0, 0, 160}, blue},          {{250, 250, 0}, yellow}, {{100, 50, 0}, brown},
        {{128, 128, 128}, lightGrey}, {{0, 0, 85}, black},  // as near to blue: the lower number
                                                            // wins
    };
    for (const NearestCase& c : cases) {
        EXPECT_EQ(nearestPcColour(c.colour), c.nearest)
            << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
    }
}

}  // namespace
}  // namespace doomtools::picbatch
