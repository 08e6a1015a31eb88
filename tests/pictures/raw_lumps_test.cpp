// Flats and raw screens: lumps of bare indices, known by their size alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

// Drives the flat and raw screen codecs through the same checks, one table row per format holding
// its dimensions and its decode and encode functions. One test decodes a patterned lump, compares
// it index by index and encodes it back. The other feeds wrong lengths to the decoder and altered
// pictures to the encoder, expecting FormatError each time.
struct RawCase {
    const char* name;
    int width;
    int height;
    std::function<IndexedPicture(std::span<const std::uint8_t>)> decode;
    std::function<std::vector<std::uint8_t>(const IndexedPicture&)> encode;
};

const RawCase rawCases[] = {
    {"flat", flatSide, flatSide, decodeFlat, encodeFlat},
    {"raw screen", rawScreenWidth, rawScreenHeight, decodeRawScreen, encodeRawScreen},
};

// Since 13 is odd, each run of 256 bytes holds every value once, and i / 256 shifts the next run.
// Swapped rows and columns show: in a flat 64 wide, byte 66 is 90 but byte 129 is 141.
std::vector<std::uint8_t> countingBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    return bytes;
}

TEST(RawLumpTest, DecodesRowByRowOpaqueAndRoundTrips) {
    for (const RawCase& c : rawCases) {
        const std::size_t size = static_cast<std::size_t>(c.width) * c.height;
        const std::vector<std::uint8_t> lump = countingBytes(size);
        IndexedPicture picture = c.decode(lump);
        EXPECT_EQ(picture.width, c.width) << c.name;
        EXPECT_EQ(picture.height, c.height) << c.name;
        EXPECT_EQ(picture.leftOffset, 0) << c.name;
        EXPECT_EQ(picture.topOffset, 0) << c.name;
        // Stops here on a wrong count, because the indexing and std::equal below rely on it.
        ASSERT_EQ(picture.pixels.size(), size) << c.name;
        EXPECT_EQ(picture.pixels[static_cast<std::size_t>(c.width) + 2], lump[c.width + 2])
            << c.name << ": row 1, column 2";
        EXPECT_TRUE(std::equal(lump.begin(), lump.end(), picture.pixels.begin())) << c.name;
        EXPECT_EQ(c.encode(picture), lump) << c.name;
    }
}

TEST(RawLumpTest, RefusesWrongSizesAndHoles) {
    for (const RawCase& c : rawCases) {
        const std::size_t size = static_cast<std::size_t>(c.width) * c.height;
        // The last length is the other format's: 64000 for a flat, 4096 for a raw screen.
        for (std::size_t wrong : {std::size_t{0}, size - 1, size + 1, 4096 + 64000 - size}) {
            EXPECT_THROW(c.decode(countingBytes(wrong)), FormatError) << c.name << " " << wrong;
        }
        IndexedPicture picture = c.decode(countingBytes(size));
        IndexedPicture holed = picture;
        holed.pixels[size / 2] = transparentPixel;
        EXPECT_THROW(c.encode(holed), FormatError) << c.name;
        // The pixel count agrees with the stated dimensions, 63 * 64 = 4032 for a flat, so only
        // the dimensions are wrong.
        IndexedPicture narrow{c.width - 1, c.height, 0, 0,
                              std::vector<std::int16_t>(size - c.height, 1)};
        EXPECT_THROW(c.encode(narrow), FormatError) << c.name;
        IndexedPicture tall{c.width, c.height + 1, 0, 0,
                            std::vector<std::int16_t>(size + c.width, 1)};
        EXPECT_THROW(c.encode(tall), FormatError) << c.name;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
