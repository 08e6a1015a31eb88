// Pictures drawn as half blocks, read back through the tests' terminal: each cell's two
// halves are the two pixels, in the mode's colours, holes the terminal's own background.

#include "dmgraph/half_block_drawing.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/dmgraph/shown_pixels.hpp"

namespace doomtools::dmgraph {
namespace {

using test::indexPaint;
using test::Paint;
using test::rgbPaint;

const std::map<char, Rgb> pictureColours{
    {'A', {200, 10, 10}},   {'B', {10, 200, 10}},   {'C', {10, 10, 200}}, {'D', {250, 250, 250}},
    {'K', {0, 0, 0}},       {'W', {255, 255, 255}}, {'R', {170, 0, 0}},   {'r', {255, 85, 85}},
    {'G', {128, 128, 128}}, {'S', {95, 135, 175}},  {'X', {255, 0, 0}},
};

// The same colours as a 24-bit terminal holds them, and the origin's mark (M), cyan.
const std::map<char, Paint> direct{
    {'A', rgbPaint(200, 10, 10)},   {'B', rgbPaint(10, 200, 10)}, {'C', rgbPaint(10, 10, 200)},
    {'D', rgbPaint(250, 250, 250)}, {'M', rgbPaint(0, 255, 255)},
};
// xterm's entries: pure red 196, grey 128 at 244 on the ramp, (95, 135, 175) in the cube at
// 67, black at the cube's 16, never at 0.
const std::map<char, Paint> xterm{
    {'X', indexPaint(196)}, {'G', indexPaint(244)}, {'S', indexPaint(67)}, {'K', indexPaint(16)}};
// The console's black 0, white 15, red 1 and bright red 9.
const std::map<char, Paint> console{
    {'K', indexPaint(0)}, {'W', indexPaint(15)}, {'R', indexPaint(1)}, {'r', indexPaint(9)}};

struct DrawingCase {
    const char* label;
    std::vector<std::string> picture;
    ColourMode mode;
    int columns;
    int scale;
    std::optional<PictureOffsets> origin;
    std::vector<std::string> shown;  // two rows a line; an odd height shows a row of holes
    const std::map<char, Paint>* legend;
    int up;
    int down;
    bool originDrawn;
};

void PrintTo(const DrawingCase& c, std::ostream* out) {
    *out << c.label;
}

const DrawingCase drawingCases[] = {
    {"TwoByTwoWithAHole",
     {"AB", ".C"},
     ColourMode::direct,
     80,
     1,
     {},
     {"AB", ".C"},
     &direct,
     1,
     1,
     false},
    {"OddHeight",
     {"A", "B", "C"},
     ColourMode::direct,
     80,
     1,
     {},
     {"A", "B", "C", "."},
     &direct,
     1,
     1,
     false},
    {"TwoHolesAreABlank",
     {"A.", "B."},
     ColourMode::direct,
     80,
     1,
     {},
     {"A.", "B."},
     &direct,
     1,
     1,
     false},
    {"WiderThanTheTerminalHalved",
     {"ABCDAB", "BCDABC"},
     ColourMode::direct,
     4,
     1,
     {},
     {"ACA", "..."},
     &direct,
     1,
     2,
     false},
    // Three pixels a cell: the middle one of each three.
    {"WiderThanTheTerminalByThree",
     {"ABCDABCDA"},
     ColourMode::direct,
     4,
     1,
     {},
     {"BAD", "..."},
     &direct,
     1,
     3,
     false},
    {"FitsExactly", {"ABCD"}, ColourMode::direct, 4, 1, {}, {"ABCD", "...."}, &direct, 1, 1, false},
    {"ScaledUp", {"AB"}, ColourMode::direct, 80, 2, {}, {"AABB", "AABB"}, &direct, 2, 1, false},
    {"ScaledUpOnlyAsFarAsItFits",
     {"AB"},
     ColourMode::direct,
     5,
     3,
     {},
     {"AABB", "AABB"},
     &direct,
     2,
     1,
     false},
    {"XtermCubeAndGreyRamp",
     {"XG", "SK"},
     ColourMode::xterm256,
     80,
     1,
     {},
     {"XG", "SK"},
     &xterm,
     1,
     1,
     false},
    // Behind a glyph the console draws only its dark eight: a bright lower pixel goes in
    // front, in the lower half block.
    {"ConsoleBrightInFront",
     {"WKR", "KWr"},
     ColourMode::console16,
     80,
     1,
     {},
     {"WKR", "KWr"},
     &console,
     1,
     1,
     false},
    {"ConsoleHoles",
     {"r.", ".W"},
     ColourMode::console16,
     80,
     1,
     {},
     {"r.", ".W"},
     &console,
     1,
     1,
     false},
    // The origin pixel shows over the picture; its row and column only through holes.
    {"OriginInside",
     {"A.A", "...", "AAA"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{1, 1},
     {"..M..", ".AMA.", "MMMMM", ".AAA.", "..M..", "....."},
     &direct,
     1,
     1,
     true},
    {"OriginOverOpaque",
     {"AA", "AA"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{0, 1},
     {".M..", ".AA.", "MMAM", ".M.."},
     &direct,
     1,
     1,
     true},
    {"OriginOutsideWidens",
     {"A"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{2, -1},
     {"...M.", "MMMMM", ".A.M.", "...M."},
     &direct,
     1,
     1,
     true},
    {"OriginLeftAndBelowWidens",
     {"AB"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{-1, 2},
     {".M...", ".MAB.", ".M...", "MMMMM", ".M...", "....."},
     &direct,
     1,
     1,
     true},
    {"OriginBeyondReach",
     {"A"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{-138, -104},
     {"A", "."},
     &direct,
     1,
     1,
     false},
    {"OriginJustWithinReach",
     {"A"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{64, 0},
     {std::string(65, '.') + "M.", "MA" + std::string(65, 'M'), std::string(65, '.') + "M.",
      std::string(67, '.')},
     &direct,
     1,
     1,
     true},
    {"OriginJustBeyondReach",
     {"A"},
     ColourMode::direct,
     80,
     1,
     PictureOffsets{-65, 0},
     {"A", "."},
     &direct,
     1,
     1,
     false},
    // A third, the mark stays on the cell whose pixels hold the origin, though the cell is
    // drawn from another of them.
    {"OriginScaledDown",
     {"A...", "...."},
     ColourMode::direct,
     2,
     1,
     PictureOffsets{3, 1},
     {"AM", ".M"},
     &direct,
     1,
     3,
     true},
    {"OriginScaledUp",
     {"A."},
     ColourMode::direct,
     80,
     2,
     PictureOffsets{1, 0},
     {"....MM..", "....MM..", "MMAAMMMM", "MMAAMMMM", "....MM..", "....MM.."},
     &direct,
     2,
     1,
     true},
};

class DrawingTest : public testing::TestWithParam<DrawingCase> {};

TEST_P(DrawingTest, CellsShowThePixels) {
    const DrawingCase& c = GetParam();
    DrawingRequest request;
    request.mode = c.mode;
    request.columns = c.columns;
    request.scaleUp = c.scale;
    request.origin = c.origin;
    Drawing drawing = drawPicture(test::imageOf(c.picture, pictureColours), request);
    const int width = static_cast<int>(c.shown.front().size());
    const int lines = static_cast<int>(c.shown.size()) / 2;
    test::ShownPixels shown = test::pixelsShown(drawing.lines, c.columns, lines + 2, lines, width);
    EXPECT_EQ(shown.faults, std::vector<std::string>{});
    std::vector<std::vector<test::ShownPixel>> expected = test::pixelsOf(c.shown, *c.legend);
    EXPECT_EQ(shown.rows, expected) << "shown:\n"
                                    << test::describe(shown.rows) << "expected:\n"
                                    << test::describe(expected);
    EXPECT_EQ(std::count(drawing.lines.begin(), drawing.lines.end(), '\n'), lines);
    EXPECT_EQ(drawing.scaleUp, c.up);
    EXPECT_EQ(drawing.scaleDown, c.down);
    EXPECT_EQ(drawing.originDrawn, c.originDrawn);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DrawingTest, testing::ValuesIn(drawingCases),
                         [](const testing::TestParamInfo<DrawingCase>& row) {
                             return row.param.label;
                         });

// A flat's 64 x 64 at 64 columns: every pixel its own colour, in 32 lines.
TEST(Drawing, FlatFillsItsColumnsPixelForPixel) {
    RgbImage flat;
    flat.width = 64;
    flat.height = 64;
    std::vector<std::vector<test::ShownPixel>> expected(64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            Rgb colour{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 77};
            flat.pixels.push_back(colour);
            expected[static_cast<std::size_t>(y)].push_back(
                rgbPaint(colour.red, colour.green, colour.blue));
        }
    }
    DrawingRequest request;
    request.columns = 64;
    Drawing drawing = drawPicture(flat, request);
    test::ShownPixels shown = test::pixelsShown(drawing.lines, 64, 34, 32, 64);
    EXPECT_EQ(shown.faults, std::vector<std::string>{});
    EXPECT_EQ(shown.rows, expected);
    EXPECT_EQ(std::count(drawing.lines.begin(), drawing.lines.end(), '\n'), 32);
}

// A colour is sent once for a run of cells that keep it.
TEST(Drawing, ARunOfOneColourSendsItOnce) {
    DrawingRequest request;
    Drawing drawing = drawPicture(test::imageOf({"AAAA", "BBBB"}, pictureColours), request);
    EXPECT_EQ(drawing.lines,
              "\033[38;2;200;10;10;48;2;10;200;10m\u2580\u2580\u2580\u2580\033[0m\n");
}

}  // namespace
}  // namespace doomtools::dmgraph
