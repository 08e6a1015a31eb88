/*
 * Turns the bytes of an X window dump into an RgbImage, and throws std::runtime_error for a form
 * it cannot decode or sizes that do not add up. readXwd checks the header fields against each
 * other and against the file's length, loads the colour table when pixels are indices, and last
 * walks the rows. The checks must stay ahead of the loops, since bigEndian and the pixel loop
 * index the span with no bounds test of their own.
 */
#include "tests/dmgraph/xwd_image.hpp"

#include <bit>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace doomtools::dmgraph::test {
namespace {

// The header's fields, in the order the file holds them.
enum Field : std::size_t {
    headerSize,
    fileVersion,
    pixmapFormat,
    pixmapDepth,
    pixmapWidth,
    pixmapHeight,
    xOffset,
    byteOrder,
    bitmapUnit,
    bitmapBitOrder,
    bitmapPad,
    bitsPerPixel,
    bytesPerLine,
    visualClass,
    redMask,
    greenMask,
    blueMask,
    bitsPerRgb,
    colormapEntries,
    colourCount,
    // Set by hand, as the header runs on past the last field named here: 25 fields of 4 bytes make
    // 100 bytes.
    fieldCount = 25,
};
constexpr std::uint32_t version = 7;
constexpr std::uint32_t zPixmap = 2;
constexpr std::uint32_t lsbFirst = 0;
constexpr std::uint32_t trueColor = 4;
constexpr std::uint32_t directColor = 5;
constexpr std::size_t colourEntrySize = 12;  // pixel, red, green, blue, flags, pad

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// Moves the masked bits down to bit 0 and scales them from 0..top to 0..255, rounding to nearest.
// With mask 0x07E0 and a field value of 32, shift is 5 and top is 63, so the result is (8160 + 31)
// / 63 = 130. An empty mask is refused because top would be 0, the divisor.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) throw std::runtime_error("XWD: a colour mask is empty");
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint64_t value = (pixel & mask) >> shift;
    const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

}  // namespace

RgbImage readXwd(std::span<const std::uint8_t> file) {
    if (file.size() < fieldCount * 4) throw std::runtime_error("XWD: shorter than its header");
    auto field = [&](Field which) { return bigEndian(file, which * 4, 4); };
    if (field(fileVersion) != version || field(pixmapFormat) != zPixmap) {
        throw std::runtime_error("XWD: not a version 7 ZPixmap dump");
    }
    const std::uint32_t width = field(pixmapWidth);
    const std::uint32_t height = field(pixmapHeight);
    if (!withinPictureLimit(width, height)) throw std::runtime_error("XWD: a size out of range");
    const std::uint32_t bits = field(bitsPerPixel);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw std::runtime_error("XWD: " + std::to_string(bits) + " bits per pixel");
    }
    const std::size_t pixelBytes = bits / 8;
    const std::uint32_t visual = field(visualClass);
    if (visual == directColor || visual > directColor) {
        throw std::runtime_error("XWD: visual class " + std::to_string(visual));
    }
    const std::size_t skip = field(xOffset);
    const std::size_t line = field(bytesPerLine);
    // Pixels left of the picture take room too: a row must hold skip + width of them, though only
    // the last width are read.
    if (line < (skip + width) * pixelBytes) throw std::runtime_error("XWD: rows too short");
    const std::size_t colours = field(colourCount);
    const std::size_t start = field(headerSize);
    if (start < fieldCount * 4) throw std::runtime_error("XWD: header size too small");
    const std::size_t pixelsAt = start + colours * colourEntrySize;
    // The first test keeps the subtraction from wrapping below zero. Each row counts with its
    // padding, the last one too.
    if (file.size() < pixelsAt || (file.size() - pixelsAt) / line < height) {
        throw std::runtime_error("XWD: shorter than its pixels");
    }

    // The colour table, for the visuals whose pixels are indices; its values are 16-bit.
    std::vector<std::optional<Rgb>> table;
    if (visual != trueColor) {
        // One slot for each value a pixel can take, 256 at 8 bits, so table[pixel] below stays in
        // range. A slot left empty marks a value the file gives no colour for.
        table.resize(std::size_t{1} << bits);
        for (std::size_t i = 0; i < colours; ++i) {
            const std::size_t at = start + i * colourEntrySize;
            const std::uint32_t pixel = bigEndian(file, at, 4);
            if (pixel >= table.size()) continue;
            // The high byte of each 16-bit value becomes the channel: 0x1234 gives 0x12.
            table[pixel] = Rgb{static_cast<std::uint8_t>(file[at + 4]),
                               static_cast<std::uint8_t>(file[at + 6]),
                               static_cast<std::uint8_t>(file[at + 8])};
        }
    }

    const bool lowFirst = field(byteOrder) == lsbFirst;
    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.reserve(std::size_t{width} * height);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = pixelsAt + y * line + (skip + x) * pixelBytes;
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < pixelBytes; ++i) {
                // The pixel is gathered from its highest byte down, so with the low byte first the
                // index runs backwards: 3, 2, 1, 0 at 32 bits.
                const std::size_t byte = lowFirst ? pixelBytes - 1 - i : i;
                pixel = pixel << 8 | file[at + byte];
            }
            if (visual == trueColor) {
                image.pixels.push_back({channel(pixel, field(redMask)),
                                        channel(pixel, field(greenMask)),
                                        channel(pixel, field(blueMask))});
            } else if (table[pixel]) {
                image.pixels.push_back(*table[pixel]);
            } else {
                throw std::runtime_error("XWD: pixel " + std::to_string(pixel) +
                                         " is not in the colour table");
            }
        }
    }
    return image;
}

}  // namespace doomtools::dmgraph::test
