// dmgraph --show as a whole run: a lump of the fixture WAD or a picture file, drawn in the
// colours the terminal was found to draw, read back through the tests' terminal, its caption,
// and the refusals, each one line.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dmgraph/run.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/dmgraph/shown_pixels.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Paint;
using test::RunResult;
using test::ShownPixel;
using test::ToolTree;

// The parameters are ordered by how often the tests vary them, not as TerminalFacts takes them:
// the codeset comes last here but first in the braces below.
TerminalFacts terminalOf(std::string colorTerm, std::string term, int columns = 80,
                         std::string codeset = "UTF-8") {
    return {std::move(codeset), std::move(colorTerm), std::move(term), columns};
}
// In 24-bit colour a palette entry reaches the screen unrounded, so expectDrawn can compare exact
// red, green and blue values.
const TerminalFacts truecolour = terminalOf("truecolor", "xterm-256color");

// Runs the tool inside the test process, with string streams in place of its output and error
// streams. Callers make a ToolTree first, since the lumps and relative file names in the arguments
// refer to what it lays out. With wad and iwad left null, no WAD is named to the run.
RunResult show(std::vector<std::string> arguments, const TerminalFacts& terminal = truecolour,
               const char* wad = nullptr, const char* iwad = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    // The terminal is handed over as a function that returns prepared facts, so the result does
    // not depend on where the tests run. The lambda borrows terminal, which lives until show
    // returns.
    result.status = runDmgraph(arguments, {wad, iwad}, out, err, [&terminal] { return terminal; });
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Gives the caption without its line end. Output that lacks a final line end comes back wrapped in
// a message that equals no caption, so the failed comparison shows it whole.
std::string lastLine(const std::string& out) {
    if (out.empty() || out.back() != '\n') return "(no line end: " + out + ")";
    // The search starts before the final line end, which would otherwise be found itself. For
    // "ab\ncd\n", 6 characters long, it starts at 4 and finds 2, so the line is the 2 characters
    // from 3, "cd". With a single line nothing is found and the text is taken from 0.
    std::size_t start = out.rfind('\n', out.size() - 2);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      out.size() - (start == std::string::npos ? 0 : start + 1) - 1);
}

