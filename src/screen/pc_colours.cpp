#include "screen/pc_colours.hpp"

#include <array>

namespace doomtools::picbatch {
namespace {

// One table serves both ways: swapping red and blue, and cyan and yellow (brown), is its
// own inverse.
constexpr std::array<int, brightHalf> swappedHue = {0, 4, 2, 6, 1, 5, 3, 7};

int otherNumbering(int colour) {
    const int hue = swappedHue[static_cast<std::size_t>(colour % brightHalf)];
    return isBright(colour) ? hue + brightHalf : hue;
}

// The dark colours are two thirds of full strength, brown with its green halved; the bright
// ones add a third to every part.
constexpr std::array<Rgb, paletteSize> palette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

long squaredDistance(Rgb a, Rgb b) {
    const long red = a.red - b.red;
    const long green = a.green - b.green;
    const long blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

}  // namespace

int terminalColourOf(int pcColour) {
    return otherNumbering(pcColour);
}

int pcColourOf(int terminalColour) {
    return otherNumbering(terminalColour);
}

Rgb paletteRgb(int pcColour) {
    return palette[static_cast<std::size_t>(pcColour)];
}

int nearestPcColour(Rgb colour) {
    int best = 0;
    long bestDistance = squaredDistance(colour, palette[0]);
    for (int candidate = 1; candidate < paletteSize; ++candidate) {
        const long distance = squaredDistance(colour, paletteRgb(candidate));
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace doomtools::picbatch
