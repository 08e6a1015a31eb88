/*
 * Cuts small valid PPM and GIF files at every length short of the whole and hands each prefix to
 * the matching reader. The GIFs are built in memory by the two helper functions, the PPMs from
 * string literals. A prefix passes if the reader throws FormatError or returns an image whose
 * buffers fit its dimensions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_files.hpp"
#include "tests/pictures/gif_fixtures.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using Reader = std::function<RgbImage(std::span<const std::uint8_t>)>;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Steps of 7 run through all 256 indices, so index 5 does occur, first at pixel 147 (147 * 7 =
// 1029, which wraps to 5).
std::vector<std::uint8_t> transparentGif() {
    Palette palette;
    for (int i = 0; i < 256; ++i) palette.colours[i] = {static_cast<std::uint8_t>(i), 0, 0};
    std::vector<std::uint8_t> indices(40 * 30);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7);
    return writeGif({40, 30, indices, palette, 5});
}

// Indices run from 0 to 15, more than the two colours passed to plainLayout can serve, so the
// local table supplies sixteen. Thirteen rows put at least two in each of the four interlace
// passes.
std::vector<std::uint8_t> interlacedGifWithLocalTable() {
    std::vector<GifPixelType> indices;
    for (int i = 0; i < 9 * 13; ++i) indices.push_back(static_cast<GifPixelType>(i % 16));
    test::GifLayout layout = test::plainLayout(9, 13, {{1, 2, 3}, {4, 5, 6}}, indices);
    layout.screenWidth = layout.screenHeight = 20;
    layout.left = 2;
    layout.top = 3;
    layout.localTable = std::vector<GifColorType>(16, {9, 9, 9});
    layout.interlaced = true;
    layout.transparentIndex = 3;
    return test::buildGif(layout);
}

// A reader given any prefix of a valid file either reads an image whose pixels match its size
// or says what is wrong; nothing else may escape it, and under a memory checker it touches
// nothing past the bytes it was given.
TEST(TruncationTest, EveryPrefixOfAValidFileIsReadOrRefused) {
    struct Case {
        const char* name;
        Reader read;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"P6 at maxval 65535", readPpm,
         bytesOf("P6 # two bytes a sample\n2 2\n65535\n"
                 "aabbccddeeffgghhiijjkkll")},
        {"P3 with comments", readPpm,
         bytesOf("P3 #c\n2 2 #c\n255\n1 2 3 #c\n40 50 60\n"
                 "7 8 9\n100 110 120\n")},
        {"GIF with a control extension", readGif, transparentGif()},
        {"interlaced GIF with a local table", readGif, interlacedGifWithLocalTable()},
    };
    for (const Case& c : cases) {
        // A fixture broken from the start would be refused at every length, and the loop below
        // would pass without testing anything.
        ASSERT_NO_THROW(c.read(c.file)) << c.name << " is not valid whole";
        for (std::size_t length = 0; length < c.file.size(); ++length) {
            // A copy of its own, not a span into the whole file, puts the end of the allocation at
            // the cut, where a memory checker can notice an overrun.
            std::vector<std::uint8_t> prefix(c.file.begin(), c.file.begin() + length);
            try {
                RgbImage image = c.read(prefix);
                EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height)
                    << c.name << " cut to " << length;
                // The transparency mask may be absent, but if present it needs one entry per
                // pixel.
                EXPECT_TRUE(image.transparent.empty() ||
                            image.transparent.size() == image.pixels.size())
                    << c.name << " cut to " << length;
            } catch (const FormatError&) {
            }
        }
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
