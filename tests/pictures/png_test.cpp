// PNG files: what the writer puts in them, chunk by chunk; every colour type, depth and
// interlacing read back as colours and holes; and every kind of damage refused with a message
// naming it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pictures/picture_files.hpp"
#include "tests/support/png_builder.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using test::PngBytes;
using test::PngLayout;

// Red equals the entry's number, so no two entries are alike and a shifted or swapped entry shows.
// Entry 3, for example, is (3, 252, 1).
Palette countingPalette() {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                        static_cast<std::uint8_t>(255 - i),
                                                        static_cast<std::uint8_t>(i / 2)};
    }
    return palette;
}

// Keeps file order and repeats, so one comparison checks which chunks are there, how many, and in
// what sequence.
std::vector<std::string> typesOf(const PngBytes& file) {
    std::vector<std::string> types;
    for (const test::FoundChunk& chunk : test::chunksOf(file)) types.push_back(chunk.type);
    return types;
}

struct WrittenCase {
    const char* label;
    std::optional<std::uint8_t> transparentIndex;
    std::optional<PictureOffsets> offsets;
    std::vector<std::string> types;
    PngBytes grab;          // its data, when there is one
    PngBytes transparency;  // tRNS data, when there is one
};

TEST(PngWriter, ChunksHoldThePaletteTheHoleEntryAndTheOffsetsBeforeTheImage) {
    // grAb data is two signed 32-bit numbers, high byte first: -5 is FF FF FF FB. tRNS holds one
    // alpha per palette entry and stops at the hole, so a hole at entry 3 gives three 255s and a
    // 0, and a hole at entry 0 a single 0.
    const WrittenCase cases[] = {
        {"opaque, no offsets", {}, {}, {"IHDR", "PLTE", "IDAT", "IEND"}, {}, {}},
        {"holes at entry 3",
         3,
         {},
         {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"},
         {},
         {255, 255, 255, 0}},
        {"offsets",
         {},
         PictureOffsets{-5, 17},
         {"IHDR", "grAb", "PLTE", "IDAT", "IEND"},
         {0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 17},
         {}},
        {"holes at entry 0 and extreme offsets",
         0,
         PictureOffsets{0x12345678, -2147483647 - 1},
         {"IHDR", "grAb", "PLTE", "tRNS", "IDAT", "IEND"},
         {0x12, 0x34, 0x56, 0x78, 0x80, 0, 0, 0},
         {0}},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Index 3 occurs twice and index 0 once, so both hole cases have holes in the image. Index
        // 255 reaches the last palette entry.
        PalettedPicture picture{3, 2, {5, 3, 0, 255, 3, 7}, countingPalette(), c.transparentIndex};
        PngBytes file = writePng(picture, c.offsets);
        EXPECT_EQ(typesOf(file), c.types);
        for (const test::FoundChunk& chunk : test::chunksOf(file)) {
            EXPECT_TRUE(chunk.crcMatches) << chunk.type;
            if (chunk.type == "IHDR") {
                // Width 3, height 2, then bit depth 8 and colour type 3 (paletted), with
                // compression, filter and interlace methods all 0.
                EXPECT_EQ(chunk.data, (PngBytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 3, 0, 0, 0}));
            } else if (chunk.type == "grAb") {
                EXPECT_EQ(chunk.data, c.grab);
            } else if (chunk.type == "tRNS") {
                EXPECT_EQ(chunk.data, c.transparency);
            } else if (chunk.type == "PLTE") {
                // Fatal, because the lines below index into the data; 768 is 256 entries of 3
                // bytes.
                ASSERT_EQ(chunk.data.size(), 768u);
                // The hole's palette entry must hold the key colour in place of its own, so a
                // program that ignores tRNS still shows the hole in that colour. Without a hole,
                // entry 1 is checked to be unchanged: (1, 254, 0).
                const std::uint8_t hole = c.transparentIndex.value_or(1);
                const Rgb expected = c.transparentIndex ? keyColour : countingPalette().colours[1];
                EXPECT_EQ((Rgb{chunk.data[hole * 3u], chunk.data[hole * 3u + 1],
                               chunk.data[hole * 3u + 2]}),
                          expected);
            }
        }
        PictureFile read = readPng(file);
        EXPECT_EQ(read.offsets, c.offsets);
        for (std::size_t i = 0; i < picture.indices.size(); ++i) {
            // An empty optional equals no index, so an opaque picture expects no holes here.
            const bool hole = picture.indices[i] == c.transparentIndex;
            // An opaque image may come back with an empty mask, so emptiness is tested before the
            // mask is indexed.
            EXPECT_EQ(!read.image.transparent.empty() && read.image.transparent[i], hole) << i;
            EXPECT_EQ(read.image.pixels[i],
                      hole ? keyColour : countingPalette().colours[picture.indices[i]])
                << i;
        }
    }
}

