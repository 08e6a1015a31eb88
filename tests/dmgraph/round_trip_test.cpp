// Every kind of picture lump goes out to a file and back in without a change anyone could
// see: the same colours, the same offsets, and every other lump byte for byte as it was.

#include <gtest/gtest.h>

#include <string>

#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/palette.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ToolTree;

struct TripCase {
    std::string label;
    std::string lumpName;  // as typed
    std::size_t entry;     // its place in fixtureLumps()
    LumpKind kind;
    std::string file;
};

void PrintTo(const TripCase& c, std::ostream* out) {
    *out << c.label;
}

const TripCase tripCases[] = {
    {"holedPpm", "HOLED", 1, LumpKind::picture, "OUT.PPM"},
    {"holedGif", "HOLED", 1, LumpKind::picture, "OUT.GIF"},
    {"tallPpm", "TALL", 2, LumpKind::picture, "out.ppm"},
    {"tallGif", "TALL", 2, LumpKind::picture, "out.gif"},
    {"everyIndexPpm", "EVERYIDX", 3, LumpKind::picture, "OUT.PPM"},
    {"everyIndexGif", "EVERYIDX", 3, LumpKind::picture, "OUT.GIF"},
    {"lastOfTwoNames", "dup", 6, LumpKind::picture, "OUT.GIF"},
    {"storedInLowerCase", "LOWER", 7, LumpKind::picture, "OUT.PPM"},
    {"flatPpm", "FLOOR1", 10, LumpKind::flat, "OUT.PPM"},
    {"flatGif", "floor1", 10, LumpKind::flat, "OUT.GIF"},
    {"rawScreenPpm", "SCREEN", 12, LumpKind::rawScreen, "OUT.PPM"},
    {"rawScreenGif", "SCREEN", 12, LumpKind::rawScreen, "OUT.GIF"},
};

RgbImage readPictureFile(const ToolTree& tool, const std::string& name) {
    std::string text = tool.tree.readFile(name);
    Bytes bytes(text.begin(), text.end());
    return name.ends_with("PPM") || name.ends_with("ppm") ? readPpm(bytes) : readGif(bytes);
}

class RoundTripTest : public testing::TestWithParam<TripCase> {};

TEST_P(RoundTripTest, ComesBackAsItWent) {
    const TripCase& c = GetParam();
    ToolTree tool;
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");

    for (const auto& arguments : {std::vector<std::string>{c.lumpName, "-e", c.file},
                                  std::vector<std::string>{c.lumpName, "-s", c.file},
                                  std::vector<std::string>{c.lumpName, "-e", "AGAIN" + c.file}}) {
        test::RunResult result = tool.run(arguments);
        ASSERT_EQ(result.status, 0) << arguments[1] << ": " << result.err;
        EXPECT_EQ(result.out + result.err, "") << "a run that works says nothing";
    }

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i != c.entry) {
            EXPECT_EQ(after[i], before[i]) << "entry " << i << " changed";
        }
    }
    const Palette palette = test::twinPalette();
    IndexedPicture old = decodeLump(c.kind, before[c.entry].data);
    IndexedPicture now = decodeLump(c.kind, after[c.entry].data);
    EXPECT_EQ(test::coloursOf(now, palette), test::coloursOf(old, palette));
    EXPECT_EQ(now.leftOffset, old.leftOffset);
    EXPECT_EQ(now.topOffset, old.topOffset);
    EXPECT_EQ(readPictureFile(tool, "AGAIN" + c.file), readPictureFile(tool, c.file));
}

INSTANTIATE_TEST_SUITE_P(Lumps, RoundTripTest, testing::ValuesIn(tripCases),
                         [](const testing::TestParamInfo<TripCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace dmgraph
