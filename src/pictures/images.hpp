#pragma once
// A picture in the two forms the tool moves between: palette indices, as the WAD holds them,
// and colours, as picture files hold them. Pixels are stored row by row from the top left.

#include <cstdint>
#include <vector>

#include "pictures/rgb.hpp"

namespace dmgraph {

// What a pixel of an indexed picture holds where nothing is drawn.
inline constexpr std::int16_t transparentPixel = -1;

struct IndexedPicture {
    int width = 0;
    int height = 0;
    // Where the picture's origin lies: pixels left of it and above it. Often negative.
    int leftOffset = 0;
    int topOffset = 0;
    std::vector<std::int16_t> pixels;  // palette index 0-255, or transparentPixel
    bool operator==(const IndexedPicture&) const = default;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    std::vector<bool> transparent;  // empty, or one flag per pixel
    bool operator==(const RgbImage&) const = default;
};

}  // namespace dmgraph
