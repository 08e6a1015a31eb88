// Where a new lump goes and what it becomes; what a replaced one keeps.

#include <gtest/gtest.h>

#include <string>

#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/wad_file.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace dmgraph {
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
    EXPECT_EQ(result.out + result.err, "");

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    expectOldLumpsKept(before, after, before.size());
    EXPECT_EQ(after.back().name, "NEWPIC");
    IndexedPicture picture = decodePicture(after.back().data);
    // The second black, 247, comes back as the first: colours are kept, not indices.
    EXPECT_EQ(picture, (IndexedPicture{3, 2, 0, 0, {-1, 5, 6, 0, 7, -1}}));
}

TEST(Insert, NewOpaqueSquareOfSixtyFourBecomesAFlatInsideTheMarkers) {
    ToolTree tool;
    tool.tree.writeFile("NEWFLAT.GIF", "");
    tool.tree.writeFile("NEWFLAT.PPM", ppmOf(64, 64, {3, 4, 5}));
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(tool.run({"NEWFLAT", "-s", "newflat.ppm"}).status, 0);

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    const std::size_t flatEnd = 11;  // F_END in fixtureLumps()
    expectOldLumpsKept(before, after, flatEnd);
    EXPECT_EQ(after[flatEnd].name, "NEWFLAT");
    EXPECT_EQ(after[flatEnd + 1].name, "F_END");
    EXPECT_TRUE(WadFile::open("DOOM.WAD", false).isFlat(flatEnd));
    EXPECT_EQ(decodeFlat(after[flatEnd].data).pixels[4], 4);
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
    GifPicture gif;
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
}  // namespace dmgraph
