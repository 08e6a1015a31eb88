#pragma once
// A picture in the two forms the tool moves between: palette indices, as the WAD holds them,
// and colours, as picture files hold them. Pixels are stored row by row from the top left.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/rgb.hpp"

namespace doomtools::dmgraph {

// The largest picture the tool reads or writes, in a lump or in a file: every reader checks it
// before it allocates a pixel and every writer before it writes one, so that whatever the tool
// extracts it can put back. A picture lump's sides are 16-bit, but the game's pictures are at
// most a few hundred pixels a side (its screens 320 x 200) and the largest any mod needs a few
// thousand: 8192 a side leaves room for wide skies. The total, 2^24 pixels (4096 x 4096), keeps
// one picture in memory in all its forms (indices, colours, a file) near 150 MB, where a
// damaged lump claiming 8192 x 8192 would cost gigabytes.
inline constexpr int maxPictureSide = 8192;
inline constexpr long long maxPicturePixels = 1LL << 24;

constexpr bool withinPictureLimit(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= maxPictureSide && height <= maxPictureSide &&
           width * height <= maxPicturePixels;
}

// "too large: W x H pixels, ...", for a message that has named what is too large.
inline std::string pastPictureLimit(long long width, long long height) {
    return "too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, past the limit of " + std::to_string(maxPictureSide) + " a side and " +
           std::to_string(maxPicturePixels) + " pixels in all";
}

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

}  // namespace doomtools::dmgraph