TEST(PngWriter, RefusesAPicturePastTheSizeLimit) {
    // There are as many indices as the size asks for, so the width alone, one past 8192, is what
    // gets refused.
    PalettedPicture picture{8193, 1, std::vector<std::uint8_t>(8193), countingPalette(), {}};
    EXPECT_THROW(writePng(picture), FormatError);
}

const Rgb red{200, 0, 0};
const Rgb green{0, 200, 0};
const Rgb blue{0, 0, 200};
const Rgb white{255, 255, 255};

struct ReadCase {
    const char* label;
    PngLayout layout;
    std::vector<Rgb> pixels;  // the key colour where a hole is
    std::optional<PictureOffsets> offsets;
};

// Builds the mask only when a hole turns up, so an opaque image is expected to have an empty mask,
// not one full of false. Pixels are matched by colour, so a case must not use the key colour for
// an opaque pixel. Later holes resize to the same length, which keeps the marks already set.
RgbImage expectedImage(int width, int height, const std::vector<Rgb>& pixels) {
    RgbImage image{width, height, pixels, {}};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == keyColour) {
            image.transparent.resize(pixels.size());
            image.transparent[i] = true;
        }
    }
    return image;
}

// Samples are listed one by one, row after row, even for interlaced layouts, and the helpers pack
// them. Nine 1-bit pixels fill one byte and one bit of the next, and the second row starts on a
// fresh byte. In a paletted image tRNS {255, 0} makes entry 1 a hole and leaves entry 2, past its
// end, opaque; in grey and RGB images it names one colour as 16-bit samples, so {0, 9} means grey
// 9. Samples are scaled to 255: 2-bit grey 1 of 3 gives 85, and 0x8000 of 0xFFFF gives 127.502,
// rounded to 128.
const ReadCase readCases[] = {
    {"paletted 8-bit",
     test::pngLayout(3, 1, 8, test::pngPaletted, {0, 2, 1}, {red, green, blue}),
     {red, blue, green},
     {}},
    {"paletted 4-bit",
     test::pngLayout(3, 1, 4, test::pngPaletted, {2, 0, 1}, {red, green, blue}),
     {blue, red, green},
     {}},
    {"paletted 2-bit",
     test::pngLayout(5, 1, 2, test::pngPaletted, {2, 0, 1, 1, 2}, {red, green, blue}),
     {blue, red, green, green, blue},
     {}},
    {"paletted 1-bit over a row end",
     test::pngLayout(9, 2, 1, test::pngPaletted,
                     {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0}, {red, green}),
     {green, red, red, red, red, red, red, red, green, red, green, green, green, green, green,
      green, green, red},
     {}},
    {"paletted, tRNS hole",
     test::pngLayout(3, 1, 8, test::pngPaletted, {0, 1, 2}, {red, green, blue}, {255, 0}),
     {red, keyColour, blue},
     {}},
    {"paletted interlaced",
     test::interlaced(test::pngLayout(3, 3, 8, test::pngPaletted, {0, 1, 2, 2, 1, 0, 1, 1, 1},
                                      {red, green, blue})),
     {red, green, blue, blue, green, red, green, green, green},
     {}},
    {"grey 1-bit", test::pngLayout(2, 1, 1, test::pngGrey, {1, 0}), {white, black}, {}},
    {"grey 2-bit", test::pngLayout(2, 1, 2, test::pngGrey, {1, 3}), {{85, 85, 85}, white}, {}},
    {"grey 8-bit, tRNS colour",
     test::pngLayout(3, 1, 8, test::pngGrey, {7, 9, 7}, {}, {0, 9}),
     {{7, 7, 7}, keyColour, {7, 7, 7}},
     {}},
    // 0x00FF is 0.97 of a step of 8 bits: rounded, not cut off.
    {"grey 16-bit rounds",
     test::pngLayout(2, 1, 16, test::pngGrey, {0x00FF, 0x8000}),
     {{1, 1, 1}, {128, 128, 128}},
     {}},
    {"grey and alpha",
     test::pngLayout(2, 1, 8, test::pngGreyAlpha, {50, 255, 60, 0}),
     {{50, 50, 50}, keyColour},
     {}},
    {"grey and alpha 16-bit",
     test::pngLayout(2, 1, 16, test::pngGreyAlpha, {0xFFFF, 0xFFFF, 3, 0}),
     {white, keyColour},
     {}},
    {"RGB", test::pngLayout(2, 1, 8, test::pngRgb, {1, 2, 3, 4, 5, 6}), {{1, 2, 3}, {4, 5, 6}}, {}},
    {"RGB 16-bit",
     test::pngLayout(1, 1, 16, test::pngRgb, {0x0101, 0xFFFF, 0x7F7F}),
     {{1, 255, 127}},
     {}},
    {"RGB, tRNS colour",
     test::pngLayout(2, 1, 8, test::pngRgb, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}),
     {{1, 2, 3}, keyColour},
     {}},
    {"RGBA",
     test::pngLayout(2, 1, 8, test::pngRgba, {1, 2, 3, 255, 4, 5, 6, 0}),
     {{1, 2, 3}, keyColour},
     {}},
    {"RGBA 16-bit",
     test::pngLayout(2, 1, 16, test::pngRgba, {0, 0, 0, 0xFFFF, 9, 9, 9, 0}),
     {black, keyColour},
     {}},
    {"RGBA interlaced",
     test::interlaced(test::pngLayout(2, 2, 8, test::pngRgba,
                                      {1, 1, 1, 255, 2, 2, 2, 0, 3, 3, 3, 255, 4, 4, 4, 255})),
     {{1, 1, 1}, keyColour, {3, 3, 3}, {4, 4, 4}},
     {}},
    {"grAb before the image",
     test::withGrab(test::pngLayout(1, 1, 8, test::pngGrey, {0}), -3, 40),
     {black},
     PictureOffsets{-3, 40}},
    {"grAb after the image is ignored",
     test::withGrab(test::pngLayout(1, 1, 8, test::pngGrey, {0}), -3, 40, true),
     {black},
     {}},
};

