#pragma once
// Small pictures and lumps the picture tests build themselves.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "pictures/images.hpp"

namespace doomtools::dmgraph::test {

// One string per row: '.' is a hole, any other character the palette index of its code.
inline IndexedPicture pictureFromRows(const std::vector<std::string>& rows, int leftOffset = 0,
                                      int topOffset = 0) {
    IndexedPicture picture;
    picture.height = static_cast<int>(rows.size());
    picture.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    picture.leftOffset = leftOffset;
    picture.topOffset = topOffset;
    for (const std::string& row : rows) {
        for (char pixel : row) {
            picture.pixels.push_back(pixel == '.' ? transparentPixel
                                                  : static_cast<std::uint8_t>(pixel));
        }
    }
    return picture;
}

struct Run {
    int start = 0;
    int length = 0;
};

// A picture whose columns are opaque exactly over the given runs of rows, each pixel's index
// made from its place so that misplaced pixels show.
inline IndexedPicture pictureFromRuns(int height, const std::vector<std::vector<Run>>& columns) {
    IndexedPicture picture;
    picture.width = static_cast<int>(columns.size());
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * height, transparentPixel);
    for (int x = 0; x < picture.width; ++x) {
        for (Run run : columns[x]) {
            for (int y = run.start; y < run.start + run.length; ++y) {
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                    static_cast<std::int16_t>((y * 7 + x * 31) % 256);
            }
        }
    }
    return picture;
}

inline void appendInt16(std::vector<std::uint8_t>& bytes, int value) {
    auto bits = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(bits));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
}

inline void appendUint32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A picture lump laid out by hand: the header, the column pointers as given (offsets from the
// start of the lump) and then the column bytes.
inline std::vector<std::uint8_t> handMadeLump(int width, int height,
                                              std::initializer_list<std::uint32_t> pointers,
                                              std::initializer_list<std::uint8_t> columnBytes,
                                              int leftOffset = 0, int topOffset = 0) {
    std::vector<std::uint8_t> lump;
    appendInt16(lump, width);
    appendInt16(lump, height);
    appendInt16(lump, leftOffset);
    appendInt16(lump, topOffset);
    for (std::uint32_t pointer : pointers) appendUint32(lump, pointer);
    lump.insert(lump.end(), columnBytes);
    return lump;
}

}  // namespace doomtools::dmgraph::test