// The picture's pixels as the terminal shows them in 24-bit colour, a row of holes added to
// an odd height.
std::vector<std::vector<ShownPixel>> expectedPixels(const IndexedPicture& picture,
                                                    const Palette& palette) {
    std::vector<std::vector<ShownPixel>> rows;
    // A cell holds two pixels, one above the other, so the screen always gives back an even number
    // of rows: 9 picture rows become 10 here, while 2 stay 2.
    for (int y = 0; y < picture.height + picture.height % 2; ++y) {
        std::vector<ShownPixel> row;
        for (int x = 0; x < picture.width; ++x) {
            // The height is tested before the pixels are read, because the added row lies past the
            // end of picture.pixels.
            std::int16_t index =
                y < picture.height ? picture.pixels[static_cast<std::size_t>(y * picture.width + x)]
                                   : transparentPixel;
            if (index == transparentPixel) {
                // An empty ShownPixel is a hole, the same value pixelsShown gives for the
                // terminal's default background.
                row.emplace_back();
            } else {
                Rgb colour = palette.colours[static_cast<std::size_t>(index)];
                row.emplace_back(test::rgbPaint(colour.red, colour.green, colour.blue));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Expects the picture at scale 1 on a terminal of 80 columns, so it suits only runs with that
// width and pictures that fit it. A failed ASSERT leaves just this function; the calling test goes
// on to its caption check.
void expectDrawn(const RunResult& result, const IndexedPicture& picture, const Palette& palette) {
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const int lines = (picture.height + 1) / 2;
    test::ShownPixels shown = test::pixelsShown(result.out, 80, lines + 3, lines, picture.width);
    EXPECT_EQ(shown.faults, std::vector<std::string>{});
    auto expected = expectedPixels(picture, palette);
    EXPECT_EQ(shown.rows, expected) << "shown:\n"
                                    << test::describe(shown.rows) << "expected:\n"
                                    << test::describe(expected);
}

// HOLED has an odd height, so this also covers the last line of cells, whose lower halves must
// stay holes.
TEST(Show, ALumpInTheColoursOfItsWad) {
    ToolTree tool;
    RunResult result = show({"--show", "HOLED"});
    expectDrawn(result, test::holedPicture(), test::twinPalette());
    EXPECT_EQ(lastLine(result.out), "HOLED  6 x 9  offsets -5, 17  picture  scale 1");
}

// The name is given in lower case as well, so the lookup has to ignore case before it picks among
// the lumps called DUP.
TEST(Show, TheLastLumpOfANameAsTheGameFindsIt) {
    ToolTree tool;
    expectDrawn(show({"--show", "dup"}), IndexedPicture{2, 2, 0, 0, {9, 9, 9, 9}},
                test::twinPalette());
}

// MOD.WAD holds nothing but DOT, so the colours cannot come from it, and no iwad is named either.
// Index 10 must still be drawn in the twin palette's colour.
TEST(Show, APwadWithoutAPaletteInTheReferenceIwads) {
    ToolTree tool;
    IndexedPicture picture{1, 1, 0, 0, {10}};
    tool.tree.writeFile("MOD.WAD", test::wadBytes({{"DOT", encodePicture(picture)}}));
    expectDrawn(show({"--show", "DOT"}, truecolour, "MOD.WAD"), picture, test::twinPalette());
}

// The entries of -1 go into the PPM as its key colour and must come back as holes. The 3 rows also
// check that an odd height is filled up for a file as it is for a lump.
TEST(Show, AFileWithItsKeyColourAsHoles) {
    ToolTree tool;
    tool.tree.writeFile("pics/T.PPM", test::ppmOf(2, 3, {1, -1, 2, 3, -1, 4}));
    RunResult result = show({"--show", "pics/T.PPM"});
    expectDrawn(result, IndexedPicture{2, 3, 0, 0, {1, -1, 2, 3, -1, 4}}, test::twinPalette());
    EXPECT_EQ(lastLine(result.out), "pics/T.PPM  2 x 3  no offsets  PPM file  scale 1");
}

// A file needs no WAD at all.
TEST(Show, AFileWithoutAWad) {
    test::ToolTree tool;
    // The fixture has just laid out DOOM.WAD, so it is removed before the run. The colours
    // expected are those the PPM carries itself.
    std::filesystem::remove(tool.tree.file("DOOM.WAD"));
    tool.tree.writeFile("T.PPM", test::ppmOf(1, 1, {5}));
    RunResult result = show({"--show", "T.PPM"});
    expectDrawn(result, IndexedPicture{1, 1, 0, 0, {5}}, test::twinPalette());
}

// Encodes a 2 x 2 picture with the given offsets, for captions whose origin lies far from the
// picture. Building the string from iterators keeps zero bytes, which a C string would end at.
std::string pngWithOffsets(PictureOffsets offsets) {
    test::Bytes bytes =
        writePng(PalettedPicture{2, 2, {1, 2, 3, 4}, test::twinPalette(), std::nullopt}, offsets);
    return {bytes.begin(), bytes.end()};
}

// columns is the terminal's width, which decides the scale; caption is the whole last line of the
// output, without its line end.
struct CaptionCase {
    const char* label;
    std::vector<std::string> arguments;
    int columns;
    std::string caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
    *out << c.label;
}

// The scale is the largest that fits the columns without passing the one asked for. HOLED, 6 wide,
// is halved to 3 for 4 columns; SCREEN needs 1/4, as 320 / 4 is exactly 80; DUP at scale 3 would
// take 6 of 5 columns, so it drops to 2. Offsets count from the first pixel: 70, 100 on a 2 x 2
// picture, whose last pixel is 1, 1, puts the origin 69 right and 99 below, while -138 is 138 to
// the left.
const CaptionCase captionCases[] = {
    {"halvedToFit", {"--show", "HOLED"}, 4, "HOLED  6 x 9  offsets -5, 17  picture  scale 1/2"},
    {"flat", {"--show", "FLOOR1"}, 80, "FLOOR1  64 x 64  no offsets  flat  scale 1"},
    {"rawScreen", {"--show", "screen"}, 80, "SCREEN  320 x 200  no offsets  raw screen  scale 1/4"},
    {"caretedName", {"--show", "vile^1"}, 80, "VILE^1  2 x 2  offsets 0, 0  picture  scale 1"},
    {"scaledUp",
     {"--show", "DUP", "--scale", "3"},
     80,
     "DUP  2 x 2  offsets 0, 0  picture  scale 3"},
    {"scaledUpAsFarAsItFits",
     {"--show", "DUP", "--scale", "3"},
     5,
     "DUP  2 x 2  offsets 0, 0  picture  scale 2"},
    {"originWithinReach",
     {"--show", "HOLED", "--offsets"},
     80,
     "HOLED  6 x 9  offsets -5, 17  picture  scale 1"},
    {"pngOffsets",
     {"--show", "FAR.PNG"},
     80,
     "FAR.PNG  2 x 2  offsets -138, -104  PNG file  scale 1"},
    {"originTooFarOut",
     {"--show", "FAR.PNG", "--offsets"},
     80,
     "FAR.PNG  2 x 2  offsets -138, -104  PNG file  scale 1  origin 138 pixels left of and 104 "
     "above the picture, too far out to draw"},
    {"originFarBelowAndRight",
     {"--show", "BELOW.PNG", "--offsets"},
     80,
     "BELOW.PNG  2 x 2  offsets 70, 100  PNG file  scale 1  origin 69 pixels right of and 99 "
     "below the picture, too far out to draw"},
};

class ShowCaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(ShowCaptionTest, SaysWhatIsShown) {
    const CaptionCase& c = GetParam();
    ToolTree tool;
    // Both files are written for each row, so that a row can name either without any setup of its
    // own.
    tool.tree.writeFile("FAR.PNG", pngWithOffsets({-138, -104}));
    tool.tree.writeFile("BELOW.PNG", pngWithOffsets({70, 100}));
    RunResult result = show(c.arguments, terminalOf("truecolor", "xterm", c.columns));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lastLine(result.out), c.caption);
}

INSTANTIATE_TEST_SUITE_P(Captions, ShowCaptionTest, testing::ValuesIn(captionCases),
                         [](const testing::TestParamInfo<CaptionCase>& row) {
                             return row.param.label;
                         });

// The colours the terminal is asked for: by its environment, unless --colours says.
struct ModeCase {
    const char* label;
    TerminalFacts terminal;
    std::vector<std::string> options;
    Paint::Kind kind;
    int lowestIndex;  // for indexed colours, the entries they must be among
    int highestIndex;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.label;
}

// COLORTERM decides before TERM, and --colours before both. The bounds of 16 to 255 keep out the
// first 16 entries, which users can redefine; the console rows expect just those 16. Rows of kind
// rgb leave the bounds at 0, as they are not read.
const ModeCase modeCases[] = {
    {"truecolor", terminalOf("truecolor", "xterm-256color"), {}, Paint::Kind::rgb, 0, 0},
    {"24bit", terminalOf("24bit", "screen"), {}, Paint::Kind::rgb, 0, 0},
    {"xterm", terminalOf("", "xterm-256color"), {}, Paint::Kind::indexed, 16, 255},
    {"screen", terminalOf("", "screen"), {}, Paint::Kind::indexed, 16, 255},
    {"linuxConsole", terminalOf("", "linux"), {}, Paint::Kind::indexed, 0, 15},
    {"optionOverConsole", terminalOf("", "linux"), {"--colours", "24bit"}, Paint::Kind::rgb, 0, 0},
    {"optionOverTruecolor",
     terminalOf("truecolor", "xterm"),
     {"--colours", "256"},
     Paint::Kind::indexed,
     16,
     255},
    {"sixteenByOption",
     terminalOf("truecolor", "xterm"),
     {"--colours", "16"},
     Paint::Kind::indexed,
     0,
     15},
};

class ShowModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ShowModeTest, ColoursAsTheTerminalDrawsThem) {
    const ModeCase& c = GetParam();
    ToolTree tool;
    std::vector<std::string> arguments{"--show", "EVERYIDX"};
    // The options follow the lump name; the order makes no difference to the parser.
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    RunResult result = show(arguments, c.terminal);
    ASSERT_EQ(result.status, 0) << result.err;
    // 257 x 1 at 80 columns: 65 cells, each one pixel of four, over the holes below; one of
    // the pixels is a hole.
    test::ShownPixels shown = test::pixelsShown(result.out, 80, 3, 1, 65);
    EXPECT_EQ(shown.faults, std::vector<std::string>{});
    // rows[0] holds the upper halves of the single line. Whether the one hole is seen depends on
    // which pixel of each four is drawn, so one hole or none is accepted, but not a line of holes,
    // which would pass the loop below unchecked.
    EXPECT_LE(std::count(shown.rows[0].begin(), shown.rows[0].end(), std::nullopt), 1);
    for (const ShownPixel& pixel : shown.rows[0]) {
        if (!pixel) continue;
        EXPECT_EQ(pixel->kind, c.kind);
        if (c.kind == Paint::Kind::indexed) {
            EXPECT_GE(pixel->index, c.lowestIndex);
            EXPECT_LE(pixel->index, c.highestIndex);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShowModeTest, testing::ValuesIn(modeCases),
                         [](const testing::TestParamInfo<ModeCase>& row) {
                             return row.param.label;
                         });

// Status 1 means the run failed on its input or locale, 2 that the command line was wrong. err is
// the complete error text with its line end, so a second line would fail the test.
struct RefusalCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string codeset;
    int status;
    std::string err;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.label;
}

// A careted name that is missing is reported in both spellings, VILE^2 and VILE\2, as either may
// be in the WAD. Only the wrong command line adds the hint about --help.
const RefusalCase refusalCases[] = {
    {"noSuchLump", {"--show", "NOPE"}, "UTF-8", 1, "dmgraph: DOOM.WAD: no lump named NOPE\n"},
    {"noSuchCaretedLump",
     {"--show", "VILE^2"},
     "UTF-8",
     1,
     "dmgraph: DOOM.WAD: no lump named VILE^2 or VILE\\2\n"},
    {"notAPicture",
     {"--show", "NOTAPIC"},
     "UTF-8",
     1,
     "dmgraph: DOOM.WAD: lump NOTAPIC is not a picture, a flat or a raw screen (as a picture: "
     "the table of 513 column pointers runs past the end of the 10-byte lump)\n"},
    {"fileNotAPicture",
     {"--show", "BAD.GIF"},
     "UTF-8",
     1,
     "dmgraph: BAD.GIF: the GIF file holds a block of no known kind\n"},
    {"noSuchFile",
     {"--show", "pics/NONE.PNG"},
     "UTF-8",
     1,
     "dmgraph: pics/NONE.PNG: no directory pics\n"},
    {"localeWithoutUtf8",
     {"--show", "HOLED"},
     "ANSI_X3.4-1968",
     1,
     "dmgraph: --show draws with the half blocks U+2580 and U+2584, which the locale's "
     "character set ANSI_X3.4-1968 cannot write; choose a UTF-8 locale, such as "
     "LANG=C.UTF-8\n"},
    {"wrongLine",
     {"--show", "HOLED", "--scale", "0"},
     "UTF-8",
     2,
     "dmgraph: --scale takes a whole number from 1 to 16, not 0 (dmgraph --help shows the "
     "usage)\n"},
};

class ShowRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ShowRefusalTest, IsOneLineAndDrawsNothing) {
    const RefusalCase& c = GetParam();
    ToolTree tool;
    // The text passes as a GIF up to its first block: 6 bytes of signature, then 7 read as the
    // screen descriptor, whose flags byte 't' (0x74) has the top bit clear and so announces no
    // colour table. The next byte, 'o', starts no known block.
    tool.tree.writeFile("BAD.GIF", "GIF89a, but nothing after it");
    RunResult result = show(c.arguments, terminalOf("truecolor", "xterm", 80, c.codeset));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    // Nothing may be written before the refusal, not even part of a drawing or a caption.
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, ShowRefusalTest, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
