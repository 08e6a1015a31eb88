// A WAD whose palette holds the key colour: holes could not be told from cyan pixels in the
// key colour, so extraction needs -b, and with -b it works in either format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::ToolTree;

std::string cyanWad() {
    Palette palette = test::twinPalette();
    palette.colours[9] = keyColour;
    std::vector<test::Lump> lumps = test::fixtureLumps();
    lumps[0].data = test::playpalOf(palette);
    return test::wadBytes(lumps);
}

TEST(CyanPaletteTest, ExtractionWithABlackBackgroundWorks) {
    for (const char* file : {"T.PPM", "T.GIF"}) {
        SCOPED_TRACE(file);
        ToolTree tool;
        tool.tree.writeFile("CYAN.WAD", cyanWad());
        const test::RunResult result = tool.run({"HOLED", "-e", file, "-b"}, "CYAN.WAD");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const std::string text = tool.tree.readFile(file);
        const Bytes bytes(text.begin(), text.end());
        const RgbImage image =
            std::string(file).ends_with(".PPM") ? readPpm(bytes) : readGif(bytes);
        const IndexedPicture picture = test::holedPicture();
        ASSERT_EQ(image.pixels.size(), picture.pixels.size());
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            if (picture.pixels[i] == transparentPixel) {
                EXPECT_EQ(image.pixels[i], black) << i;
            }
        }
    }
}

TEST(CyanPaletteTest, ExtractionWithoutABlackBackgroundIsRefused) {
    ToolTree tool;
    tool.tree.writeFile("CYAN.WAD", cyanWad());
    EXPECT_EQ(tool.run({"HOLED", "-e", "T.PPM"}, "CYAN.WAD").status, 1);
    EXPECT_FALSE(tool.tree.readFile("T.PPM").size() > 0);
}

}  // namespace
}  // namespace doomtools::dmgraph
