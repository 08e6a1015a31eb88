#pragma once
// The picture files the tool reads and writes: PPM and GIF, all in memory.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pictures/images.hpp"
#include "pictures/palette.hpp"

namespace dmgraph {

// P6 or P3, any maxval from 1 to 65535 (scaled to 0-255), comments before the maxval. No
// transparency: every pixel opaque, transparent left empty. FormatError when damaged or short.
RgbImage readPpm(std::span<const std::uint8_t> file);
// P6 with maxval 255. Transparency flags are ignored: the pixels already hold the hole colour.
std::vector<std::uint8_t> writePpm(const RgbImage& image);

// The first image of a GIF87a or GIF89a file, through its local colour table or the global
// one; pixels whose index is the Graphic Control Extension's transparent index are flagged
// transparent. FormatError when damaged, truncated or an index lies past its table.
RgbImage readGif(std::span<const std::uint8_t> file);

// A GIF89a of one image whose global table is the palette. With `transparentIndex`, that
// entry of the table is replaced by the key colour and a Graphic Control Extension names it.
struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    Palette palette;
    std::optional<std::uint8_t> transparentIndex;
};
std::vector<std::uint8_t> writeGif(const GifPicture& picture);

}  // namespace dmgraph
