// The kind of a lump, decided by where it lies before what its bytes parse as, and the picture
// size limit, as a run of the tool meets them in small WADs: what each extract and insert
// gives, and that a refused one leaves the WAD as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/wad_builder.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ppmOf;
using test::ToolTree;

// A valid 1 x 1 picture lump padded to a flat's 4096 bytes: the game draws it as a flat.
Bytes pictureShapedFlat() {
    Bytes lump = encodePicture(IndexedPicture{1, 1, 0, 0, {5}});
    lump.resize(4096, 9);
    return lump;
}

// A picture lump of width x height whose every column pointer leads to one opaque column.
Bytes sharedChainLump(int width, int height) {
    IndexedPicture column{1, height, 0, 0, std::vector<std::int16_t>(std::size_t(height), 7)};
    Bytes single = encodePicture(column);
    Bytes lump(single.begin(), single.begin() + 8);
    lump[0] = static_cast<std::uint8_t>(width);
    lump[1] = static_cast<std::uint8_t>(width >> 8);
    const auto columnStart = static_cast<std::uint32_t>(8 + 4 * width);
    for (int x = 0; x < width; ++x) {
        for (int i = 0; i < 4; ++i) {
            lump.push_back(static_cast<std::uint8_t>(columnStart >> (8 * i)));
        }
    }
    lump.insert(lump.end(), single.begin() + 12, single.end());
    return lump;
}

std::vector<Lump> rulesLumps() {
    return {
        {"PLAYPAL", test::playpalOf(test::twinPalette())},
        {"F_START", {}},
        {"FLATPIC", pictureShapedFlat()},
        {"ODDFLAT", Bytes(4097, 3)},
        {"F_END", {}},
        {"HUGE", sharedChainLump(8192, 8192)},
    };
}

// 4096 pixels of index 1 but the last, a hole.
std::vector<int> oneHoleLast() {
    std::vector<int> indices(4096, 1);
    indices.back() = -1;
    return indices;
}

Bytes repeated(const std::vector<std::uint8_t>& pattern, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = pattern[i % pattern.size()];
    return bytes;
}

struct RuleCase {
    std::string label;
    std::vector<std::string> arguments;
    std::string pictureFile;  // written as arguments[2] before the run, when not empty
    int status;
    std::string message;                     // the one line on stderr; empty on success
    std::optional<Bytes> lumpAfter;          // the lump named arguments[0], after an insert
    std::optional<RgbImage> extractedImage;  // the file at arguments[2], after an extract
};

void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.label;
}

const std::string hugeProblem =
    "lump HUGE is not a picture, a flat or a raw screen (as a picture: the picture is too "
    "large: 8192 x 8192 pixels, past the limit of 8192 a side and 16777216 pixels in all)";

const RuleCase ruleCases[] = {
    {"pictureShapedFlatExtractsAsTheFlat",
     {"FLATPIC", "-e", "F.PPM"},
     "",
     0,
     "",
     std::nullopt,
     test::coloursOf(decodeFlat(pictureShapedFlat()), test::twinPalette())},
    {"pictureOverAPictureShapedFlatWritesAFlat",
     {"FLATPIC", "-s", "SQUARE.PPM"},
     ppmOf(64, 64, {1, 2, 3}),
     0,
     "",
     repeated({1, 2, 3}, 4096),
     std::nullopt},
    {"holedPictureOverAPictureShapedFlatIsRefused",
     {"FLATPIC", "-s", "HOLED.PPM"},
     ppmOf(64, 64, oneHoleLast()),
     1,
     "dmgraph: HOLED.PPM: as the flat FLATPIC: a flat cannot hold transparent pixels, this "
     "picture has 1",
     std::nullopt,
     std::nullopt},
    {"smallPictureOverAPictureShapedFlatIsRefused",
     {"FLATPIC", "-s", "ONE.PPM"},
     ppmOf(1, 1, {4}),
     1,
     "dmgraph: ONE.PPM: as the flat FLATPIC: a flat is 64 x 64 pixels, this picture 1 x 1",
     std::nullopt,
     std::nullopt},
    {"otherSizeBetweenTheMarkersIsNotExtracted",
     {"ODDFLAT", "-e", "O.GIF"},
     "",
     1,
     "dmgraph: RULES.WAD: lump ODDFLAT lies between the flat markers but holds 4097 bytes, not "
     "the 4096 of a flat",
     std::nullopt,
     std::nullopt},
    {"otherSizeBetweenTheMarkersIsNotReplaced",
     {"ODDFLAT", "-s", "SQUARE.PPM"},
     ppmOf(64, 64, {1, 2, 3}),
     1,
     "dmgraph: RULES.WAD: lump ODDFLAT lies between the flat markers but holds 4097 bytes, not "
     "the 4096 of a flat, so it is not replaced",
     std::nullopt,
     std::nullopt},
    {"sharedChainPastTheLimitIsNotExtracted",
     {"HUGE", "-e", "H.PPM"},
     "",
     1,
     "dmgraph: RULES.WAD: " + hugeProblem,
     std::nullopt,
     std::nullopt},
    {"sharedChainPastTheLimitIsNotReplaced",
     {"HUGE", "-s", "ONE.PPM"},
     ppmOf(1, 1, {4}),
     1,
     "dmgraph: RULES.WAD: " + hugeProblem + ", so it is not replaced",
     std::nullopt,
     std::nullopt},
};

