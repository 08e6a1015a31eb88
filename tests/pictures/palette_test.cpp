// The palette: reading it from PLAYPAL and mapping colours to it, with colours that repeat.

#include "pictures/palette.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr Rgb magenta{255, 0, 255};
constexpr Rgb white{255, 255, 255};

// Black at 0 and 5, white at 1, 3 and 9, pairs of entries equally far from colours between
// them, and magenta in every entry left over.
Palette paletteWithTwins() {
    Palette palette;
    // The fill must come first, since the named entries overwrite it. They take up 0 to 10, which
    // makes 11 the lowest magenta index.
    palette.colours.fill(magenta);
    palette.colours[0] = black;
    palette.colours[5] = black;
    palette.colours[1] = white;
    palette.colours[3] = white;
    palette.colours[9] = white;
    // The two colours of each pair differ in one channel by 20, so their midpoint is equally far
    // from both: {110, 0, 0} is 10 away from entry 2 and from entry 4.
    palette.colours[2] = {100, 0, 0};
    palette.colours[4] = {120, 0, 0};
    palette.colours[6] = {0, 200, 0};
    palette.colours[7] = {0, 180, 0};
    palette.colours[8] = {50, 50, 180};
    palette.colours[10] = {50, 50, 200};
    return palette;
}

struct NearestCase {
    const char* why;
    Rgb colour;
    int index;
};

TEST(PaletteTest, NearestIndexTakesExactMatchesFirstAndTiesToTheLowestIndex) {
    const Palette palette = paletteWithTwins();
    // Near misses settle the pairs: {111, 0, 0} is 11 from entry 2 and 9 from entry 4, so 4 wins
    // despite its higher index. The exact match at 4 likewise shows that the search may not stop
    // at the first close entry.
    const NearestCase cases[] = {
        {"black, also at 5", black, 0},
        {"white, also at 3 and 9", white, 1},
        {"magenta, in every spare entry", magenta, 11},
        {"exact at 4 though 2 comes first", {120, 0, 0}, 4},
        {"nearly black: the twins tie", {1, 1, 1}, 0},
        {"nearly white: the triplets tie", {254, 254, 254}, 1},
        {"halfway between 2 and 4", {110, 0, 0}, 2},
        {"just past halfway towards 4", {111, 0, 0}, 4},
        {"halfway between 6 and 7: 6 is lower", {0, 190, 0}, 6},
        {"nearer 7", {0, 185, 0}, 7},
        {"halfway between 8 and 10", {50, 50, 190}, 8},
        {"nearer 10", {50, 50, 195}, 10},
        {"the key colour: the blue at 10 is nearer than white", keyColour, 10},
    };
    for (const NearestCase& c : cases) {
        EXPECT_EQ(nearestIndex(palette, c.colour), c.index) << c.why;
    }
}

TEST(PaletteTest, HoldsOnlyColoursOfSomeEntry) {
    const Palette palette = paletteWithTwins();
    EXPECT_TRUE(holds(palette, black));
    EXPECT_TRUE(holds(palette, Rgb{50, 50, 200}));
    // Both refused colours have a nearest entry, 10 for the key and 2 for {110, 0, 0}, but holds
    // asks for an exact match.
    EXPECT_FALSE(holds(palette, keyColour));
    EXPECT_FALSE(holds(palette, Rgb{110, 0, 0}));
}

std::vector<std::uint8_t> playpalWithFirst(const Palette& first, std::size_t size) {
    // The filler makes the bytes after the first palette differ from it, so reading from a wrong
    // place shows up.
    std::vector<std::uint8_t> playpal(size, 0x5A);
    // The bound keeps a short lump from being written past its end. At size 767 entry 255 would
    // need byte 767, so that entry is left out whole and its two remaining bytes stay filler.
    for (std::size_t i = 0; i < 256 && 3 * i + 2 < size; ++i) {
        playpal[3 * i] = first.colours[i].red;
        playpal[3 * i + 1] = first.colours[i].green;
        playpal[3 * i + 2] = first.colours[i].blue;
    }
    return playpal;
}

