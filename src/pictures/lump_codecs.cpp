#include "pictures/lump_codecs.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::size_t headerBytes = 8;
constexpr std::size_t pointerBytes = 4;
constexpr std::size_t postOverhead = 4;  // start, length and the two unused bytes
constexpr std::uint8_t columnEnd = 0xFF;
constexpr int maxPostLength = 128;
// A start byte of 255 would end the column, so absolute starts stop here.
constexpr int maxStartByte = 254;
constexpr std::uint64_t maxLumpBytes = std::numeric_limits<std::int32_t>::max();

struct PictureHeader {
    int width = 0;
    int height = 0;
    int leftOffset = 0;
    int topOffset = 0;
};

// What a walk over the columns does with each post when it only checks them.
struct NoDrawing {
    void operator()(int, int, std::span<const std::uint8_t>) const {}
};

std::int16_t readInt16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t readUint32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void writeInt16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    auto bits = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<std::uint8_t>(bits);
    bytes[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

void writeUint32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string sideProblem(const char* side, int value) {
    return "the picture's " + std::string(side) + ", " + std::to_string(value) +
           ", is outside 1 to " + std::to_string(maxPictureSide);
}

// What is wrong with the lump's header and column pointer table; empty when nothing.
std::string readHeader(std::span<const std::uint8_t> lump, PictureHeader& header) {
    if (lump.size() < headerBytes) {
        return "a picture needs an 8-byte header, the lump holds " + std::to_string(lump.size()) +
               " bytes";
    }
    header = {readInt16(lump, 0), readInt16(lump, 2), readInt16(lump, 4), readInt16(lump, 6)};
    if (header.width < 1 || header.width > maxPictureSide) {
        return sideProblem("width", header.width);
    }
    if (header.height < 1 || header.height > maxPictureSide) {
        return sideProblem("height", header.height);
    }
    // Before a column is walked: the walk's cost grows with the pixels the header claims.
    if (!withinPictureLimit(header.width, header.height)) {
        return "the picture is " + pastPictureLimit(header.width, header.height);
    }
    if (headerBytes + pointerBytes * header.width > lump.size()) {
        return "the table of " + std::to_string(header.width) +
               " column pointers runs past the end of the " + std::to_string(lump.size()) +
               "-byte lump";
    }
    return {};
}

// Follows every column's posts, checking each against the lump's size and the picture's
// height, and hands each post to `draw` in the order the game draws them. Returns what is
// wrong; empty when nothing. Call with a drawing `draw` only on a lump already found valid.
// A template rather than a std::function, so that the draw of each post is inlined.
template <typename Draw>
std::string walkColumns(std::span<const std::uint8_t> lump, const PictureHeader& header,
                        const Draw& draw) {
    const std::size_t size = lump.size();
    const std::size_t firstColumnByte = headerBytes + pointerBytes * header.width;
    // Columns may share their bytes, so a crafted lump could make each of thousands of columns
    // walk nearly the whole lump. Any layout whose columns do not overlap one another costs at
    // most the lump's size, and one whose posts within a column do not overlap at most four
    // steps a pixel; past the sum of both, the lump is refused rather than drawn for minutes.
    const std::uint64_t stepBudget =
        size + 4 * std::uint64_t(header.width) * std::uint64_t(header.height);
    std::uint64_t steps = 0;
    const std::string tooManySteps =
        "the picture's columns repeat their posts far more often "
        "than any picture of its size needs";
    for (int column = 0; column < header.width; ++column) {
        auto columnName = [column] { return "column " + std::to_string(column); };
        std::uint32_t pointer = readUint32(lump, headerBytes + pointerBytes * column);
        if (pointer < firstColumnByte || pointer >= size) {
            return columnName() + " starts at byte " + std::to_string(pointer) +
                   ", not between the end of the pointer table at byte " +
                   std::to_string(firstColumnByte) + " and the end of the " + std::to_string(size) +
                   "-byte lump";
        }
        int previousStart = -1;
        std::size_t at = pointer;
        while (true) {
            if (at >= size) {
                return columnName() + " reaches the end of the lump before its end mark";
            }
            if (++steps > stepBudget) return tooManySteps;
            int startByte = lump[at];
            if (startByte == columnEnd) break;
            if (at + 2 > size || at + postOverhead + lump[at + 1] > size) {
                return columnName() + " has a post at byte " + std::to_string(at) +
                       " that runs past the end of the " + std::to_string(size) + "-byte lump";
            }
            int length = lump[at + 1];
            // Tall pictures: a start byte no greater than the previous post's start counts
            // from that start, since plain starts only ever increase.
            bool relative = previousStart >= 0 && startByte <= previousStart;
            int start = relative ? previousStart + startByte : startByte;
            if (start + length > header.height) {
                return columnName() + " has a post covering rows " + std::to_string(start) +
                       " to " + std::to_string(start + length - 1) + ", past the picture's " +
                       std::to_string(header.height) + " rows";
            }
            steps += length;
            if (steps > stepBudget) return tooManySteps;
            draw(column, start, lump.subspan(at + 3, length));
            previousStart = start;
            at += postOverhead + length;
        }
    }
    return {};
}

std::string pictureProblem(std::span<const std::uint8_t> lump, PictureHeader& header) {
    std::string problem = readHeader(lump, header);
    return problem.empty() ? walkColumns(lump, header, NoDrawing{}) : problem;
}

std::size_t checkedPixelCount(const IndexedPicture& picture) {
    if (picture.width < 0 || picture.height < 0) {
        throw std::invalid_argument("a picture has a negative size");
    }
    std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    if (picture.pixels.size() != count) {
        throw std::invalid_argument("a picture's pixels do not match its size");
    }
    for (std::int16_t pixel : picture.pixels) {
        if (pixel != transparentPixel && (pixel < 0 || pixel > 255)) {
            throw std::invalid_argument("a picture's pixel is neither an index nor a hole");
        }
    }
    return count;
}

// Appends one column's posts to the lump in the compact form.
class ColumnEncoder {
  public:
    explicit ColumnEncoder(std::vector<std::uint8_t>& lump) : lump_(lump) {}

    void encode(std::span<const std::int16_t> column) {
        previousStart_ = -1;
        const int height = static_cast<int>(column.size());
        int row = 0;
        while (row < height) {
            if (column[row] == transparentPixel) {
                ++row;
                continue;
            }
            int runEnd = row;
            while (runEnd < height && column[runEnd] != transparentPixel) ++runEnd;
            for (int start = row; start < runEnd; start += maxPostLength) {
                post(start, column.subspan(start, std::min(maxPostLength, runEnd - start)));
            }
            row = runEnd;
        }
        lump_.push_back(columnEnd);
    }

  private:
    void post(int start, std::span<const std::int16_t> indices) {
        std::uint8_t startByte = reach(start);
        lump_.push_back(startByte);
        lump_.push_back(static_cast<std::uint8_t>(indices.size()));
        lump_.push_back(static_cast<std::uint8_t>(indices.front()));
        for (std::int16_t index : indices) lump_.push_back(static_cast<std::uint8_t>(index));
        lump_.push_back(static_cast<std::uint8_t>(indices.back()));
        previousStart_ = start;
    }

    // The start byte that places a post at `start`, after adding the empty posts needed to
    // get there: starts are absolute up to row 254, then count from the previous post, by at
    // most 254 and at most that post's own start, or a reader would take them as absolute.
    std::uint8_t reach(int start) {
        while (true) {
            if (start <= maxStartByte) return static_cast<std::uint8_t>(start);
            int step = start - previousStart_;
            if (previousStart_ >= 0 && step <= std::min(previousStart_, maxStartByte)) {
                return static_cast<std::uint8_t>(step);
            }
            // Row 254 as an absolute start, or 254 rows on from a start at or past it: the
            // same byte either way.
            int bridge =
                previousStart_ < maxStartByte ? maxStartByte : previousStart_ + maxStartByte;
            lump_.insert(lump_.end(), {std::uint8_t{maxStartByte}, 0, 0, 0});
            previousStart_ = bridge;
        }
    }

    std::vector<std::uint8_t>& lump_;
    int previousStart_ = -1;
};

struct RawFormat {
    const char* name;
    int width;
    int height;
};
constexpr RawFormat flatFormat{"flat", flatSide, flatSide};
constexpr RawFormat rawScreenFormat{"raw screen", rawScreenWidth, rawScreenHeight};

IndexedPicture decodeRaw(std::span<const std::uint8_t> lump, const RawFormat& format) {
    std::size_t count = static_cast<std::size_t>(format.width) * format.height;
    if (lump.size() != count) {
        throw FormatError("a " + std::string(format.name) + " holds " + std::to_string(count) +
                          " bytes, this lump " + std::to_string(lump.size()));
    }
    return IndexedPicture{format.width, format.height, 0, 0,
                          std::vector<std::int16_t>(lump.begin(), lump.end())};
}

std::vector<std::uint8_t> encodeRaw(const IndexedPicture& picture, const RawFormat& format) {
    if (picture.width != format.width || picture.height != format.height) {
        throw FormatError("a " + std::string(format.name) + " is " + std::to_string(format.width) +
                          " x " + std::to_string(format.height) + " pixels, this picture " +
                          std::to_string(picture.width) + " x " + std::to_string(picture.height));
    }
    checkedPixelCount(picture);
    auto holes = std::count(picture.pixels.begin(), picture.pixels.end(), transparentPixel);
    if (holes != 0) {
        throw FormatError("a " + std::string(format.name) +
                          " cannot hold transparent pixels, this picture has " +
                          std::to_string(holes));
    }
    return std::vector<std::uint8_t>(picture.pixels.begin(), picture.pixels.end());
}

}  // namespace

