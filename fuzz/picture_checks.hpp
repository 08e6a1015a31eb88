#pragma once
// What every picture a reader returns must be, whatever the bytes it came from: a size that
// its pixels fill exactly, within the pixel limit, and indices that are palette entries or the
// transparent mark.

#include "breach.hpp"
#include "pictures/images.hpp"

namespace dmgraph::fuzz {

using picbatch::fuzz::require;

inline void checkShape(int width, int height, std::size_t pixels) {
    require(width >= 0 && height >= 0, "a negative side");
    require(width == 0 || height == 0 || withinPictureLimit(width, height),
            "past the picture size limit");
    require(pixels == static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
            "pixels that do not fill the size");
}

inline void checkPicture(const IndexedPicture& picture) {
    checkShape(picture.width, picture.height, picture.pixels.size());
    for (std::int16_t pixel : picture.pixels) {
        require(pixel == transparentPixel || (pixel >= 0 && pixel <= 255), "no palette index");
    }
}

inline void checkImage(const RgbImage& image) {
    checkShape(image.width, image.height, image.pixels.size());
    require(image.transparent.empty() || image.transparent.size() == image.pixels.size(),
            "transparency flags that do not fill the size");
}

}  // namespace dmgraph::fuzz
