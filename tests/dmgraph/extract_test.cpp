// What an extracted picture file holds: the lump's colours, and its holes as the key colour,
// as a GIF's transparent index, or black with -b.

#include <gtest/gtest.h>

#include <string>

#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::ToolTree;

// Extracts one lump and reads the file back as pixels. The reader is chosen by the ending as
// spelled here, so a PPM must be named with a capital .PPM; any other name is read as a GIF.
RgbImage extracted(const ToolTree& tool, const std::string& lump, const std::string& file,
                   bool black) {
    std::vector<std::string> arguments{lump, "-e", file};
    if (black) arguments.push_back("-b");
    test::RunResult result = tool.run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    std::string text = tool.tree.readFile(file);
    Bytes bytes(text.begin(), text.end());
    return file.ends_with(".PPM") ? readPpm(bytes) : readGif(bytes);
}

// The colour and the mark are checked separately, because a GIF without -b has both: its holes
// carry the key colour and are transparent as well. With -b they are plain black pixels, no longer
// marked.
struct HoleCase {
    std::string label;
    std::string file;
    bool black;
    Rgb hole;             // the colour a hole shows
    bool flaggedAsHoles;  // the file marks the holes transparent
};

void PrintTo(const HoleCase& c, std::ostream* out) {
    *out << c.label;
}

const HoleCase holeCases[] = {
    {"ppmKeyColour", "T.PPM", false, keyColour, false},
    {"ppmBlack", "T.PPM", true, black, false},
    {"gifTransparentIndex", "T.GIF", false, keyColour, true},
    {"gifBlack", "T.GIF", true, black, false},
};

class ExtractHolesTest : public testing::TestWithParam<HoleCase> {};

TEST_P(ExtractHolesTest, HolesShowAsAskedAndEveryOtherPixelItsColour) {
    const HoleCase& c = GetParam();
    ToolTree tool;
    RgbImage image = extracted(tool, "HOLED", c.file, c.black);
    IndexedPicture picture = test::holedPicture();
    ASSERT_EQ(image.width, picture.width);
    ASSERT_EQ(image.height, picture.height);
    ASSERT_EQ(image.pixels.size(), picture.pixels.size());
    const Palette palette = test::twinPalette();
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        bool hole = picture.pixels[i] == transparentPixel;
        // A hole's value is no palette index, so the palette is consulted only for the other
        // pixels.
        Rgb colour = hole ? c.hole : palette.colours[static_cast<std::size_t>(picture.pixels[i])];
        EXPECT_EQ(image.pixels[i], colour) << "pixel " << i;
        // The list of marks may be empty, which counts as no pixel being marked; it has to be
        // tested before it is indexed.
        bool flagged = !image.transparent.empty() && image.transparent[i];
        EXPECT_EQ(flagged, hole && c.flaggedAsHoles) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Holes, ExtractHolesTest, testing::ValuesIn(holeCases),
                         [](const testing::TestParamInfo<HoleCase>& row) {
                             // The label becomes part of the test's name, so it must be unique and
                             // hold only letters and digits.
                             return row.param.label;
                         });

TEST(Extract, GifOfAPictureUsingEveryIndexKeepsEveryColour) {
    ToolTree tool;
    RgbImage image = extracted(tool, "EVERYIDX", "ALL.GIF", false);
    const Palette palette = test::twinPalette();
    // The picture has a pixel for each index from 0 to 255 and then a hole, which makes 257
    // different values, while a GIF colour table has room for 256. The transparent index therefore
    // cannot simply be one more entry, and no visible pixel may change colour or turn transparent
    // to make room for it.
    ASSERT_EQ(image.pixels.size(), 257u);
    ASSERT_EQ(image.transparent.size(), 257u);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(image.pixels[i], palette.colours[i]) << "index " << i;
        EXPECT_FALSE(image.transparent[i]) << "index " << i;
    }
    EXPECT_TRUE(image.transparent[256]);
}

