// The one picture size limit, at its edge and just past it, for the lump reader and writer and
// for both picture files' readers and writers: a picture that fits goes through all of them,
// one past the limit is refused by each, the readers on the size alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct SizeCase {
    std::string label;
    int width;
    int height;
    bool fits;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.label;
}

const SizeCase sizeCases[] = {
    {"widestThatFits", 8192, 1, true},          {"tallestThatFits", 1, 8192, true},
    {"mostPixelsThatFit", 8192, 2048, true},    {"oneColumnTooWide", 8193, 1, false},
    {"oneRowTooTall", 1, 8193, false},          {"oneRowTooManyPixels", 8192, 2049, false},
    {"squarePastThePixels", 4097, 4096, false},
};

IndexedPicture patterned(int width, int height) {
    IndexedPicture picture{width, height, 0, 0, {}};
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::int16_t>(i % 7);
    }
    return picture;
}

Palette greys() {
    Palette palette;
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        auto level = static_cast<std::uint8_t>(i);
        palette.colours[i] = {level, level, level};
    }
    return palette;
}

RgbImage coloursOf(const IndexedPicture& picture) {
    RgbImage image{picture.width, picture.height, {}, {}};
    for (std::int16_t index : picture.pixels) {
        auto level = static_cast<std::uint8_t>(index);
        image.pixels.push_back({level, level, level});
    }
    return image;
}

PalettedPicture gifOf(const IndexedPicture& picture) {
    PalettedPicture gif{picture.width, picture.height, {}, greys(), {}};
    gif.indices.assign(picture.pixels.begin(), picture.pixels.end());
    return gif;
}

// A lump whose header claims the size and whose every column pointer leads to one empty
// column: a reader that does not check the size first walks all of them.
Bytes sharedEmptyColumnLump(int width, int height) {
    Bytes lump{static_cast<std::uint8_t>(width),
               static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height),
               static_cast<std::uint8_t>(height >> 8),
               0,
               0,
               0,
               0};
    const auto column = static_cast<std::uint32_t>(8 + 4 * width);
    for (int x = 0; x < width; ++x) {
        for (int i = 0; i < 4; ++i) lump.push_back(static_cast<std::uint8_t>(column >> (8 * i)));
    }
    lump.push_back(0xFF);
    return lump;
}

Bytes ppmHeaderOnly(int width, int height) {
    std::string text = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    return {text.begin(), text.end()};
}

// A 1 x 1 GIF whose image descriptor claims the size: the reader must refuse it before it
// decodes a pixel.
Bytes gifClaiming(int width, int height) {
    Bytes file = writeGif(gifOf(patterned(1, 1)));
    constexpr std::size_t descriptor = 13 + 3 * 256;  // after the screen and its table
    EXPECT_EQ(file.at(descriptor), 0x2C);
    file[descriptor + 5] = static_cast<std::uint8_t>(width);
    file[descriptor + 6] = static_cast<std::uint8_t>(width >> 8);
    file[descriptor + 7] = static_cast<std::uint8_t>(height);
    file[descriptor + 8] = static_cast<std::uint8_t>(height >> 8);
    return file;
}

class PictureSizeLimitTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeLimitTest, EveryReaderAndWriterDrawsTheSameLine) {
    const SizeCase& c = GetParam();
    const IndexedPicture picture = patterned(c.width, c.height);
    const Bytes shared = sharedEmptyColumnLump(c.width, c.height);
    if (c.fits) {
        EXPECT_EQ(decodePicture(encodePicture(picture)), picture);
        IndexedPicture fromShared = decodePicture(shared);
        EXPECT_EQ(fromShared.width, c.width);
        EXPECT_EQ(fromShared.height, c.height);
        const RgbImage image = coloursOf(picture);
        EXPECT_EQ(readPpm(writePpm(image)), image);
        EXPECT_EQ(readGif(writeGif(gifOf(picture))), image);
        return;
    }
    EXPECT_FALSE(isPictureLump(shared));
    EXPECT_THROW(decodePicture(shared), FormatError);
    EXPECT_THROW(encodePicture(picture), FormatError);
    EXPECT_THROW(writePpm(coloursOf(picture)), FormatError);
    EXPECT_THROW(writeGif(gifOf(picture)), FormatError);
    EXPECT_THROW(readPpm(ppmHeaderOnly(c.width, c.height)), FormatError);
    try {
        readGif(gifClaiming(c.width, c.height));
        ADD_FAILURE() << "a GIF claiming " << c.width << " x " << c.height << " was read";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSizeLimitTest, testing::ValuesIn(sizeCases),
                         [](const testing::TestParamInfo<SizeCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