TEST(PngReader, EveryColourTypeDepthAndInterlacingGivesColoursAndHoles) {
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.label);
        PictureFile read = readPng(test::pngFile(c.layout));
        RgbImage expected = expectedImage(c.layout.width, c.layout.height, c.pixels);
        EXPECT_EQ(read.image, expected);
        // Cases without a grAb before the image expect an empty optional, which differs from
        // offsets of 0, 0.
        EXPECT_EQ(read.offsets, c.offsets);
    }
}

// Other private chunks before it, as editors and other tools add them, hide no grAb.
TEST(PngReader, FindsTheGrabAmongOtherPrivateChunks) {
    std::vector<test::PngChunk> chunks =
        test::pngChunks(test::withGrab(test::pngLayout(1, 1, 8, test::pngGrey, {0}), 7, -8));
    // Inserted straight after IHDR, ahead of grAb. The lower-case first letter marks both as
    // ancillary, so a reader that does not know them may skip them.
    chunks.insert(chunks.begin() + 1, {{"iDOT", {0, 0, 0, 1}}, {"alPh", {1, 2, 3}}});
    EXPECT_EQ(readPng(test::pngFile(chunks)).offsets, (PictureOffsets{7, -8}));
}

// One opaque pixel and one hole. With no palette its chunk list is IHDR, IDAT, IEND, and withGrab
// puts grAb in second place; the edits below rely on these positions when they use chunks[1].
PngLayout smallRgba() {
    return test::pngLayout(2, 1, 8, test::pngRgba, {1, 2, 3, 255, 4, 5, 6, 0});
}

