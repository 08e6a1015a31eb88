#include "dmgraph/palette_indices.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr int paletteSize = 256;

struct Twin {
    std::uint8_t freed;  // the index given up
    std::uint8_t kept;   // the lower index of the same colour that takes its pixels
};

std::optional<Twin> highestTwin(const Palette& palette) {
    for (int index = paletteSize - 1; index > 0; --index) {
        auto begin = palette.colours.begin();
        auto lower = std::find(begin, begin + index, palette.colours[index]);
        if (lower != begin + index) {
            return Twin{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(lower - begin)};
        }
    }
    return std::nullopt;
}

}  // namespace

PaletteIndices indicesWithTransparency(const IndexedPicture& picture, const Palette& palette,
                                       std::string_view format) {
    std::array<bool, paletteSize> used{};
    bool anyTransparent = false;
    for (std::int16_t pixel : picture.pixels) {
        if (pixel == transparentPixel) {
            anyTransparent = true;
        } else if (pixel >= 0 && pixel < paletteSize) {
            used[static_cast<std::size_t>(pixel)] = true;
        } else {
            throw std::invalid_argument("a pixel is neither a palette index nor transparent");
        }
    }
    PaletteIndices gif;
    if (!anyTransparent) {
        gif.indices = indicesFilled(picture, 0);
        return gif;
    }
    auto unused = std::find(used.begin(), used.end(), false);
    if (unused != used.end()) {
        gif.transparentIndex = static_cast<std::uint8_t>(unused - used.begin());
        gif.indices = indicesFilled(picture, *gif.transparentIndex);
        return gif;
    }
    std::optional<Twin> twin = highestTwin(palette);
    if (!twin) {
        throw FormatError(
            "the picture uses all 256 palette colours, none of them twice, which "
            "leaves a " +
            std::string(format) + " no index for transparent pixels; extract it with -b or as PPM");
    }
    gif.transparentIndex = twin->freed;
    gif.indices = indicesFilled(picture, twin->freed);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (picture.pixels[i] == twin->freed) gif.indices[i] = twin->kept;
    }
    return gif;
}

std::vector<std::uint8_t> indicesFilled(const IndexedPicture& picture, std::uint8_t fill) {
    auto indexOf = [fill](std::int16_t pixel) {
        return pixel == transparentPixel ? fill : static_cast<std::uint8_t>(pixel);
    };
    std::vector<std::uint8_t> indices(picture.pixels.size());
    // Blocks of a fixed length, each made in a local array, are turned into vector code even
    // at -O2; written straight to the output, a byte store could alias the pixels still to be
    // read, and the loop stays a pixel at a time, several times slower for a large picture.
    constexpr std::size_t block = 16;
    const std::int16_t* pixels = picture.pixels.data();
    std::size_t whole = indices.size() - indices.size() % block;
    for (std::size_t start = 0; start < whole; start += block) {
        std::array<std::uint8_t, block> filled;
        for (std::size_t i = 0; i < block; ++i) filled[i] = indexOf(pixels[start + i]);
        std::copy(filled.begin(), filled.end(),
                  indices.begin() + static_cast<std::ptrdiff_t>(start));
    }
    for (std::size_t i = whole; i < indices.size(); ++i) indices[i] = indexOf(pixels[i]);
    return indices;
}

}  // namespace doomtools::dmgraph
