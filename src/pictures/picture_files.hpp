#pragma once
// The picture files the tool reads and writes: PPM, GIF and PNG, all in memory.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pictures/images.hpp"
#include "pictures/palette.hpp"

namespace doomtools::dmgraph {

// Every reader checks the picture size limit (images.hpp) before it allocates a pixel, and
// every writer refuses a picture past it, so every file written can be read back.

// P6 or P3, any maxval from 1 to 65535 (scaled to 0-255 with rounding), comments wherever
// the header allows whitespace (and between P3's samples). Bytes after the raster are
// ignored. No transparency: every pixel opaque, transparent left empty. FormatError when
// damaged or short, or when its size is past the picture size limit.
RgbImage readPpm(std::span<const std::uint8_t> file);
// P6 with maxval 255. Transparency flags are ignored: the pixels already hold the hole colour.
// FormatError past the picture size limit.
std::vector<std::uint8_t> writePpm(const RgbImage& image);

// The first image of a GIF87a or GIF89a file, through its local colour table or the global
// one, at its own size: where it lies on the logical screen is ignored. Interlaced rows come
// in display order. When a Graphic Control Extension names a transparent index, `transparent`
// flags its pixels, which hold the key colour; otherwise `transparent` is empty. FormatError
// when damaged, truncated, past the picture size limit, or an index lies past its table.
RgbImage readGif(std::span<const std::uint8_t> file);

// A picture as the GIF and PNG writers take it: an index into the palette for each pixel, and
// the entry, if any, that stands for transparent pixels.
struct PalettedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    Palette palette;
    std::optional<std::uint8_t> transparentIndex;
};

// A GIF89a of one image whose 256-entry global table is the palette. With `transparentIndex`,
// that entry of the table is replaced by the key colour and a Graphic Control Extension names
// it. FormatError past the picture size limit.
std::vector<std::uint8_t> writeGif(const PalettedPicture& picture);

// A picture's offsets as a PNG's grAb chunk holds them: two signed 32-bit numbers, left then
// top, the same two as a picture lump's.
struct PictureOffsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    bool operator==(const PictureOffsets&) const = default;
};

// A PNG of any colour type and bit depth, interlaced or not, with the offsets of a grAb chunk
// that stands before the image data (one after it is ignored, as the game's ports ignore it).
// A pixel of alpha 0, whether from an alpha channel or tRNS, is flagged transparent and holds
// the key colour; `transparent` is empty when no pixel is. 16-bit samples are rounded to 8
// bits. FormatError when the file is damaged or truncated (every chunk's CRC is checked, to
// IEND's own), its chunks break the PNG order (one PLTE and one tRNS at most, PLTE before
// tRNS and both before the image data, none in a colour type that may not have it, the image
// data chunks consecutive), it holds more than 1000 chunks besides the image data, it is past
// the picture size limit, when a pixel is partly transparent, an index lies past the palette,
// a tRNS chunk does not fit the image, or a grAb chunk is not of 8 bytes or comes twice.
// What reading a picture file gives, whatever its format: the image and, from a PNG only, the
// offsets of its grAb chunk and whether it is animated.
struct PictureFile {
    RgbImage image;
    std::optional<PictureOffsets> offsets;
    // An APNG's: the image read is its default one, the animation's frames are left out.
    bool animated = false;
    bool operator==(const PictureFile&) const = default;
};
PictureFile readPng(std::span<const std::uint8_t> file);

// An 8-bit paletted PNG whose palette is `palette`. With `transparentIndex`, that entry is
// replaced by the key colour and made transparent by a tRNS chunk; with `offsets`, a grAb chunk
// holds them. FormatError past the picture size limit.
std::vector<std::uint8_t> writePng(const PalettedPicture& picture,
                                   std::optional<PictureOffsets> offsets = std::nullopt);

}  // namespace doomtools::dmgraph