// A name is looked up as typed first, and only when no lump has it, again with each ^ read as
// \: the spelling lists use for \ finds its lump, and a lump whose own name holds ^ is found
// as it is stored.
TEST(Extract, NameFindsItsLumpAsTypedElseWithCaretsAsBackslashes) {
    struct NameCase {
        const char* typed;
        std::size_t entry;  // in caretNamedLumps()
    };
    // PAIR^1 and PAIR\1 find different lumps, so the name as typed wins when it exists. A^B^C and
    // A\B^C have no lump of their own and both become A\B\C, entry 5. A^B\C would become the same
    // name, but is stored as it stands and so gives entry 6.
    const NameCase cases[] = {
        {"VILE^1", 1}, {"vile^1", 1}, {"VILE\\1", 1}, {"PAIR^1", 3}, {"PAIR\\1", 2},
        {"CAR^ET", 4}, {"A^B^C", 5},  {"A\\B^C", 5},  {"A^B\\C", 6},
    };
    ToolTree tool;
    const std::vector<test::Lump> lumps = test::caretNamedLumps();
    tool.tree.writeFile("DOOM.WAD", test::wadBytes(lumps));
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        RgbImage image = extracted(tool, c.typed, "OUT.PPM", false);
        // The lump that was found is recognised by the colour of its single pixel, so the lumps of
        // this list must differ in colour for the check to tell them apart.
        const auto index = static_cast<std::size_t>(decodePicture(lumps[c.entry].data).pixels[0]);
        EXPECT_EQ(image.pixels, std::vector<Rgb>{test::twinPalette().colours[index]});
    }
}

TEST(Extract, ExistingFileInAnotherCaseIsReplaced) {
    ToolTree tool;
    tool.tree.writeFile("pics/holed.ppm", "old");
    // Neither the directory nor the file is typed in the case it has on disk, and the separator is
    // a backslash.
    ASSERT_EQ(tool.run({"HOLED", "-e", "PICS\\HOLED.PPM"}).status, 0);
    EXPECT_NE(tool.tree.readFile("pics/holed.ppm"), "old");
    // On a file system that tells cases apart, a second file beside the old one would show up
    // here.
    EXPECT_FALSE(std::filesystem::exists(tool.tree.root() / "pics/HOLED.PPM"));
}

TEST(Extract, DosNameFromTheRootReachesTheDirectoryInAnyCase) {
    ToolTree tool;
    tool.tree.makeDirectory("Doom/Pics");
    // Builds a DOS path out of the real root: a drive letter in front and each slash turned into a
    // backslash. Only the part added below differs in case from the disk.
    std::string dosRoot = "C:" + tool.tree.root().string();
    for (char& c : dosRoot) {
        if (c == '/') c = '\\';
    }
    ASSERT_EQ(tool.run({"FLOOR1", "-e", dosRoot + "\\DOOM\\PICS\\FLOOR1.GIF"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(tool.tree.root() / "Doom/Pics/FLOOR1.GIF"));
}

TEST(Extract, WadFoundInAnyCaseOrNamedByTheVariable) {
    ToolTree tool;
    std::filesystem::rename(tool.tree.root() / "DOOM.WAD", tool.tree.root() / "Doom.Wad");
    EXPECT_EQ(tool.run({"HOLED", "-e", "A.PPM"}).status, 0);
    std::filesystem::create_directories(tool.tree.root() / "wads");
    std::filesystem::rename(tool.tree.root() / "Doom.Wad", tool.tree.root() / "wads/Mine.wad");
    // No DOOM.WAD is left at the root in any case, so this run can succeed only through the name
    // it is given. Equal files then show that the same WAD was read.
    EXPECT_EQ(tool.run({"HOLED", "-e", "B.PPM"}, "WADS\\MINE.WAD").status, 0);
    EXPECT_EQ(tool.tree.readFile("B.PPM"), tool.tree.readFile("A.PPM"));
}

}  // namespace
}  // namespace doomtools::dmgraph
