// The indices a GIF is written with: every opaque pixel keeps its colour, and the transparent
// pixels share one index that no opaque pixel uses.

#include "dmgraph/palette_indices.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

// Every entry a different colour.
Palette distinctPalette() {
    // Red alone tells the entries apart: entry 4 is (4, 251, 2) and entry 5 is (5, 250, 2), with
    // the same blue. Tests that need twins copy one entry over another afterwards.
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        auto value = static_cast<std::uint8_t>(i);
        palette.colours[static_cast<std::size_t>(i)] = {value, static_cast<std::uint8_t>(255 - i),
                                                        static_cast<std::uint8_t>(i / 2)};
    }
    return palette;
}

// Pixels 0..255 once each, then `holes` transparent ones.
IndexedPicture everyIndexUsed(int holes) {
    // A single row, 259 pixels wide for 3 holes. Pixel i holds index i for the first 256, so a
    // test can look up what became of an index by its position.
    IndexedPicture picture{256 + holes, 1, 0, 0, {}};
    for (int i = 0; i < 256; ++i) picture.pixels.push_back(static_cast<std::int16_t>(i));
    for (int i = 0; i < holes; ++i) picture.pixels.push_back(transparentPixel);
    return picture;
}

// Opaque pixels show their own colour through `indices`; holes all take the transparent index,
// which no opaque pixel has.
void expectColoursKept(const IndexedPicture& picture, const Palette& palette,
                       const PaletteIndices& gif) {
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from reading
    // gif.indices past its end.
    ASSERT_EQ(gif.indices.size(), picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (picture.pixels[i] == transparentPixel) {
            ASSERT_TRUE(gif.transparentIndex.has_value());
            EXPECT_EQ(gif.indices[i], *gif.transparentIndex) << "pixel " << i;
            continue;
        }
        // Colours are compared, not indices, because an opaque pixel may have moved to another
        // entry of the same colour.
        EXPECT_EQ(palette.colours[gif.indices[i]],
                  palette.colours[static_cast<std::size_t>(picture.pixels[i])])
            << "pixel " << i;
        if (gif.transparentIndex) {
            EXPECT_NE(gif.indices[i], *gif.transparentIndex) << "pixel " << i;
        }
    }
}

TEST(PaletteIndices, OpaquePictureNeedsNoTransparentIndex) {
    // Index 255 checks that the top of the range survives the narrowing from 16-bit pixels to
    // bytes.
    IndexedPicture picture{2, 2, 0, 0, {0, 5, 255, 5}};
    PaletteIndices gif = indicesWithTransparency(picture, distinctPalette(), "GIF");
    EXPECT_EQ(gif.transparentIndex, std::nullopt);
    EXPECT_EQ(gif.indices, (std::vector<std::uint8_t>{0, 5, 255, 5}));
}

TEST(PaletteIndices, HolesTakeTheLowestUnusedIndex) {
    // The opaque pixels use 0, 1, 3 and 4, so 2 is the first gap.
    IndexedPicture picture{3, 2, 0, 0, {0, -1, 1, 3, -1, 4}};
    Palette palette = distinctPalette();
    PaletteIndices gif = indicesWithTransparency(picture, palette, "GIF");
    EXPECT_EQ(gif.transparentIndex, std::optional<std::uint8_t>(2));
    expectColoursKept(picture, palette, gif);
}

TEST(PaletteIndices, EveryIndexUsedFreesTheHighestTwin) {
    Palette palette = distinctPalette();
    // The twins are 0 with 247, and 4 with 200 and 208. Freeing 200 or 208 would keep every colour
    // as well, so the exact index is checked apart from the colours.
    palette.colours[247] = palette.colours[0];
    palette.colours[200] = palette.colours[4];
    palette.colours[208] = palette.colours[4];
    IndexedPicture picture = everyIndexUsed(3);
    PaletteIndices gif = indicesWithTransparency(picture, palette, "GIF");
    EXPECT_EQ(gif.transparentIndex, std::optional<std::uint8_t>(247));
    expectColoursKept(picture, palette, gif);
    EXPECT_EQ(gif.indices[247], 0);  // the freed index's pixel went to its twin
}

TEST(PaletteIndices, EveryIndexUsedWithoutTwinsIsRefused) {
    // 256 different colours and a hole need 257 indices, and no two entries can be merged without
    // changing a pixel's colour.
    EXPECT_THROW(indicesWithTransparency(everyIndexUsed(1), distinctPalette(), "GIF"), FormatError);
}

TEST(PaletteIndices, EveryIndexUsedButNoHoleNeedsNothingFreed) {
    // The palette has no twins here either, but without a hole that must not lead to a throw.
    PaletteIndices gif = indicesWithTransparency(everyIndexUsed(0), distinctPalette(), "GIF");
    EXPECT_EQ(gif.transparentIndex, std::nullopt);
}

TEST(PaletteIndices, FilledHolesTakeTheFill) {
    IndexedPicture picture{2, 2, 0, 0, {-1, 9, 200, -1}};
    EXPECT_EQ(indicesFilled(picture, 247), (std::vector<std::uint8_t>{247, 9, 200, 247}));
}

}  // namespace
}  // namespace doomtools::dmgraph
