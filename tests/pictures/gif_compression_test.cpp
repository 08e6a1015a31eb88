// The compressed image data writeGif produces, at the edges of the compression: the first
// and last codes, each change of code width, a table filled and cleared (at the end of the
// data and in its middle), long strings, and the 255-byte sub-blocks. Every file must decode
// through giflib's reader to the indices written, and be the bytes giflib's own writer makes
// of the same picture.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture_files.hpp"
#include "tests/pictures/gif_fixtures.hpp"

namespace doomtools::dmgraph {
namespace {

enum class Pattern { noise, oneColour };

// Random indices, the same on every run: strings seldom repeat, so nearly every index costs
// a code and a new table entry.
std::vector<std::uint8_t> indicesOf(Pattern pattern, std::size_t count) {
    std::vector<std::uint8_t> indices(count, 93);
    if (pattern == Pattern::oneColour) return indices;
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& index : indices) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        index = static_cast<std::uint8_t>(state >> 24);
    }
    return indices;
}

PalettedPicture pictureOf(int width, int height, Pattern pattern) {
    return {width, height, indicesOf(pattern, static_cast<std::size_t>(width) * height), {}, {}};
}

std::vector<std::uint8_t> giflibWriterFile(const PalettedPicture& picture) {
    std::vector<GifColorType> table(256);
    for (std::size_t i = 0; i < table.size(); ++i) {
        Rgb colour = picture.palette.colours[i];
        table[i] = {colour.red, colour.green, colour.blue};
    }
    return test::buildGif(test::plainLayout(picture.width, picture.height, table,
                                            {picture.indices.begin(), picture.indices.end()}));
}

// Each row is a run of picture sizes; the widths from firstWidth to lastWidth, one each.
struct Shapes {
    const char* name;
    int firstWidth;
    int lastWidth;
    int height;
    Pattern pattern;
};

// The noise lengths are where this noise's table, counted from the first free code 258,
// reaches 512, 1024 and 2048 entries, and 4095, where it is cleared; then the same after the
// first clear, when the codes no longer end on a byte boundary at those points.
const Shapes edges[] = {
    {"1 x 1: a clear code, one code and the end", 1, 1, 1, Pattern::noise},
    {"a few pixels", 2, 9, 1, Pattern::noise},
    {"codes widening to 10 bits at the last code", 250, 260, 1, Pattern::noise},
    {"codes widening to 11 bits at the last code", 766, 776, 1, Pattern::noise},
    {"codes widening to 12 bits at the last code", 1808, 1818, 1, Pattern::noise},
    {"the table full and cleared at the last code", 3950, 3960, 1, Pattern::noise},
    {"codes widening to 10 bits at the last code, after a clear", 4205, 4215, 1, Pattern::noise},
    {"codes widening to 11 bits at the last code, after a clear", 4718, 4728, 1, Pattern::noise},
    {"codes widening to 12 bits at the last code, after a clear", 5764, 5774, 1, Pattern::noise},
    {"320 x 200 of noise: the table cleared many times mid-stream", 320, 320, 200, Pattern::noise},
    {"a 48 x 60 sprite's size", 48, 48, 60, Pattern::noise},
    {"a single colour: ever longer strings of one index", 320, 320, 200, Pattern::oneColour},
    {"a single colour, 1 x 1", 1, 1, 1, Pattern::oneColour},
    {"a single colour, 4096 x 2048: the table filled by one string's growth", 4096, 4096, 2048,
     Pattern::oneColour},
};

TEST(GifCompressionTest, DecodesThroughGiflibAndMatchesItsWriter) {
    for (const Shapes& shapes : edges) {
        for (int width = shapes.firstWidth; width <= shapes.lastWidth; ++width) {
            SCOPED_TRACE(std::string(shapes.name) + ", " + std::to_string(width) + " x " +
                         std::to_string(shapes.height));
            PalettedPicture picture = pictureOf(width, shapes.height, shapes.pattern);
            std::vector<std::uint8_t> file = writeGif(picture);
            ASSERT_EQ(test::slurp(file).indices, picture.indices);
            ASSERT_EQ(file, giflibWriterFile(picture));
        }
    }
}

// The compressor keeps its table from one picture to the next and marks each fill of it,
// wiping it only when the marks come round, after 4095 fills. Here two pictures of the same
// noise, shifted by different counts, take the same mark, 4095 fills apart; the 1-pixel
// pictures between them add no strings, so a string the first one left would come back in
// the second under the wrong code unless the table was wiped in between.
TEST(GifCompressionTest, AFillsMarkComesRoundOnAWipedTable) {
    const std::vector<std::uint8_t> noise = indicesOf(Pattern::noise, 300);
    for (int shift : {1, 2}) {
        PalettedPicture shifted{shift + 300, 1, std::vector<std::uint8_t>(shift, 93), {}, {}};
        shifted.indices.insert(shifted.indices.end(), noise.begin(), noise.end());
        ASSERT_EQ(test::slurp(writeGif(shifted)).indices, shifted.indices) << "shift " << shift;
        if (shift == 2) break;
        for (int filler = 0; filler < 4094; ++filler) {
            PalettedPicture dot = pictureOf(1, 1, Pattern::oneColour);
            ASSERT_EQ(test::slurp(writeGif(dot)).indices, dot.indices) << "filler " << filler;
        }
    }
}

// The sub-block lengths of the image data of a file writeGif wrote without transparency.
std::vector<int> subBlockLengths(const std::vector<std::uint8_t>& file) {
    // Header and screen, the global table, the image descriptor, the minimum code size.
    std::size_t at = 13 + 256 * 3 + 10 + 1;
    std::vector<int> lengths;
    while (at < file.size() && file[at] != 0) {
        lengths.push_back(file[at]);
        at += file[at] + 1;
    }
    EXPECT_EQ(at + 2, file.size()) << "the empty sub-block and the trailer end the file";
    return lengths;
}

TEST(GifCompressionTest, SubBlocksAroundTheirLimit) {
    struct Case {
        const char* name;
        int width;  // of noise, one row
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"one full sub-block", 224, {255}},
        {"one byte past a full sub-block", 225, {255, 1}},
        {"two full sub-blocks", 431, {255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalettedPicture picture = pictureOf(c.width, 1, Pattern::noise);
        std::vector<std::uint8_t> file = writeGif(picture);
        EXPECT_EQ(subBlockLengths(file), c.lengths);
        EXPECT_EQ(test::slurp(file).indices, picture.indices);
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