TEST(PaletteTest, FirstPaletteIsTheFirst768BytesOfPlaypal) {
    const Palette palette = paletteWithTwins();
    // Fourteen palettes and exactly one must give the same result; one byte less than 768 is
    // refused, as is an empty lump.
    EXPECT_EQ(firstPalette(playpalWithFirst(palette, 14 * 768)), palette);
    EXPECT_EQ(firstPalette(playpalWithFirst(palette, 768)), palette);
    EXPECT_THROW(firstPalette(playpalWithFirst(palette, 767)), FormatError);
    EXPECT_THROW(firstPalette({}), FormatError);
}

TEST(PaletteTest, ToIndexedKeepsHolesAndMapsEveryOtherPixel) {
    // With no transparency flags every pixel is opaque, even the one in the key colour, which maps
    // to its nearest entry, 10.
    RgbImage image{3, 2, {black, white, {110, 0, 0}, keyColour, {0, 185, 0}, magenta}, {}};
    IndexedPicture opaque = toIndexed(image, paletteWithTwins());
    EXPECT_EQ(opaque, (IndexedPicture{3, 2, 0, 0, {0, 1, 2, 10, 7, 11}}));

    // The flags decide, not the colours: pixel 1 is white, which has an entry at 1, and still
    // becomes a hole.
    image.transparent = {false, true, false, true, false, false};
    IndexedPicture withHoles = toIndexed(image, paletteWithTwins());
    EXPECT_EQ(withHoles.pixels,
              (std::vector<std::int16_t>{0, transparentPixel, 2, transparentPixel, 7, 11}));
}

// Far more distinct colours than the mapping remembers, so that remembered answers are
// evicted and looked up again all over the picture.
TEST(PaletteTest, ToIndexedMapsManyColoursAsNearestIndexDoes) {
    // A fixed seed repeats the same picture on each run, so a failing pixel can be found again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // Braces evaluate their elements from left to right, so the three draws go to red, green and
    // blue in a fixed order.
    auto randomColour = [&] {
        return Rgb{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                   static_cast<std::uint8_t>(byte(random))};
    };
    Palette palette;
    for (Rgb& colour : palette.colours) colour = randomColour();
    RgbImage image{320, 200, {}, {}};
    // Pixel i / 2 already exists when it is copied: pixel 3 takes pixel 1, pixel 7 takes pixel 3.
    // The conditional yields a copy, so push_back may reallocate without harm. The other three
    // quarters, 48000 pixels, are fresh draws.
    for (int i = 0; i < 320 * 200; ++i) {
        // Every fourth pixel repeats an earlier one, as pictures do.
        image.pixels.push_back(i % 4 == 3 ? image.pixels[static_cast<std::size_t>(i) / 2]
                                          : randomColour());
    }
    IndexedPicture picture = toIndexed(image, palette);
    ASSERT_EQ(picture.pixels.size(), image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // nearestIndex, tested on its own above, serves as the reference. ASSERT stops at the
        // first mismatch instead of printing thousands.
        ASSERT_EQ(picture.pixels[i], nearestIndex(palette, image.pixels[i])) << "pixel " << i;
    }
}

TEST(PaletteTest, ToRgbFlagsHolesOnlyForTheKeyColour) {
    const Palette palette = paletteWithTwins();
    const IndexedPicture picture{2, 2, 0, 0, {5, transparentPixel, 9, 4}};
    const std::vector<Rgb> colours{black, keyColour, white, {120, 0, 0}};

    // Filling holes with the key colour also flags them, which lets toIndexed restore them later.
    EXPECT_EQ(toRgb(picture, palette, keyColour),
              (RgbImage{2, 2, colours, {false, true, false, false}}));
    // With another fill the flags stay empty, so the hole at pixel 1 can no longer be told from
    // the opaque black at pixel 0.
    RgbImage onBlack = toRgb(picture, palette, black);
    EXPECT_EQ(onBlack.pixels, (std::vector<Rgb>{black, black, white, {120, 0, 0}}));
    EXPECT_TRUE(onBlack.transparent.empty());
}

