/*
 * Turns a description of an image into the bytes of a PNG file and takes such files apart again. A
 * PngLayout holds plain samples; pngChunks packs and compresses them into a chunk list, and
 * pngFile frames that list. Lengths and CRCs are computed only in this last step, so a test can
 * alter, drop or reorder chunks before it and still get correct framing. To damage the framing
 * itself, a test changes the finished bytes, as withBadCrc does with the offsets chunksOf finds.
 * Layouts are not checked against PNG's rules.
 */
#pragma once
// PNG files built by hand for the tests, chunk by chunk with their CRCs, in every colour type,
// bit depth and interlacing, so that a test can also damage any byte of them.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pictures/rgb.hpp"

namespace doomtools::dmgraph::test {

using PngBytes = std::vector<std::uint8_t>;

struct PngChunk {
    std::string type;
    PngBytes data;
};

// Colour types as IHDR gives them.
inline constexpr int pngGrey = 0;
inline constexpr int pngRgb = 2;
inline constexpr int pngPaletted = 3;
inline constexpr int pngGreyAlpha = 4;
inline constexpr int pngRgba = 6;

// The samples must number at least width * height * channels, and each must fit the depth.
struct PngLayout {
    int width = 0;
    int height = 0;
    int depth = 8;
    int colourType = pngPaletted;
    bool interlaced = false;
    std::vector<unsigned> samples;  // row by row, every channel of a pixel in turn
    std::vector<Rgb> palette;       // PLTE, for a paletted image
    PngBytes transparency;          // tRNS as it is stored; empty: none
    // The x and y of a grAb chunk, which may be negative; without a value no such chunk is
    // written.
    std::optional<std::pair<std::int32_t, std::int32_t>> grab;
    bool grabAfterImage = false;
};

inline PngLayout pngLayout(int width, int height, int depth, int colourType,
                           std::vector<unsigned> samples, std::vector<Rgb> palette = {},
                           PngBytes transparency = {}) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.depth = depth;
    layout.colourType = colourType;
    layout.samples = std::move(samples);
    layout.palette = std::move(palette);
    layout.transparency = std::move(transparency);
    return layout;
}

// The layout is taken by value, so the caller's own stays as it was and calls can be nested around
// pngLayout.
inline PngLayout interlaced(PngLayout layout) {
    layout.interlaced = true;
    return layout;
}

inline PngLayout withGrab(PngLayout layout, std::int32_t x, std::int32_t y,
                          bool afterImage = false) {
    layout.grab = std::pair{x, y};
    layout.grabAfterImage = afterImage;
    return layout;
}

inline int pngChannels(int colourType) {
    switch (colourType) {
        case pngRgb:
            return 3;
        case pngGreyAlpha:
            return 2;
        case pngRgba:
            return 4;
        // Grey has one channel, and so has a paletted image, whose sample is the palette index.
        default:
            return 1;
    }
}

