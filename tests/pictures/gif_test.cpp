/*
 * Checks writeGif and readGif against giflib, in both directions. Files from writeGif are decoded
 * by giflib's slurp and by readGif, and both results are compared with the picture they came from.
 * Layouts built by giflib through buildGif then go to readGif alone, to test local tables,
 * interlacing, offsets and control blocks. Damaged input comes largely from cutting or patching
 * writeGif's output at fixed byte offsets, so a change to the layout it writes must be followed in
 * those offsets. The sample picture's size and indices are repeated as literal numbers in the
 * expectations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_files.hpp"
#include "tests/pictures/gif_fixtures.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using ::testing::HasSubstr;

Rgb rgbOf(GifColorType colour) {
    return {colour.Red, colour.Green, colour.Blue};
}

// Every entry a different colour, none of them the key.
Palette distinctPalette() {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        // Red alone equals the entry number, so no two entries can match. The blue product wraps
        // modulo 256: entry 7 is {7, 248, 3}, since 7 * 37 = 259.
        palette.colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                              static_cast<std::uint8_t>(i * 37)};
    }
    return palette;
}

// A 5 x 3 picture using both ends of the table and index 17 twice.
PalettedPicture samplePicture(std::optional<std::uint8_t> transparentIndex) {
    return {5,
            3,
            {0, 17, 255, 3, 4, 17, 6, 7, 8, 9, 10, 11, 12, 13, 200},
            distinctPalette(),
            transparentIndex};
}

std::string readGifProblem(const std::vector<std::uint8_t>& file) {
    try {
        // Turns the outcome into text for substring matching. A file that is read gives a text
        // holding none of the expected phrases, so its case fails; an exception of another type
        // escapes and fails the test.
        readGif(file);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "(read without complaint)";
}

TEST(GifWriteTest, ReadsBackByColourWithAndWithoutTransparency) {
    for (std::optional<std::uint8_t> transparentIndex : {std::optional<std::uint8_t>{}, {17}}) {
        SCOPED_TRACE(transparentIndex ? "transparent 17" : "opaque");
        PalettedPicture picture = samplePicture(transparentIndex);
        std::vector<std::uint8_t> file = writeGif(picture);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");

        test::SlurpedGif slurped = test::slurp(file);
        ASSERT_EQ(slurped.globalTable.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            // An empty optional equals no int, so the opaque round expects the palette unchanged.
            // With 17, that one entry must be stored in the file as keyColour instead of its
            // palette colour.
            Rgb expected = i == transparentIndex ? keyColour : picture.palette.colours[i];
            EXPECT_EQ(rgbOf(slurped.globalTable[i]), expected) << "entry " << i;
        }
        EXPECT_EQ(slurped.transparentIndex, transparentIndex ? 17 : NO_TRANSPARENT_COLOR);
        EXPECT_EQ(slurped.indices, picture.indices);

        RgbImage image = readGif(file);
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        ASSERT_EQ(image.pixels.size(), 15u);
        EXPECT_EQ(image.transparent.empty(), !transparentIndex);
        for (std::size_t i = 0; i < picture.indices.size(); ++i) {
            // Index 17 sits at pixels 1 and 5, so the transparent round expects two holes.
            bool hole = picture.indices[i] == transparentIndex;
            Rgb expected = hole ? keyColour : picture.palette.colours[picture.indices[i]];
            EXPECT_EQ(image.pixels[i], expected) << "pixel " << i;
            // In the opaque round image.transparent is empty and must not be indexed.
            if (transparentIndex) {
                EXPECT_EQ(image.transparent[i], hole) << "pixel " << i;
            }
        }
    }
}

TEST(GifWriteTest, RefusesSidesGifCannotHold) {
    // GIF stores each side in 16 bits, so 65536 is the first width that does not fit. The pixel
    // count matches the size, leaving the width as the reason to refuse.
    PalettedPicture wide{65536, 1, std::vector<std::uint8_t>(65536), distinctPalette(), {}};
    EXPECT_THROW(writeGif(wide), FormatError);
}

const std::vector<GifColorType> redGreen{{255, 0, 0}, {0, 255, 0}};
const std::vector<GifColorType> fourGreys{
    {0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};

TEST(GifReadTest, LocalTableWinsOverTheGlobalOne) {
    // Indices 3 and 2 lie past the two-colour global table, so reading with the wrong table cannot
    // give the expected greys.
    test::GifLayout layout = test::plainLayout(4, 1, redGreen, {3, 2, 1, 0});
    layout.localTable = fourGreys;
    RgbImage image = readGif(test::buildGif(layout));
    std::vector<Rgb> expected{{255, 255, 255}, {170, 170, 170}, {85, 85, 85}, {0, 0, 0}};
    EXPECT_EQ(image.pixels, expected);
    EXPECT_TRUE(image.transparent.empty());
}

TEST(GifReadTest, InterlacedRowsComeBackInDisplayOrder) {
    // Eleven rows reach every one of the four passes; row r is drawn in colour r % 4.
    test::GifLayout layout = test::plainLayout(2, 11, fourGreys, {});
    // buildGif takes rows in display order and writes them as 0, 8, then 4, then 2, 6, 10, then 1,
    // 3, 5, 7, 9. A reader that ignored this would show row 8's colour 0 in row 1, where colour 1
    // belongs.
    layout.interlaced = true;
    for (int row = 0; row < 11; ++row) {
        layout.indices.insert(layout.indices.end(), 2, static_cast<GifPixelType>(row % 4));
    }
    std::vector<std::uint8_t> file = test::buildGif(layout);
    // Checks the fixture first: giflib must undo the interlacing itself before readGif is judged
    // on the same file.
    ASSERT_EQ(test::slurp(file).indices, layout.indices);

    RgbImage image = readGif(file);
    ASSERT_EQ(image.height, 11);
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(image.pixels[row * 2], rgbOf(fourGreys[row % 4])) << "row " << row;
        EXPECT_EQ(image.pixels[row * 2 + 1], rgbOf(fourGreys[row % 4])) << "row " << row;
    }
}

TEST(GifReadTest, ImageSmallerThanItsScreenIsReadAtItsOwnSize) {
    test::GifLayout layout = test::plainLayout(3, 2, fourGreys, {0, 1, 2, 3, 2, 1});
    // The 3 x 2 image at (4, 5) ends at column 7 and row 7, inside the 10 x 8 screen. Neither the
    // screen's size nor the offset may show in the result.
    layout.screenWidth = 10;
    layout.screenHeight = 8;
    layout.left = 4;
    layout.top = 5;
    layout.transparentIndex = 0;
    RgbImage image = readGif(test::buildGif(layout));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    std::vector<Rgb> expected{keyColour,           rgbOf(fourGreys[1]), rgbOf(fourGreys[2]),
                              rgbOf(fourGreys[3]), rgbOf(fourGreys[2]), rgbOf(fourGreys[1])};
    EXPECT_EQ(image.pixels, expected);
    EXPECT_EQ(image.transparent, (std::vector<bool>{true, false, false, false, false, false}));
}

TEST(GifReadTest, ControlGovernsOnlyTheNextGraphic) {
    // The control extension names index 0, but a plain-text block is drawn before the image.
    test::GifLayout layout = test::plainLayout(2, 1, fourGreys, {0, 1});
    layout.transparentIndex = 0;
    // buildGif writes the text between the control and the image, so the text uses the control up.
    // Pixel 0 must therefore stay an opaque black.
    layout.textBeforeImage = true;
    RgbImage image = readGif(test::buildGif(layout));
    EXPECT_EQ(image.pixels, (std::vector<Rgb>{rgbOf(fourGreys[0]), rgbOf(fourGreys[1])}));
    EXPECT_TRUE(image.transparent.empty());
}

// writeGif's layout, which the damaged files below are cut from: header and screen
// descriptor, a 256-entry global table, the control extension when transparent, the image.
constexpr std::size_t screenEnd = 13;
// 13 bytes of header and screen descriptor plus 768 of table give 781. The image descriptor starts
// here in an opaque file, the control extension in a transparent one.
constexpr std::size_t tableEnd = screenEnd + 256 * 3;

std::vector<std::uint8_t> opaqueGif() {
    return writeGif(samplePicture({}));
}
std::vector<std::uint8_t> transparentGif() {
    return writeGif(samplePicture(17));
}

std::vector<std::uint8_t> cutTo(std::vector<std::uint8_t> file, std::size_t length) {
    // The length must not exceed the file's size, as resize would then pad with zeros instead of
    // cutting.
    file.resize(length);
    return file;
}

// The global table cut down to its first `entries` colours, or dropped with none.
std::vector<std::uint8_t> withGlobalTableOf(std::vector<std::uint8_t> file, int entries) {
    // Byte 10 follows the 6-byte signature and two 16-bit sides. Mask 0x78 clears the
    // table-present bit and the three size bits. A size field n means 2^(n+1) colours, so 2
    // entries give bit_width 2 and field 0, and 256 give 9 and 7. Entries must be 0 or a power of
    // two from 2 to 256.
    std::uint8_t& flags = file[10];
    flags &= 0x78;
    if (entries > 0)
        flags |= static_cast<std::uint8_t>(0x80 | (std::bit_width(unsigned(entries)) - 2));
    // With 2 entries this removes bytes 19 to 780. What follows moves forward, so tableEnd no
    // longer fits the result.
    file.erase(file.begin() + screenEnd + entries * 3, file.begin() + tableEnd);
    return file;
}

std::vector<std::uint8_t> withImageSize(std::vector<std::uint8_t> file, int width, int height) {
    // Fails for a transparent file, which has its control extension at this offset. The separator
    // and two 16-bit offsets put the width at +5 and the height at +7, low byte first.
    EXPECT_EQ(file[tableEnd], 0x2c);  // the image descriptor
    file[tableEnd + 5] = static_cast<std::uint8_t>(width & 0xff);
    file[tableEnd + 6] = static_cast<std::uint8_t>(width >> 8);
    file[tableEnd + 7] = static_cast<std::uint8_t>(height & 0xff);
    file[tableEnd + 8] = static_cast<std::uint8_t>(height >> 8);
    return file;
}

std::vector<std::uint8_t> withByteAt(std::vector<std::uint8_t> file, std::size_t offset,
                                     std::uint8_t byte) {
    // at() throws for an offset past the end, where operator[] would be undefined.
    file.at(offset) = byte;
    return file;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(GifReadTest, DamagedFilesSayWhatIsWrong) {
    // A screen descriptor with a table, then straight to the trailer that finish() writes: well
    // formed, yet without an image.
    test::GifEncoder screenOnly;
    EGifSetGifVersion(screenOnly.get(), true);
    screenOnly.check(
        EGifPutScreenDesc(screenOnly.get(), 4, 4, 8, 0, test::GifColourTable(redGreen).get()));
    std::vector<std::uint8_t> screenWithoutImage = screenOnly.finish();

    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* problem;
    };
    // The offsets from tableEnd rest on block sizes: 5 falls inside the 8-byte control extension,
    // 6 inside the 10-byte image descriptor, and 10 is the LZW code size just after it. With two
    // colours left, pixel 0 still has its entry and pixel 1, index 17, is the first past the end.
    const Case cases[] = {
        {"a PNG signature", bytesOf("\x89PNG\r\n\x1a\n0123456789"), "not a GIF file"},
        {"a PPM", bytesOf("P6\n1 1\n255\nabc"), "not a GIF file"},
        {"an empty file", {}, "truncated"},
        {"cut in the signature", cutTo(opaqueGif(), 4), "truncated"},
        {"cut in the screen descriptor", cutTo(opaqueGif(), 9), "truncated"},
        {"cut in the global table", cutTo(opaqueGif(), screenEnd + 100), "truncated"},
        {"cut in the control extension", cutTo(transparentGif(), tableEnd + 5), "truncated"},
        {"cut in the image descriptor", cutTo(opaqueGif(), tableEnd + 6), "truncated"},
        {"cut in the image data", cutTo(opaqueGif(), opaqueGif().size() - 4), "truncated"},
        {"cut after the image descriptor", cutTo(opaqueGif(), tableEnd + 10), "truncated"},
        {"an index past a two-colour table", withGlobalTableOf(opaqueGif(), 2),
         "uses colour 17, past the end of its table of 2"},
        {"no colour table", withGlobalTableOf(opaqueGif(), 0), "no colour table"},
        {"no image", screenWithoutImage, "holds no image"},
        {"an image of 65535 x 65535", withImageSize(opaqueGif(), 65535, 65535), "too large"},
        {"an empty image", withImageSize(opaqueGif(), 0, 3), "empty"},
        {"an LZW code size past 8 bits", withByteAt(opaqueGif(), tableEnd + 10, 12), "damaged"},
        {"an unknown block", withByteAt(opaqueGif(), tableEnd, '?'), "no known kind"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(readGifProblem(c.file), HasSubstr(c.problem)) << c.name;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
