// Where a new lump goes and what it becomes; what a replaced one keeps.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/wad_file.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/png_builder.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ppmOf;
using test::ToolTree;

// The lumps before and after an insert: the old ones unchanged, and in their order.
void expectOldLumpsKept(const std::vector<Lump>& before, const std::vector<Lump>& after,
                        std::size_t added) {
    ASSERT_EQ(after.size(), before.size() + 1);
    for (std::size_t i = 0, j = 0; i < after.size(); ++i) {
        if (i == added) continue;
        EXPECT_EQ(after[i], before[j]) << "entry " << i;
        ++j;
    }
}

TEST(Insert, NewPictureGoesLastWithZeroOffsetsAndAnUpperCaseName) {
    ToolTree tool;
    tool.tree.writeFile("NEW.PPM", ppmOf(3, 2, {-1, 5, 6, 247, 7, -1}));
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    test::RunResult result = tool.run({"newpic", "-s", "NEW.PPM"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "NEWPIC is new to DOOM.WAD: added as a graphic\n");

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    expectOldLumpsKept(before, after, before.size());
    EXPECT_EQ(after.back().name, "NEWPIC");
    IndexedPicture picture = decodePicture(after.back().data);
    // The second black, 247, comes back as the first: colours are kept, not indices.
    EXPECT_EQ(picture, (IndexedPicture{3, 2, 0, 0, {-1, 5, 6, 0, 7, -1}}));
}

TEST(Insert, ReplacedFlatStaysInsideTheMarkers) {
    ToolTree tool;
    tool.tree.writeFile("FLOOR1.PPM", ppmOf(64, 64, {3, 4, 5}));
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(tool.run({"floor1", "-s", "floor1.ppm"}).status, 0);

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t flat = 10;  // FLOOR1 in fixtureLumps()
    EXPECT_EQ(after[flat].name, "FLOOR1");
    EXPECT_TRUE(WadFile::open("DOOM.WAD", false).isFlat(flat));
    EXPECT_EQ(decodeFlat(after[flat].data).pixels[4], 4);
}

TEST(Insert, NewSquareWithAHoleIsAPicture) {
    ToolTree tool;
    tool.tree.writeFile("HOLE.PPM", ppmOf(64, 64, {3, -1, 5}));
    ASSERT_EQ(tool.run({"HOLESQ", "-s", "HOLE.PPM"}).status, 0);
    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    EXPECT_EQ(after.back().name, "HOLESQ");
    EXPECT_TRUE(isPictureLump(after.back().data));
}

TEST(Insert, GifTransparentIndexAndKeyColourBothMakeHoles) {
    ToolTree tool;
    PalettedPicture gif;
    gif.width = 4;
    gif.height = 1;
    gif.palette = test::twinPalette();
    gif.palette.colours[9] = keyColour;
    gif.indices = {9, 2, 3, 3};
    gif.transparentIndex = 3;
    Bytes bytes = writeGif(gif);
    tool.tree.writeFile("KEYS.GIF", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(tool.run({"HOLED", "-s", "KEYS.GIF"}).status, 0);
    WadFile wad = WadFile::open("DOOM.WAD", false);
    IndexedPicture picture = decodePicture(wad.read(*wad.find("HOLED")));
    EXPECT_EQ(picture, (IndexedPicture{4, 1, -5, 17, {-1, 2, -1, -1}}));
}

// A PNG of twinPalette()'s colours at `indices`, repeated over the image, with a grAb of
// `offsets` when given; -1 is a hole (alpha 0).
std::string pngOf(int width, int height, const std::vector<int>& indices,
                  std::optional<PictureOffsets> offsets) {
    const Palette palette = test::twinPalette();
    test::PngLayout layout = test::pngLayout(width, height, 8, test::pngRgba, {});
    for (int i = 0; i < width * height; ++i) {
        int index = indices[static_cast<std::size_t>(i) % indices.size()];
        Rgb colour = index < 0 ? black : palette.colours[static_cast<std::size_t>(index)];
        layout.samples.insert(layout.samples.end(),
                              {colour.red, colour.green, colour.blue, index < 0 ? 0u : 255u});
    }
    if (offsets) layout = test::withGrab(layout, offsets->left, offsets->top);
    test::PngBytes bytes = test::pngFile(layout);
    return {bytes.begin(), bytes.end()};
}

struct GrabCase {
    const char* label;
    const char* lumpName;
    int width;
    int height;
    std::optional<PictureOffsets> grab;
    LumpKind kind;            // what the lump is after the insert
    PictureOffsets expected;  // its offsets then
};

// A grAb gives a picture lump its offsets, replaced or new; without one a replaced picture
// keeps its own and a new graphic has 0, 0. A flat or a raw screen has no offsets to take.
TEST(Insert, PngGrabGivesAPictureItsOffsets) {
    const GrabCase cases[] = {
        {"replaced picture with grAb",
         "HOLED",
         3,
         2,
         PictureOffsets{-30, 40},
         LumpKind::picture,
         {-30, 40}},
        {"replaced picture without grAb keeps its own",
         "HOLED",
         3,
         2,
         {},
         LumpKind::picture,
         {-5, 17}},
        {"replaced picture with grAb of 0, 0",
         "TALL",
         3,
         2,
         PictureOffsets{0, 0},
         LumpKind::picture,
         {0, 0}},
        {"new picture with grAb",
         "NEWPIC",
         3,
         2,
         PictureOffsets{32767, -32768},
         LumpKind::picture,
         {32767, -32768}},
        {"new picture without grAb", "NEWPIC", 3, 2, {}, LumpKind::picture, {0, 0}},
        {"replaced flat ignores grAb",
         "FLOOR1",
         64,
         64,
         PictureOffsets{5, 6},
         LumpKind::flat,
         {0, 0}},
        {"new opaque square with grAb is a picture with its offsets",
         "NEWSPR",
         64,
         64,
         PictureOffsets{5, 6},
         LumpKind::picture,
         {5, 6}},
        {"new opaque square without grAb is a picture too",
         "NEWFLAT",
         64,
         64,
         {},
         LumpKind::picture,
         {0, 0}},
        {"replaced raw screen ignores grAb",
         "SCREEN",
         320,
         200,
         PictureOffsets{5, 6},
         LumpKind::rawScreen,
         {0, 0}},
    };
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.label);
        ToolTree tool;
        // The 3 x 2 pictures have a hole; every square or screen is opaque, so that only the
        // grAb can make a new square a picture.
        const std::vector<int> colours =
            c.width == 3 ? std::vector<int>{-1, 5, 6} : std::vector<int>{6, 5, 7};
        tool.tree.writeFile("IN.PNG", pngOf(c.width, c.height, colours, c.grab));
        test::RunResult result = tool.run({c.lumpName, "-s", "IN.PNG"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");

        WadFile wad = WadFile::open("DOOM.WAD", false);
        std::optional<std::size_t> index = wad.find(c.lumpName);
        ASSERT_TRUE(index);
        std::vector<std::uint8_t> data = wad.read(*index);
        EXPECT_EQ(kindOfLump(data, wad.isFlat(*index)), c.kind);
        IndexedPicture picture = decodeLump(c.kind, data);
        EXPECT_EQ((PictureOffsets{picture.leftOffset, picture.topOffset}), c.expected);
        EXPECT_EQ(picture.pixels[1], 5);
    }
}

// A picture extracted with -b comes back with its holes black: the insert is done, and told.
TEST(Insert, APictureThatLosesEveryHoleIsWarnedOf) {
    struct Case {
        const char* label;
        const char* lumpName;
        std::vector<int> colours;
        const char* warning;
    };
    const Case cases[] = {
        {"holes made black",
         "HOLED",
         {5, 6, 0},
         "dmgraph: IN.PPM: no transparent pixels, where the graphic HOLED had 14; it is now "
         "opaque (was it extracted with -b?)\n"},
        {"one hole kept", "HOLED", {5, -1, 0}, ""},
        {"a picture that had none", "DUP", {5, 6, 0}, ""},
        {"a new picture", "NEWPIC", {5, 6, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ToolTree tool;
        const int width = std::string(c.lumpName) == "DUP" ? 2 : 6;
        const int height = std::string(c.lumpName) == "DUP" ? 2 : 9;
        tool.tree.writeFile("IN.PPM", ppmOf(width, height, c.colours));
        test::RunResult result = tool.run({c.lumpName, "-s", "IN.PPM"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, c.warning);
        WadFile wad = WadFile::open("DOOM.WAD", false);
        IndexedPicture picture = decodePicture(wad.read(*wad.find(c.lumpName)));
        EXPECT_EQ(picture.pixels[0], 5);
    }
}

TEST(Insert, CompactAfterInsertsDropsTheDeadBytesAndKeepsEveryLump) {
    ToolTree tool;
    tool.tree.writeFile("NEW.PPM", ppmOf(5, 5, {1, 2, -1}));
    ASSERT_EQ(tool.run({"HOLED", "-s", "NEW.PPM"}).status, 0);
    ASSERT_EQ(tool.run({"NEWPIC", "-s", "NEW.PPM"}).status, 0);
    const std::vector<Lump> updated = test::lumpsOf("DOOM.WAD");
    const auto grownSize = std::filesystem::file_size(tool.tree.root() / "DOOM.WAD");

    test::RunResult result = tool.run({"--compact"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(test::lumpsOf("DOOM.WAD"), updated);
    EXPECT_EQ(std::filesystem::file_size(tool.tree.root() / "DOOM.WAD"),
              test::wadBytes(updated).size());
    EXPECT_LT(test::wadBytes(updated).size(), grownSize);
}

}  // namespace
}  // namespace doomtools::dmgraph