// Edits the chunks before the file is put together, so their CRCs match the edited data. The
// damage then gets past the CRC check and must be caught by the check the case is about.
// withBadCrc serves the cases where the CRC itself is wrong.
PngBytes chunksEdited(const PngLayout& layout,
                      const std::function<void(std::vector<test::PngChunk>&)>& edit) {
    std::vector<test::PngChunk> chunks = test::pngChunks(layout);
    edit(chunks);
    return test::pngFile(chunks);
}

// Length must not exceed the file's size, since resize would then append zeros.
PngBytes cut(PngBytes file, std::size_t length) {
    file.resize(length);
    return file;
}

struct BadCase {
    const char* label;
    // A function, so that each file is built only when its case runs, under that case's trace.
    std::function<PngBytes()> file;
    const char* problem;  // found in the message
};

TEST(PngReader, DamageIsRefusedWithItsReason) {
    const PngBytes good = test::pngFile(test::withGrab(smallRgba(), 1, 2));
    // Where IEND starts, which is also where the image data's chunk ends. Cutting 6 bytes before
    // it removes that chunk's 4-byte CRC and the last 2 bytes of its data; cutting right at it
    // leaves whole chunks but no IEND.
    const std::size_t idatEnd = [&] {
        for (const test::FoundChunk& chunk : test::chunksOf(good)) {
            if (chunk.type == "IEND") return chunk.offset;
        }
        return std::size_t{0};
    }();
    // A cut at 20 leaves the 8-byte signature, IHDR's length and type, and 4 of its 13 data bytes.
    // Each expected text is only part of the message, enough to tell one reason from another.
    const BadCase cases[] = {
        {"not a PNG", [] { return PngBytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; },
         "not a PNG file"},
        {"empty", [] { return PngBytes{}; }, "PNG file"},
        {"cut in the signature", [&] { return cut(good, 5); }, "PNG file"},
        {"cut in IHDR", [&] { return cut(good, 20); }, "truncated"},
        {"cut in the image data", [&] { return cut(good, idatEnd - 6); }, "truncated"},
        {"cut before IEND", [&] { return cut(good, idatEnd); }, "truncated"},
        {"CRC of IHDR", [&] { return test::withBadCrc(good, "IHDR"); }, "CRC"},
        {"CRC of grAb", [&] { return test::withBadCrc(good, "grAb"); }, "CRC"},
        {"CRC of tRNS",
         [] {
             // A paletted image of its own, because the shared good file is RGBA and has no tRNS
             // chunk to spoil.
             PngLayout layout =
                 test::pngLayout(2, 1, 8, test::pngPaletted, {0, 1}, {red, green}, {0});
             return test::withBadCrc(test::pngFile(layout), "tRNS");
         },
         "CRC"},
        {"CRC of the last image data", [&] { return test::withBadCrc(good, "IDAT"); }, "CRC"},
        {"CRC of IEND", [&] { return test::withBadCrc(good, "IEND"); }, "CRC"},
        {"compressed data damaged",
         [&] {
             return chunksEdited(smallRgba(), [](auto& chunks) { chunks[1].data.back() ^= 0x55; });
         },
         "compressed data"},
        {"unknown critical chunk",
         [&] {
             return chunksEdited(smallRgba(), [](auto& chunks) {
                 // The upper-case first letter marks the chunk as critical: a reader that does not
                 // know it must give up, where it could skip iDOT.
                 chunks.insert(chunks.begin() + 1, {"ABCD", {1}});
             });
         },
         "critical chunk"},
        {"tRNS longer than the palette",
         [] {
             return test::pngFile(
                 test::pngLayout(2, 1, 8, test::pngPaletted, {0, 1}, {red, green}, {0, 255, 255}));
         },
         "tRNS chunk does not fit its image"},
        {"tRNS colour of the wrong length",
         [] {
             // An RGB image needs 6 bytes here, two for each of the three samples; this one gives
             // 4.
             return test::pngFile(
                 test::pngLayout(2, 1, 8, test::pngRgb, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5}));
         },
         "tRNS chunk does not fit its image"},
        {"index past the palette",
         [] {
             // Two palette entries allow indices 0 and 1, so 2 is the first one past the end.
             return test::pngFile(
                 test::pngLayout(2, 1, 8, test::pngPaletted, {1, 2}, {red, green}));
         },
         "uses colour 2, past the end of its palette of 2"},
        {"partial alpha",
         [] {
             return test::pngFile(
                 test::pngLayout(2, 1, 8, test::pngRgba, {1, 2, 3, 255, 4, 5, 6, 128}));
         },
         "pixel at 1, 0 is partly transparent (alpha 128 of 255)"},
        {"partial alpha in tRNS",
         [] {
             return test::pngFile(
                 test::pngLayout(2, 1, 8, test::pngPaletted, {0, 1}, {red, green}, {255, 7}));
         },
         "partly transparent (alpha 7 of 255)"},
        {"16-bit alpha just short of opaque",
         [] {
             // Scaled to 8 bits, 65534 would round to 255 and pass for opaque, so alpha has to be
             // judged at its full 16 bits.
             return test::pngFile(test::pngLayout(1, 1, 16, test::pngGreyAlpha, {5, 0xFFFE}));
         },
         "alpha 65534 of 65535"},
        {"wider than the limit",
         [] {
             return chunksEdited(
                 test::pngLayout(8193, 1, 8, test::pngGrey, std::vector<unsigned>(8193)),
                 [](auto&) {});
         },
         "the PNG image is too large: 8193 x 1 pixels"},
        {"more pixels than the limit, said by IHDR alone",
         [] {
             auto chunks = test::pngChunks(test::pngLayout(1, 1, 8, test::pngGrey, {0}));
             // Claims 0x1001 x 0x1000, that is 4097 x 4096. Both sides are under 8192, but the
             // product, 16781312, is 4096 more than the 8192 x 2048 pixels allowed. The image data
             // still holds a single pixel, so the reader has to refuse on the header.
             chunks[0].data = {0, 0, 0x10, 0x01, 0, 0, 0x10, 0, 8, 0, 0, 0, 0};
             return test::pngFile(chunks);
         },
         "too large: 4097 x 4096 pixels"},
        {"grAb of 7 bytes",
         [] {
             return chunksEdited(test::withGrab(smallRgba(), 1, 2),
                                 [](auto& chunks) { chunks[1].data.pop_back(); });
         },
         "grAb chunk holds 7 bytes"},
        {"two grAb chunks",
         [] {
             return chunksEdited(test::withGrab(smallRgba(), 1, 2), [](auto& chunks) {
                 // Puts a copy of grAb in front of itself. Passing an element of the same vector
                 // is allowed: insert must cope with its argument moving.
                 chunks.insert(chunks.begin() + 1, chunks[1]);
             });
         },
         "two grAb chunks"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            readPng(c.file());
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "read without complaint";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
