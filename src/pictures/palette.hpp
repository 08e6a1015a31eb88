#pragma once
// The game's palette: the first of the palettes in PLAYPAL, and the mapping of colours to it.

#include <array>
#include <cstdint>
#include <span>

#include "pictures/images.hpp"
#include "pictures/rgb.hpp"

namespace doomtools::dmgraph {

struct Palette {
    std::array<Rgb, 256> colours{};
    bool operator==(const Palette&) const = default;
};

// The first 768 bytes of a PLAYPAL lump. FormatError when the lump is shorter.
Palette firstPalette(std::span<const std::uint8_t> playpal);

// Whether any entry has exactly this colour.
bool holds(const Palette& palette, Rgb colour);

// An exact match at its lowest index, otherwise the nearest colour by squared RGB distance,
// ties to the lowest index.
std::uint8_t nearestIndex(const Palette& palette, Rgb colour);

// Colours to indices: a transparent pixel stays transparent; every other is mapped by
// nearestIndex. Offsets are zero. std::invalid_argument when the pixels or flags do not match
// the size.
IndexedPicture toIndexed(const RgbImage& image, const Palette& palette);

// Where `previous`, the lump that `fresh` replaces, has at a pixel another index of exactly
// the colour `fresh` has there, `fresh` takes the lump's index: a colour at two indices (black
// at 0 and 247) then comes back at the one the lump had, not the lowest, so an unchanged picture
// goes out and back in byte for byte. Holes, and pixels that changed colour or were holes
// before, keep what `fresh` has; a picture of another size shares no pixels and is left alone.
void keepTwinIndices(IndexedPicture& fresh, const IndexedPicture& previous, const Palette& palette);

// Indices to colours: a transparent pixel becomes `hole` (the key colour or black) and is
// flagged transparent only when `hole` is the key colour: then `transparent` holds one flag per
// pixel, otherwise it is empty. std::invalid_argument when the pixels do not match the size or
// one is neither an index nor transparentPixel.
RgbImage toRgb(const IndexedPicture& picture, const Palette& palette, Rgb hole);

}  // namespace doomtools::dmgraph
