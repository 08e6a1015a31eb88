// Bad input of every kind: one line on stderr naming the file and the problem, status 1, and
// every file in the tree exactly as it was (no WAD touched, no picture file or temporary file
// left behind).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/dmgraph/program_fixture.hpp"

namespace dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ToolTree;
using namespace std::string_view_literals;

std::string ppmHeader(int width, int height) {
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

std::string wadWithPalette(const Palette& palette) {
    std::vector<Lump> lumps = test::fixtureLumps();
    lumps[0].data = test::playpalOf(palette);
    return test::wadBytes(lumps);
}

std::string cyanWad() {
    Palette palette = test::twinPalette();
    palette.colours[9] = keyColour;
    return wadWithPalette(palette);
}

std::string twinlessWad() {
    Palette palette = test::twinPalette();
    palette.colours[247] = {247, 1, 2};
    palette.colours[208] = {208, 1, 2};
    return wadWithPalette(palette);
}

std::string paletteLessWad() {
    std::vector<Lump> lumps = test::fixtureLumps();
    lumps.erase(lumps.begin());
    return test::wadBytes(lumps);
}

// Every file in the tree with its bytes; a directory as an empty entry ending in "/".
std::map<std::string, std::string> snapshot(const picbatch::test::TempTree& tree) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
        std::string name = std::filesystem::relative(entry.path(), tree.root()).string();
        files[entry.is_directory() ? name + "/" : name] =
            entry.is_directory() ? "" : tree.readFile(name);
    }
    return files;
}

struct BadCase {
    std::string label;
    std::vector<std::string> arguments;
    std::optional<std::string> wadVariable;
    std::string message;  // the whole line, or its start when it ends in ": "
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.label;
}

const BadCase badCases[] = {
    {"unknownLump", {"NOSUCH", "-e", "X.GIF"}, {}, "dmgraph: DOOM.WAD: no lump named NOSUCH"},
    {"notAPicture",
     {"NOTAPIC", "-e", "X.PPM"},
     {},
     "dmgraph: DOOM.WAD: lump NOTAPIC is not a picture, a flat or a raw screen (as a picture: "
     "the table of 513 column pointers runs past the end of the 10-byte lump)"},
    {"replacingNotAPicture",
     {"notapic", "-s", "GOOD.PPM"},
     {},
     "dmgraph: DOOM.WAD: lump NOTAPIC is not a picture, a flat or a raw screen (as a picture: "
     "the table of 513 column pointers runs past the end of the 10-byte lump), so it is not "
     "replaced"},
    {"damagedWadExtract", {"HOLED", "-e", "X.GIF"}, "BROKEN.WAD", "dmgraph: BROKEN.WAD: "},
    {"damagedWadInsert", {"HOLED", "-s", "GOOD.PPM"}, "BROKEN.WAD", "dmgraph: BROKEN.WAD: "},
    {"damagedWadCompact", {"--compact"}, "BROKEN.WAD", "dmgraph: BROKEN.WAD: "},
    {"missingWad", {"HOLED", "-e", "X.GIF"}, "NONE.WAD", "dmgraph: NONE.WAD: "},
    {"missingWadInsert", {"HOLED", "-s", "GOOD.PPM"}, "NONE.WAD", "dmgraph: NONE.WAD: "},
    {"wadInAMissingDirectory",
     {"HOLED", "-e", "X.GIF"},
     "NODIR\\DOOM.WAD",
     "dmgraph: NODIR\\DOOM.WAD: no directory NODIR"},
    {"noPalette",
     {"HOLED", "-e", "X.GIF"},
     "NOPAL.WAD",
     "dmgraph: NOPAL.WAD: no PLAYPAL lump, whose palette the pictures need"},
    {"paletteHoldsTheKeyColour",
     {"HOLED", "-e", "X.PPM"},
     "CYAN.WAD",
     "dmgraph: CYAN.WAD: its palette holds the colour that marks transparent pixels, cyan (0, "
     "255, 255), so holes and cyan pixels would look the same; use -b"},
    {"noFreeGifIndex",
     {"EVERYIDX", "-e", "X.GIF"},
     "TWINLESS.WAD",
     "dmgraph: X.GIF: the picture uses all 256 palette colours, none of them twice, which leaves "
     "a GIF no index for transparent pixels; extract it with -b or as PPM"},
    {"truncatedPpm", {"HOLED", "-s", "SHORT.PPM"}, {}, "dmgraph: SHORT.PPM: "},
    {"damagedGif", {"HOLED", "-s", "BAD.GIF"}, {}, "dmgraph: BAD.GIF: "},
    {"gifAsPpm", {"HOLED", "-s", "GIF.PPM"}, {}, "dmgraph: GIF.PPM: "},
    {"missingPictureFile", {"HOLED", "-s", "MISSING.PPM"}, {}, "dmgraph: MISSING.PPM: "},
    {"directoryAsPictureFile",
     {"HOLED", "-s", "ADIR.GIF"},
     {},
     "dmgraph: ADIR.GIF: not a regular file"},
    {"wrongFlatSize",
     {"FLOOR1", "-s", "SMALL.PPM"},
     {},
     "dmgraph: SMALL.PPM: as the flat FLOOR1: "},
    {"holeInAFlat",
     {"FLOOR1", "-s", "HOLE64.PPM"},
     {},
     "dmgraph: HOLE64.PPM: as the flat FLOOR1: "},
    {"wrongRawScreenSize",
     {"SCREEN", "-s", "SMALL.PPM"},
     {},
     "dmgraph: SMALL.PPM: as the raw screen SCREEN: "},
    {"pastThePictureSizeLimit",
     {"WIDE", "-s", "WIDE.PPM"},
     {},
     "dmgraph: WIDE.PPM: the PPM image is too large: 40000 x 1 pixels, past the limit of 8192 a "
     "side and 16777216 pixels in all"},
    {"lumpNameMakesAMissingDirectory",
     {"VILE\\1", "-e", "PICS\\VILE\\1.GIF"},
     {},
     "dmgraph: PICS\\VILE\\1.GIF: no directory PICS\\VILE"},
    {"missingSourceDirectory",
     {"HOLED", "-s", "NODIR/HOLED.PPM"},
     {},
     "dmgraph: NODIR/HOLED.PPM: no directory NODIR"},
    {"unwritablePath",
     {"HOLED", "-e", "ADIR.GIF"},
     {},
     "dmgraph: ADIR.GIF: cannot replace the file: Is a directory"},
    {"otherDrive", {"HOLED", "-e", "D:\\X.GIF"}, {}, "dmgraph: D:\\X.GIF: no drive D:, only C:"},
};