std::string pictureLumpProblem(std::span<const std::uint8_t> lump) {
    PictureHeader header;
    return pictureProblem(lump, header);
}

bool isPictureLump(std::span<const std::uint8_t> lump) {
    return pictureLumpProblem(lump).empty();
}

IndexedPicture decodePicture(std::span<const std::uint8_t> lump) {
    // Checked in full before anything is allocated for the pixels.
    PictureHeader header;
    if (std::string problem = pictureProblem(lump, header); !problem.empty()) {
        throw FormatError(problem);
    }
    IndexedPicture picture{header.width, header.height, header.leftOffset, header.topOffset, {}};
    picture.pixels.assign(static_cast<std::size_t>(header.width) * header.height, transparentPixel);
    walkColumns(lump, header, [&](int column, int startRow, std::span<const std::uint8_t> indices) {
        std::size_t at = static_cast<std::size_t>(startRow) * header.width + column;
        for (std::uint8_t index : indices) {
            picture.pixels[at] = index;
            at += header.width;
        }
    });
    return picture;
}

std::vector<std::uint8_t> encodePicture(const IndexedPicture& picture) {
    if (!withinPictureLimit(picture.width, picture.height)) {
        throw FormatError("the picture is " + pastPictureLimit(picture.width, picture.height));
    }
    constexpr int offsetMin = std::numeric_limits<std::int16_t>::min();
    constexpr int offsetMax = std::numeric_limits<std::int16_t>::max();
    if (picture.leftOffset < offsetMin || picture.leftOffset > offsetMax ||
        picture.topOffset < offsetMin || picture.topOffset > offsetMax) {
        throw FormatError("the picture's offsets " + std::to_string(picture.leftOffset) + ", " +
                          std::to_string(picture.topOffset) + " are outside -32768 to 32767");
    }
    checkedPixelCount(picture);

    std::vector<std::uint8_t> lump(headerBytes + pointerBytes * picture.width);
    writeInt16(lump, 0, picture.width);
    writeInt16(lump, 2, picture.height);
    writeInt16(lump, 4, picture.leftOffset);
    writeInt16(lump, 6, picture.topOffset);
    ColumnEncoder encoder(lump);
    std::vector<std::int16_t> column(picture.height);
    for (int x = 0; x < picture.width; ++x) {
        writeUint32(lump, headerBytes + pointerBytes * x, static_cast<std::uint32_t>(lump.size()));
        for (int y = 0; y < picture.height; ++y) {
            column[y] = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        }
        encoder.encode(column);
    }
    // Within the picture size limit a lump stays far below this; the check keeps the column
    // pointers and the WAD's sizes honest should those limits ever grow.
    if (lump.size() > maxLumpBytes) {
        throw FormatError("the picture would need " + std::to_string(lump.size()) +
                          " bytes, more than a lump can hold");
    }
    return lump;
}

IndexedPicture decodeFlat(std::span<const std::uint8_t> lump) {
    return decodeRaw(lump, flatFormat);
}

std::vector<std::uint8_t> encodeFlat(const IndexedPicture& picture) {
    return encodeRaw(picture, flatFormat);
}

IndexedPicture decodeRawScreen(std::span<const std::uint8_t> lump) {
    return decodeRaw(lump, rawScreenFormat);
}

std::vector<std::uint8_t> encodeRawScreen(const IndexedPicture& picture) {
    return encodeRaw(picture, rawScreenFormat);
}

}  // namespace doomtools::dmgraph