class LumpRulesTest : public testing::TestWithParam<RuleCase> {
  protected:
    LumpRulesTest() { tool.tree.writeFile("RULES.WAD", test::wadBytes(rulesLumps())); }
    ToolTree tool;
};

TEST_P(LumpRulesTest, GivesWhatTheLumpsPlaceAndSizeAllow) {
    const RuleCase& c = GetParam();
    if (!c.pictureFile.empty()) tool.tree.writeFile(c.arguments[2], c.pictureFile);
    const std::string before = tool.tree.readFile("RULES.WAD");
    test::RunResult result = tool.run(c.arguments, "RULES.WAD");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.message.empty() ? "" : c.message + "\n");
    if (c.status != 0) {
        EXPECT_EQ(tool.tree.readFile("RULES.WAD"), before);
    }
    if (c.lumpAfter) {
        std::vector<Lump> after = test::lumpsOf((tool.tree.root() / "RULES.WAD").string());
        std::vector<Lump> expected = rulesLumps();
        for (Lump& lump : expected) {
            if (lump.name == c.arguments[0]) lump.data = *c.lumpAfter;
        }
        EXPECT_EQ(after, expected);
    }
    if (c.extractedImage) {
        RgbImage image = readPpm(test::toBytes(tool.tree.readFile(c.arguments[2])));
        EXPECT_EQ(image.width, c.extractedImage->width);
        EXPECT_EQ(image.height, c.extractedImage->height);
        EXPECT_EQ(image.pixels, c.extractedImage->pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Lumps, LumpRulesTest, testing::ValuesIn(ruleCases),
                         [](const testing::TestParamInfo<RuleCase>& row) {
                             return row.param.label;
                         });

// The largest picture the limit allows, its columns all one chain, as the hostile lumps have
// them: what is extracted goes back in, in either file format.
TEST(LumpRules, SharedChainAtTheLimitGoesOutAndBackIn) {
    const Bytes edge = sharedChainLump(8192, 2048);
    for (const std::string file : {"EDGE.GIF", "EDGE.PPM"}) {
        ToolTree tool;
        tool.tree.writeFile(
            "EDGE.WAD",
            test::wadBytes({{"PLAYPAL", test::playpalOf(test::twinPalette())}, {"EDGE", edge}}));
        test::RunResult out = tool.run({"EDGE", "-e", file}, "EDGE.WAD");
        ASSERT_EQ(out.status, 0) << file << ": " << out.err;
        test::RunResult in = tool.run({"EDGE", "-s", file}, "EDGE.WAD");
        ASSERT_EQ(in.status, 0) << file << ": " << in.err;
        std::vector<Lump> after = test::lumpsOf((tool.tree.root() / "EDGE.WAD").string());
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(decodePicture(after[1].data), decodePicture(edge)) << file;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
