#pragma once
// What every picture a reader returns must be, whatever the bytes it came from: a size that
// its pixels fill exactly, within the pixel limit, and indices that are palette entries or the
// transparent mark.

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "breach.hpp"
#include "pictures/images.hpp"
#include "pictures/picture_files.hpp"

namespace doomtools::dmgraph::fuzz {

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

inline bool isFlagged(const RgbImage& image, std::size_t pixel) {
    return !image.transparent.empty() && image.transparent[pixel];
}

// The image as a GIF (or a paletted PNG) of its own colours, the transparent pixels at the
// entry after them;
// none when that takes more than one table or an opaque pixel has the key colour, which
// the transparent entry would then swallow.
inline std::optional<PalettedPicture> asPalettedPicture(const RgbImage& image) {
    auto key = [](Rgb colour) { return std::make_tuple(colour.red, colour.green, colour.blue); };
    std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>, std::uint8_t> entries;
    PalettedPicture picture{image.width, image.height, {}, {}, std::nullopt};
    const std::size_t tableSize = image.transparent.empty() ? 256 : 255;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (isFlagged(image, i)) continue;
        const Rgb colour = image.pixels[i];
        if (!image.transparent.empty() && colour == keyColour) return std::nullopt;
        if (entries.contains(key(colour))) continue;
        if (entries.size() == tableSize) return std::nullopt;
        const auto index = static_cast<std::uint8_t>(entries.size());
        entries.emplace(key(colour), index);
        picture.palette.colours[index] = colour;
    }
    if (!image.transparent.empty())
        picture.transparentIndex = static_cast<std::uint8_t>(entries.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        picture.indices.push_back(isFlagged(image, i) ? *picture.transparentIndex
                                                      : entries.at(key(image.pixels[i])));
    }
    return picture;
}

}  // namespace doomtools::dmgraph::fuzz
