#pragma once
// Colours as the image files and the palette hold them.

#include <cstdint>

namespace doomtools::dmgraph {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour that stands for a transparent pixel in a picture file. No palette of the game
// has it, so an opaque pixel can never be mistaken for a hole.
inline constexpr Rgb keyColour{0, 255, 255};
inline constexpr Rgb black{0, 0, 0};

}  // namespace doomtools::dmgraph