inline void putPngUint32(PngBytes& out, std::uint32_t value) {
    // Highest byte first, as PNG stores its numbers: 0x01020304 becomes 01 02 03 04. The shift is
    // signed so that it can drop to -8 and end the loop.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The rows of one (sub)image: a filter byte of 0, then the samples packed at the depth.
inline void appendScanlines(PngBytes& raw, const PngLayout& layout, int xStart, int yStart,
                            int xStep, int yStep) {
    const int channels = pngChannels(layout.colourType);
    for (int y = yStart; y < layout.height; y += yStep) {
        // A pass without columns must add nothing, not even filter bytes. In an image 4 wide, the
        // pass that starts at column 4 is such a one.
        if (xStart >= layout.width) return;
        raw.push_back(0);
        unsigned bits = 0;
        int count = 0;
        for (int x = xStart; x < layout.width; x += xStep) {
            for (int c = 0; c < channels; ++c) {
                // Rows are counted in the full image even during a pass. At width 3 in RGB, the
                // red of x 1, y 2 is sample (2 * 3 + 1) * 3 = 21. Too few samples make at() throw.
                unsigned sample = layout.samples.at(
                    static_cast<std::size_t>((y * layout.width + x) * channels + c));
                if (layout.depth == 16) {
                    raw.push_back(static_cast<std::uint8_t>(sample >> 8));
                    raw.push_back(static_cast<std::uint8_t>(sample));
                } else if (layout.depth == 8) {
                    raw.push_back(static_cast<std::uint8_t>(sample));
                } else {
                    // The leftmost pixel ends up in the highest bits: at depth 2 the samples 1, 2,
                    // 3, 0 give 0x6C. Nothing is masked, so a sample too big for the depth would
                    // spill into its neighbour. Depths 1, 2 and 4 divide 8, so the count meets 8
                    // exactly.
                    bits = bits << layout.depth | sample;
                    count += layout.depth;
                    if (count == 8) {
                        raw.push_back(static_cast<std::uint8_t>(bits));
                        bits = 0;
                        count = 0;
                    }
                }
            }
        }
        // Each row ends on a whole byte, with the unused low bits zero: 1, 0, 1 at depth 1 becomes
        // 101 shifted by 5, 0xA0.
        if (count > 0) raw.push_back(static_cast<std::uint8_t>(bits << (8 - count)));
    }
}

inline PngBytes compressed(const PngBytes& raw) {
    // The size goes in as the room available, enough for the worst case, and comes back as the
    // length used; the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    PngBytes out(size);
    if (compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    out.resize(size);
    return out;
}

inline PngBytes grabData(std::int32_t x, std::int32_t y) {
    PngBytes data;
    // The cast keeps negative offsets in two's complement: -1 is stored as FF FF FF FF.
    putPngUint32(data, static_cast<std::uint32_t>(x));
    putPngUint32(data, static_cast<std::uint32_t>(y));
    return data;
}

// IHDR, a grAb before the palette, PLTE, tRNS, one IDAT, a grAb after the image, IEND.
inline std::vector<PngChunk> pngChunks(const PngLayout& layout) {
    std::vector<PngChunk> chunks;
    PngBytes header;
    putPngUint32(header, static_cast<std::uint32_t>(layout.width));
    putPngUint32(header, static_cast<std::uint32_t>(layout.height));
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    header.insert(header.end(), {static_cast<std::uint8_t>(layout.depth),
                                 static_cast<std::uint8_t>(layout.colourType), 0, 0,
                                 static_cast<std::uint8_t>(layout.interlaced ? 1 : 0)});
    chunks.push_back({"IHDR", header});
    if (layout.grab && !layout.grabAfterImage) {
        chunks.push_back({"grAb", grabData(layout.grab->first, layout.grab->second)});
    }
    // Written whenever colours are given, whatever the colour type, and left out when a paletted
    // image has none.
    if (!layout.palette.empty()) {
        PngBytes palette;
        for (Rgb colour : layout.palette)
            palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
        chunks.push_back({"PLTE", palette});
    }
    if (!layout.transparency.empty()) chunks.push_back({"tRNS", layout.transparency});
    PngBytes raw;
    if (layout.interlaced) {
        // Adam7's passes as first column, first row, column step and row step. Together they visit
        // each pixel once: in an 8 by 8 image 1 + 1 + 2 + 4 + 8 + 16 + 32 = 64. All of them go
        // into one compressed stream.
        constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& pass : passes)
            appendScanlines(raw, layout, pass[0], pass[1], pass[2], pass[3]);
    } else {
        appendScanlines(raw, layout, 0, 0, 1, 1);
    }
    chunks.push_back({"IDAT", compressed(raw)});
    if (layout.grab && layout.grabAfterImage) {
        chunks.push_back({"grAb", grabData(layout.grab->first, layout.grab->second)});
    }
    chunks.push_back({"IEND", {}});
    return chunks;
}

inline constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The signature and the chunks, each with its length and CRC.
inline PngBytes pngFile(const std::vector<PngChunk>& chunks) {
    PngBytes file(std::begin(pngSignature), std::end(pngSignature));
    for (const PngChunk& chunk : chunks) {
        putPngUint32(file, static_cast<std::uint32_t>(chunk.data.size()));
        // The CRC covers the type and the data but not the length, so those two are joined first.
        // The type must be four characters, or every later field shifts.
        PngBytes typed(chunk.type.begin(), chunk.type.end());
        typed.insert(typed.end(), chunk.data.begin(), chunk.data.end());
        file.insert(file.end(), typed.begin(), typed.end());
        putPngUint32(file, static_cast<std::uint32_t>(
                               crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    }
    return file;
}

inline PngBytes pngFile(const PngLayout& layout) {
    return pngFile(pngChunks(layout));
}

struct FoundChunk {
    std::string type;
    std::size_t offset = 0;  // of its length field
    PngBytes data;
    bool crcMatches = false;
};

// The chunks of a file after its signature, as a reader independent of the tool's sees them.
inline std::vector<FoundChunk> chunksOf(std::span<const std::uint8_t> file) {
    std::vector<FoundChunk> found;
    // The signature is skipped without being compared.
    std::size_t at = 8;
    // Twelve bytes are the least a chunk takes: length, type and CRC around no data.
    while (at + 12 <= file.size()) {
        std::uint32_t length = std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
                               std::uint32_t{file[at + 2]} << 8 | file[at + 3];
        // A chunk running past the end stops the reading; those before it are still returned.
        if (at + 12 + length > file.size()) break;
        FoundChunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8), at,
                         PngBytes(file.begin() + at + 8, file.begin() + at + 8 + length), false};
        std::uint32_t stored = std::uint32_t{file[at + 8 + length]} << 24 |
                               std::uint32_t{file[at + 9 + length]} << 16 |
                               std::uint32_t{file[at + 10 + length]} << 8 | file[at + 11 + length];
        // A mismatch is only recorded, so damaged files can be examined too.
        chunk.crcMatches = stored == crc32(0, file.data() + at + 4, length + 4);
        found.push_back(chunk);
        at += 12 + length;
    }
    return found;
}

// The file with one bit of the named chunk's CRC flipped.
inline PngBytes withBadCrc(PngBytes file, const std::string& type) {
    for (const FoundChunk& chunk : chunksOf(file)) {
        if (chunk.type == type) {
            // The CRC follows the 8 bytes of length and type and the data; its first byte is
            // changed, in the first chunk of that type only.
            file[chunk.offset + 8 + chunk.data.size()] ^= 1;
            return file;
        }
    }
    // Returning the file unchanged would let a test with a mistyped name run on an undamaged file.
    throw std::invalid_argument("no chunk " + type);
}

}  // namespace doomtools::dmgraph::test
