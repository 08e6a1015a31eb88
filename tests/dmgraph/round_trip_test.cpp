// Every kind of picture lump goes out to a file and back in byte for byte: the same colours at
// the same indices (a colour the palette holds twice too), the same offsets, and every other
// lump as it was. A PNG also comes back after an editor has saved it as RGBA, its holes made
// alpha 0.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/palette.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/png_builder.hpp"

namespace doomtools::dmgraph {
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
    bool savedAsRgba = false;  // the extracted PNG is written again as RGBA before the insert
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
    {"backslashWrittenAsCaret", "vile^1", 8, LumpKind::picture, "VILE^1.GIF"},
    {"flatPpm", "FLOOR1", 10, LumpKind::flat, "OUT.PPM"},
    {"flatGif", "floor1", 10, LumpKind::flat, "OUT.GIF"},
    {"rawScreenPpm", "SCREEN", 12, LumpKind::rawScreen, "OUT.PPM"},
    {"rawScreenGif", "SCREEN", 12, LumpKind::rawScreen, "OUT.GIF"},
    {"holedPng", "HOLED", 1, LumpKind::picture, "OUT.PNG"},
    {"holedRgbaPng", "HOLED", 1, LumpKind::picture, "OUT.PNG", true},
    {"tallPng", "TALL", 2, LumpKind::picture, "out.png"},
    {"tallRgbaPng", "TALL", 2, LumpKind::picture, "out.png", true},
    {"everyIndexPng", "EVERYIDX", 3, LumpKind::picture, "OUT.PNG"},
    {"flatPng", "FLOOR1", 10, LumpKind::flat, "OUT.PNG"},
    {"flatRgbaPng", "floor1", 10, LumpKind::flat, "OUT.PNG", true},
    {"rawScreenPng", "SCREEN", 12, LumpKind::rawScreen, "OUT.PNG"},
    {"rawScreenRgbaPng", "SCREEN", 12, LumpKind::rawScreen, "Out.Png", true},
};

// The picture a file holds, with a PNG's offsets.
PictureFile readPictureFile(const ToolTree& tool, const std::string& name) {
    std::string text = tool.tree.readFile(name);
    Bytes bytes(text.begin(), text.end());
    std::string extension = name.substr(name.size() - 3);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == "PNG") return readPng(bytes);
    return {extension == "PPM" ? readPpm(bytes) : readGif(bytes), std::nullopt};
}

// The picture as an RGBA PNG with the same grAb, its holes black and of alpha 0.
void saveAsRgba(const ToolTree& tool, const std::string& name, const PictureFile& png) {
    test::PngLayout layout =
        test::pngLayout(png.image.width, png.image.height, 8, test::pngRgba, {});
    for (std::size_t i = 0; i < png.image.pixels.size(); ++i) {
        bool hole = !png.image.transparent.empty() && png.image.transparent[i];
        Rgb colour = hole ? black : png.image.pixels[i];
        layout.samples.insert(layout.samples.end(),
                              {colour.red, colour.green, colour.blue, hole ? 0u : 255u});
    }
    if (png.offsets) layout = test::withGrab(layout, png.offsets->left, png.offsets->top);
    test::PngBytes bytes = test::pngFile(layout);
    tool.tree.writeFile(name, std::string(bytes.begin(), bytes.end()));
}

class RoundTripTest : public testing::TestWithParam<TripCase> {};

TEST_P(RoundTripTest, ComesBackAsItWent) {
    const TripCase& c = GetParam();
    ToolTree tool;
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");

    auto run = [&tool](const std::vector<std::string>& arguments) {
        test::RunResult result = tool.run(arguments);
        EXPECT_EQ(result.status, 0) << arguments[1] << ": " << result.err;
        EXPECT_EQ(result.out + result.err, "") << "a run that works says nothing";
    };
    run({c.lumpName, "-e", c.file});
    const PictureFile extracted = readPictureFile(tool, c.file);
    if (c.savedAsRgba) saveAsRgba(tool, c.file, extracted);
    run({c.lumpName, "-s", c.file});
    run({c.lumpName, "-e", "AGAIN" + c.file});
    ASSERT_FALSE(HasFailure());

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i], before[i]) << "entry " << i << " changed";
    }
    const Palette palette = test::twinPalette();
    IndexedPicture old = decodeLump(c.kind, before[c.entry].data);
    IndexedPicture now = decodeLump(c.kind, after[c.entry].data);
    EXPECT_EQ(test::coloursOf(now, palette), test::coloursOf(old, palette));
    EXPECT_EQ(now.leftOffset, old.leftOffset);
    EXPECT_EQ(now.topOffset, old.topOffset);
    EXPECT_EQ(readPictureFile(tool, "AGAIN" + c.file), extracted);
}

INSTANTIATE_TEST_SUITE_P(Lumps, RoundTripTest, testing::ValuesIn(tripCases),
                         [](const testing::TestParamInfo<TripCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