TEST(PaletteTest, TwinsComeBackAsTheSameColoursThroughOtherIndices) {
    const Palette palette = paletteWithTwins();
    const IndexedPicture picture{3, 1, 0, 0, {5, 9, 3}};
    RgbImage image = toRgb(picture, palette, keyColour);
    IndexedPicture back = toIndexed(image, palette);
    // Index 5 is black and comes back as 0; 9 and 3 are both white and come back as 1. The indices
    // are lost on the way, the colours are not.
    EXPECT_EQ(back.pixels, (std::vector<std::int16_t>{0, 1, 1}));
    EXPECT_EQ(toRgb(back, palette, keyColour), image);
}

// A replaced lump's twin index is kept pixel by pixel, only where the new pixel is exactly its
// colour, and only between pictures of one shape.
TEST(PaletteTest, KeepTwinIndicesTakesTheLumpsIndexOfTheSameColourOnly) {
    struct TwinCase {
        const char* why;
        IndexedPicture fresh;
        IndexedPicture previous;
        std::vector<std::int16_t> kept;
    };
    const std::int16_t hole = transparentPixel;
    // In the pixel by pixel case, 0 takes 5 and 1 takes 3 because the colours agree, the second 0
    // was 0 already, and 2 stays because 5 is black. The other-shape case has two pixels on both
    // sides, so comparing counts alone would wrongly give {5, 9}.
    const TwinCase cases[] = {
        {"black was at 5", {1, 1, 0, 0, {0}}, {1, 1, 0, 0, {5}}, {5}},
        {"white was at 9, the last of three", {1, 1, 0, 0, {1}}, {1, 1, 0, 0, {9}}, {9}},
        {"white was at 3, not the lowest", {1, 1, 0, 0, {1}}, {1, 1, 0, 0, {3}}, {3}},
        {"another colour before", {1, 1, 0, 0, {2}}, {1, 1, 0, 0, {4}}, {2}},
        {"a hole before", {1, 1, 0, 0, {0}}, {1, 1, 0, 0, {hole}}, {0}},
        {"a hole now", {1, 1, 0, 0, {hole}}, {1, 1, 0, 0, {5}}, {hole}},
        {"pixel by pixel", {4, 1, 0, 0, {0, 1, 0, 2}}, {4, 1, 0, 0, {5, 3, 0, 5}}, {5, 3, 0, 2}},
        {"the same pixels in another shape", {2, 1, 0, 0, {0, 1}}, {1, 2, 0, 0, {5, 9}}, {0, 1}},
        {"another size", {1, 1, 0, 0, {0}}, {2, 1, 0, 0, {5, 5}}, {0}},
    };
    const Palette palette = paletteWithTwins();
    for (const TwinCase& c : cases) {
        // keepTwinIndices changes its first argument in place, so it gets a copy and c.fresh
        // remains for the size checks.
        IndexedPicture fresh = c.fresh;
        keepTwinIndices(fresh, c.previous, palette);
        EXPECT_EQ(fresh.pixels, c.kept) << c.why;
        EXPECT_EQ(fresh.width, c.fresh.width) << c.why;
        EXPECT_EQ(fresh.height, c.fresh.height) << c.why;
    }
}

TEST(PaletteTest, MismatchedPixelsAreRefused) {
    const Palette palette = paletteWithTwins();
    // In turn: one pixel where 2 x 2 needs four, two flags for one pixel, one index where 1 x 2
    // needs two, and index 256, one past the last entry. These are caller errors and raise
    // invalid_argument, unlike the FormatError for a short PLAYPAL.
    EXPECT_THROW(toIndexed(RgbImage{2, 2, {black}, {}}, palette), std::invalid_argument);
    EXPECT_THROW(toIndexed(RgbImage{1, 1, {black}, {true, false}}, palette), std::invalid_argument);
    EXPECT_THROW(toRgb(IndexedPicture{1, 2, 0, 0, {0}}, palette, black), std::invalid_argument);
    EXPECT_THROW(toRgb(IndexedPicture{1, 1, 0, 0, {256}}, palette, black), std::invalid_argument);
}

}  // namespace
}  // namespace doomtools::dmgraph