class BadInputTest : public testing::TestWithParam<BadCase> {
  protected:
    BadInputTest() {
        // Five entries, said to lie at 1 MiB in a file of 12 bytes.
        tool.tree.writeFile("BROKEN.WAD", "IWAD\x05\x00\x00\x00\x00\x00\x10\x00"sv);
        tool.tree.writeFile("CYAN.WAD", cyanWad());
        tool.tree.writeFile("TWINLESS.WAD", twinlessWad());
        tool.tree.writeFile("NOPAL.WAD", paletteLessWad());
        tool.tree.writeFile("GOOD.PPM", ppmHeader(2, 2) + std::string(12, '\x01'));
        tool.tree.writeFile("SHORT.PPM", ppmHeader(2, 2) + std::string(5, '\x01'));
        tool.tree.writeFile("BAD.GIF", "GIF89a\x02\x00\x02\x00\xF7\x00\x00junk"sv);
        tool.tree.writeFile("GIF.PPM", "GIF89a\x02\x00\x02\x00\xF7\x00\x00"sv);
        tool.tree.writeFile("SMALL.PPM", ppmHeader(8, 8) + std::string(8 * 8 * 3, '\x02'));
        std::string hole64 = std::string(64 * 64 * 3 - 3, '\x02') + std::string("\x00\xFF\xFF"sv);
        tool.tree.writeFile("HOLE64.PPM", ppmHeader(64, 64) + hole64);
        tool.tree.writeFile("WIDE.PPM", ppmHeader(40000, 1) + std::string(40000 * 3, '\x03'));
        tool.tree.makeDirectory("PICS");
        tool.tree.makeDirectory("ADIR.GIF");
    }

    ToolTree tool;
};

TEST_P(BadInputTest, OneLineNamesTheFileAndNothingChanges) {
    const BadCase& c = GetParam();
    const auto before = snapshot(tool.tree);
    test::RunResult result = tool.run(c.arguments, c.wadVariable);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    std::string line = result.err.substr(0, result.err.size() - 1);
    if (c.message.ends_with(": ")) {
        EXPECT_TRUE(line.starts_with(c.message) && line.size() > c.message.size()) << line;
    } else {
        EXPECT_EQ(line, c.message);
    }
    EXPECT_EQ(snapshot(tool.tree), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, testing::ValuesIn(badCases),
                         [](const testing::TestParamInfo<BadCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace dmgraph
