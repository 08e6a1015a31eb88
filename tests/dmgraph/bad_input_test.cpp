// Bad input of every kind: one line on stderr naming the file and the problem, status 1, and
// every file in the tree exactly as it was (no WAD touched, no picture file or temporary file
// left behind).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/png_builder.hpp"
#include "tests/support/wad_builder.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ToolTree;
using namespace std::string_view_literals;

// Header of a binary PPM with a top sample value of 255, so three bytes a pixel must follow:
// ppmHeader(2, 2) gives "P6", "2 2" and "255" on three lines and needs 12 bytes after it.
std::string ppmHeader(int width, int height) {
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

// 2 x 2 RGBA, the last pixel of alpha `lastAlpha`, with a grAb of `offsets`.
test::PngBytes smallPng(unsigned lastAlpha, std::int32_t left = 1, std::int32_t top = 2) {
    // The last of the four pixels is the one at 1, 1, the position the message for HALF.PNG names.
    // The other three are opaque, so `lastAlpha` alone decides whether the image can be used.
    return test::pngFile(test::withGrab(
        test::pngLayout(2, 2, 8, test::pngRgba,
                        {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 1, 1, 1, lastAlpha}),
        left, top));
}

// Relies on the fixture's first lump being PLAYPAL; if the order of the fixture changed, another
// lump would be overwritten here and the palette would stay as it was.
std::string wadWithPalette(const Palette& palette) {
    std::vector<Lump> lumps = test::fixtureLumps();
    lumps[0].data = test::playpalOf(palette);
    return test::wadBytes(lumps);
}

// Puts the key colour at index 9, so an extracted hole could not be told from a pixel of that
// colour.
std::string cyanWad() {
    Palette palette = test::twinPalette();
    palette.colours[9] = keyColour;
    return wadWithPalette(palette);
}

// Gives entries 247 and 208 colours of their own. With no colour left twice, a picture that uses
// all 256 indices has none to spare for transparent pixels, which is what the EVERYIDX rows need.
std::string twinlessWad() {
    Palette palette = test::twinPalette();
    palette.colours[247] = {247, 1, 2};
    palette.colours[208] = {208, 1, 2};
    return wadWithPalette(palette);
}

// Drops the first lump, the PLAYPAL, and keeps the rest, so the pictures are there but have no
// colours.
std::string paletteLessWad() {
    std::vector<Lump> lumps = test::fixtureLumps();
    lumps.erase(lumps.begin());
    return test::wadBytes(lumps);
}

// Every file in the tree with its bytes; a directory as an empty entry ending in "/".
std::map<std::string, std::string> snapshot(const picbatch::test::TempTree& tree) {
    // A sorted map, so two snapshots compare equal whatever order the directory is walked in.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
        std::string name = std::filesystem::relative(entry.path(), tree.root()).string();
        // The bytes are read only for files; a directory is not opened as one. The slash also
        // keeps an empty directory apart from an empty file of the same name.
        files[entry.is_directory() ? name + "/" : name] =
            entry.is_directory() ? "" : tree.readFile(name);
    }
    return files;
}

// One command line that must fail, with the WAD and IWAD it is run against and the complaint it
// must give.
struct BadCase {
    // Ends the test's name, so it must be unique in the table and free of blanks and punctuation.
    std::string label;
    std::vector<std::string> arguments;
    // The WAD named for the run; rows that leave it empty expect messages about DOOM.WAD.
    std::optional<std::string> wadVariable;
    std::string message;  // the whole line, or its start when it ends in ": "
    // Last and with a default, so that the many rows that need no IWAD can leave it out.
    std::optional<std::string> iwadVariable = std::nullopt;
};

// Lets gtest print a row by its label; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.label;
}

// Messages give file names as typed, so "doom.wad" stays in lower case although it is found as
// DOOM.WAD. A message that ends in ": " fixes only the file and the context and leaves the reason
// open; all others must match to the last character. Most rows use files the fixture's constructor
// makes, so a new row may need a new file there.
const BadCase badCases[] = {
    {"unknownLump", {"NOSUCH", "-e", "X.GIF"}, {}, "dmgraph: DOOM.WAD: no lump named NOSUCH"},
    {"unknownLumpWithCarets",
     {"VILE^2", "-e", "X.GIF"},
     {},
     "dmgraph: DOOM.WAD: no lump named VILE^2 or VILE\\2"},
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
    {"noPaletteAndNoIwad",
     {"HOLED", "-e", "X.GIF"},
     "NOPAL.WAD",
     "dmgraph: NOPAL.WAD: no PLAYPAL lump, whose palette the pictures need; put the IWAD it is "
     "played with beside it as DOOM.WAD, or name the IWAD in DMGRAPH_IWAD",
     "NOPAL.WAD"},
    {"noPaletteInEither",
     {"HOLED", "-s", "GOOD.PPM"},
     "NOPAL.WAD",
     "dmgraph: NOPAL.WAD: no PLAYPAL lump, whose palette the pictures need, and the IWAD "
     "NOPAL2.WAD has none either; name in DMGRAPH_IWAD the IWAD it is played with",
     "NOPAL2.WAD"},
    {"missingIwad", {"HOLED", "-e", "X.GIF"}, "NOPAL.WAD", "dmgraph: NONE.WAD: ", "NONE.WAD"},
    {"damagedIwad", {"HOLED", "-e", "X.GIF"}, "NOPAL.WAD", "dmgraph: BROKEN.WAD: ", "BROKEN.WAD"},
    {"newLumpWouldHideTheIwadsNonPicture",
     {"PLAYPAL", "-s", "GOOD.PPM"},
     "NOPAL.WAD",
     "dmgraph: DOOM.WAD: lump PLAYPAL is not a picture, a flat or a raw screen (as a picture: "},
    {"kindOfAReplacedLumpIsKept",
     {"HOLED", "-s", "GOOD.PPM", "--kind", "sprite"},
     {},
     "dmgraph: DOOM.WAD: lump HOLED is a graphic, not a sprite; --kind chooses what a new lump "
     "becomes, and a replaced lump stays what it is"},
    {"newWadThatExists",
     {"--new-wad", "doom.wad"},
     {},
     "dmgraph: doom.wad: exists already; --new-wad makes a new file and changes none"},
    {"newWadInAMissingDirectory", {"--new-wad", "NODIR\\MOD.WAD"}, {}, "dmgraph: NODIR\\MOD.WAD: "},
    {"deleteUnknownLump", {"--delete", "NOSUCH"}, {}, "dmgraph: DOOM.WAD: no lump named NOSUCH"},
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
    {"noFreePngIndex",
     {"EVERYIDX", "-e", "X.PNG"},
     "TWINLESS.WAD",
     "dmgraph: X.PNG: the picture uses all 256 palette colours, none of them twice, which leaves "
     "a PNG no index for transparent pixels; extract it with -b or as PPM"},
    {"truncatedPpm", {"HOLED", "-s", "SHORT.PPM"}, {}, "dmgraph: SHORT.PPM: "},
    {"truncatedPng",
     {"HOLED", "-s", "SHORT.PNG"},
     {},
     "dmgraph: SHORT.PNG: the PNG file is truncated"},
    {"pngCrcError",
     {"NEWPIC", "-s", "CRC.PNG"},
     {},
     "dmgraph: CRC.PNG: the PNG file is damaged: a chunk's CRC does not match its data"},
    {"pngPartialAlpha",
     {"HOLED", "-s", "HALF.PNG"},
     {},
     "dmgraph: HALF.PNG: the PNG image's pixel at 1, 1 is partly transparent (alpha 128 of 255); "
     "a picture holds only opaque pixels and holes"},
    {"pngPastThePictureSizeLimit",
     {"WIDE", "-s", "WIDE.PNG"},
     {},
     "dmgraph: WIDE.PNG: the PNG image is too large: 9000 x 2000 pixels, past the limit of 8192 "
     "a side and 16777216 pixels in all"},
    {"pngBadGrabChunk",
     {"HOLED", "-s", "GRAB7.PNG"},
     {},
     "dmgraph: GRAB7.PNG: the PNG file's grAb chunk holds 7 bytes, not the 8 of two offsets"},
    {"pngGrabPastALumpsOffsets",
     {"HOLED", "-s", "FAR.PNG"},
     {},
     "dmgraph: FAR.PNG: as the graphic HOLED: the picture's offsets 40000, 2 are outside -32768 "
     "to 32767"},
    // The PNG format's order of chunks, one rule a row; the files are made in the fixture.
    {"pngTrnsAfterTheImage",
     {"HOLED", "-s", "TRNSLATE.PNG"},
     {},
     "dmgraph: TRNSLATE.PNG: the PNG file is damaged: its tRNS chunk comes after its image data"},
    {"pngTrnsBeforeThePalette",
     {"HOLED", "-s", "TRNSFIRST.PNG"},
     {},
     "dmgraph: TRNSFIRST.PNG: the PNG file is damaged: its tRNS chunk comes before its PLTE "
     "chunk"},
    {"pngPaletteAfterTheImage",
     {"HOLED", "-s", "PLTELATE.PNG"},
     {},
     "dmgraph: PLTELATE.PNG: the PNG file is damaged: its PLTE chunk comes after its image data"},
    {"pngTwoPalettes",
     {"HOLED", "-s", "PLTE2.PNG"},
     {},
     "dmgraph: PLTE2.PNG: the PNG file is damaged: it holds two PLTE chunks"},
    {"pngTwoTrns",
     {"HOLED", "-s", "TRNS2.PNG"},
     {},
     "dmgraph: TRNS2.PNG: the PNG file is damaged: it holds two tRNS chunks"},
    {"pngPaletteInAGreyImage",
     {"HOLED", "-s", "GREYPLTE.PNG"},
     {},
     "dmgraph: GREYPLTE.PNG: the PNG file is damaged: it holds a PLTE chunk, which a grey image "
     "may not"},
    {"pngTrnsWithAnAlphaChannel",
     {"HOLED", "-s", "RGBATRNS.PNG"},
     {},
     "dmgraph: RGBATRNS.PNG: the PNG file is damaged: it holds a tRNS chunk, which an image with "
     "an alpha channel may not"},
    {"pngImageDataSplit",
     {"HOLED", "-s", "SPLIT.PNG"},
     {},
     "dmgraph: SPLIT.PNG: the PNG file is damaged: its image data chunks are not consecutive"},
    {"pngCutInsideTheEndCrc",
     {"HOLED", "-s", "CUTEND.PNG"},
     {},
     "dmgraph: CUTEND.PNG: the PNG file is truncated: it ends before the end of its IEND chunk"},
    {"pngManySmallChunks",
     {"HOLED", "-s", "CHUNKS.PNG"},
     {},
     "dmgraph: CHUNKS.PNG: the PNG file holds more than 1000 chunks besides its image data, more "
     "than a picture file needs"},
    {"gifAsPng",
     {"HOLED", "-s", "GIF.PNG"},
     {},
     "dmgraph: GIF.PNG: not a PNG file: it does not begin with the PNG signature"},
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

// gtest builds a new object for each row, so every row starts from its own full tree and no row
// can see what another did.
class BadInputTest : public testing::TestWithParam<BadCase> {
  protected:
    // Writes every bad file for every row, though a row uses only one or two. The unused ones also
    // serve the check that nothing else in the tree changes.
    BadInputTest() {
        // Five entries, said to lie at 1 MiB in a file of 12 bytes.
        tool.tree.writeFile("BROKEN.WAD", "IWAD\x05\x00\x00\x00\x00\x00\x10\x00"sv);
        tool.tree.writeFile("CYAN.WAD", cyanWad());
        tool.tree.writeFile("TWINLESS.WAD", twinlessWad());
        tool.tree.writeFile("NOPAL.WAD", paletteLessWad());
        // The same bytes as NOPAL.WAD under a second name. A run whose IWAD is NOPAL.WAD itself is
        // told that it has no IWAD, while one with NOPAL2.WAD is told that the IWAD has no palette
        // either.
        tool.tree.writeFile("NOPAL2.WAD", paletteLessWad());
        // Whole and good: 2 x 2 pixels of three bytes are the 12 written. Rows that use it must
        // fail for another reason than the picture.
        tool.tree.writeFile("GOOD.PPM", ppmHeader(2, 2) + std::string(12, '\x01'));
        // Five of the 12 bytes that the header calls for.
        tool.tree.writeFile("SHORT.PPM", ppmHeader(2, 2) + std::string(5, '\x01'));
        // The sv suffix keeps the length of the literal. As a plain C string it would end at the
        // first zero byte, just after "GIF89a" and one more byte.
        tool.tree.writeFile("BAD.GIF", "GIF89a\x02\x00\x02\x00\xF7\x00\x00junk"sv);
        tool.tree.writeFile("GIF.PPM", "GIF89a\x02\x00\x02\x00\xF7\x00\x00"sv);
        // A good image that can be read; it is refused only when it is to become a flat or a raw
        // screen, because 8 x 8 fits neither.
        tool.tree.writeFile("SMALL.PPM", ppmHeader(8, 8) + std::string(8 * 8 * 3, '\x02'));
        // 12285 bytes of a plain colour and then one cyan pixel, 0, 255, 255, make the 12288 of a
        // 64 x 64 image. The size is right for a flat, so only the hole in the last pixel is
        // wrong. The sv suffix is needed because the pixel begins with a zero byte.
        std::string hole64 = std::string(64 * 64 * 3 - 3, '\x02') + std::string("\x00\xFF\xFF"sv);
        tool.tree.writeFile("HOLE64.PPM", ppmHeader(64, 64) + hole64);
        // 40000 pixels in all are far below the total limit, so the width alone, past 8192, must
        // be what refuses it.
        tool.tree.writeFile("WIDE.PPM", ppmHeader(40000, 1) + std::string(40000 * 3, '\x03'));
        const test::PngBytes png = smallPng(255);
        // The IEND chunk takes 12 bytes, so cutting 20 also removes the CRC of the image data and
        // the last four bytes of that data.
        tool.tree.writeFile("SHORT.PNG", test::toText(test::PngBytes(png.begin(), png.end() - 20)));
        // The bad CRC is on the grAb chunk, not on the image data, so a reader that checked only
        // the chunks with pixels would let this file pass.
        tool.tree.writeFile("CRC.PNG", test::toText(test::withBadCrc(png, "grAb")));
        tool.tree.writeFile("HALF.PNG", test::toText(smallPng(128)));
        // Only the left offset is too large; the top one stays 2. 40000 fits the 32 bits of a grAb
        // offset but not the 16 bits of a lump's.
        tool.tree.writeFile("FAR.PNG", test::toText(smallPng(255, 40000)));
        std::vector<test::PngChunk> chunks =
            test::pngChunks(test::pngLayout(1, 1, 8, test::pngGrey, {0}));
        // Only the header is changed, and the image data is still that of one pixel. The row
        // expects the complaint about size, so the limit must be checked from the header before
        // the data is found too short.
        chunks[0].data = {0, 0, 0x23, 0x28, 0, 0, 0x07, 0xD0, 8, 0, 0, 0, 0};  // 9000 x 2000
        tool.tree.writeFile("WIDE.PNG", test::toText(test::pngFile(chunks)));
        chunks =
            test::pngChunks(test::withGrab(test::pngLayout(1, 1, 8, test::pngGrey, {0}), 1, 2));
        // chunks[1] is the grAb that withGrab put after the header. Without its last byte it holds
        // 7 of 8; the file is put together again afterwards, so its length and CRC agree with the
        // shorter data.
        chunks[1].data.pop_back();
        tool.tree.writeFile("GRAB7.PNG", test::toText(test::pngFile(chunks)));
        // The same bytes as GIF.PPM: the extension picks the reader, and each reader must refuse a
        // GIF in its own words.
        tool.tree.writeFile("GIF.PNG", "GIF89a\x02\x00\x02\x00\xF7\x00\x00"sv);
        writeMisorderedPngs();
        // PICS exists but PICS\VILE does not, so a backslash in a lump's name leads to a directory
        // that is missing.
        tool.tree.makeDirectory("PICS");
        // A directory with a picture's name, used both as a source that is no regular file and as
        // a target that cannot be replaced.
        tool.tree.makeDirectory("ADIR.GIF");
    }

    // A paletted 2 x 2 with a tRNS, whole and good but for one rule of the chunks' order each.
    void writeMisorderedPngs() {
        using test::PngChunk;
        // Builds the file from the chunks as they stand, so a row's fault lies in their order or
        // number and not in a CRC or a length.
        const auto write = [&](const std::string& name, const std::vector<PngChunk>& chunks) {
            tool.tree.writeFile(name, test::toText(test::pngFile(chunks)));
        };
        // IHDR, PLTE, tRNS, IDAT, IEND
        const std::vector<PngChunk> good = test::pngChunks(
            test::pngLayout(2, 2, 8, test::pngPaletted, {0, 1, 1, 0}, {{1, 2, 3}, {4, 5, 6}}, {0}));
        std::vector<PngChunk> chunks = good;
        // Swaps tRNS and IDAT: IHDR, PLTE, IDAT, tRNS, IEND.
        std::rotate(chunks.begin() + 2, chunks.begin() + 3, chunks.begin() + 4);
        write("TRNSLATE.PNG", chunks);
        chunks = good;
        // Gives IHDR, tRNS, PLTE, IDAT, IEND.
        std::swap(chunks[1], chunks[2]);
        write("TRNSFIRST.PNG", chunks);
        chunks = good;
        // Moves PLTE behind the next two: IHDR, tRNS, IDAT, PLTE, IEND. The tRNS now precedes the
        // PLTE as well, yet the row expects the complaint about the image data, so that one must
        // win.
        std::rotate(chunks.begin() + 1, chunks.begin() + 2, chunks.begin() + 4);
        write("PLTELATE.PNG", chunks);
        chunks = good;
        // The copy comes from `good`, not from `chunks`, because inserting may move the vector's
        // own elements.
        chunks.insert(chunks.begin() + 2, good[1]);
        write("PLTE2.PNG", chunks);
        chunks = good;
        chunks.insert(chunks.begin() + 3, good[2]);
        write("TRNS2.PNG", chunks);
        chunks = good;
        // The second IDAT is empty, so the first still holds all the pixels. Only the tEXt between
        // the two makes the file wrong.
        chunks.insert(chunks.begin() + 4, {{"tEXt", {'a', 0, 'b'}}, {"IDAT", {}}});
        write("SPLIT.PNG", chunks);
        chunks = good;
        // One more than the 1000 chunks allowed besides image data. Each is small and valid, so
        // only their number can be refused.
        chunks.insert(chunks.begin() + 1, 1001, PngChunk{"tEXt", {'a', 0, 'b'}});
        write("CHUNKS.PNG", chunks);
        const test::PngBytes whole = test::pngFile(good);
        // Leaves two of the four bytes of the IEND chunk's CRC. The pixels are complete, so a
        // reader that stopped after the image data would accept the file.
        tool.tree.writeFile("CUTEND.PNG",
                            test::toText(test::PngBytes(whole.begin(), whole.end() - 2)));
        chunks = test::pngChunks(test::pngLayout(1, 1, 8, test::pngGrey, {0}));
        // The palette stands where a PLTE belongs, before the image data, so the colour type is
        // the only objection.
        chunks.insert(chunks.begin() + 1, good[1]);
        write("GREYPLTE.PNG", chunks);
        chunks = test::pngChunks(test::pngLayout(1, 1, 8, test::pngRgba, {1, 2, 3, 255}));
        // Six bytes, the length a tRNS has in an RGB image, so the alpha channel is the reason to
        // refuse it and not the chunk's size.
        chunks.insert(chunks.begin() + 1, PngChunk{"tRNS", {0, 1, 0, 2, 0, 3}});
        write("RGBATRNS.PNG", chunks);
    }

    // Built before the constructor's body runs, which writes into its tree.
    ToolTree tool;
};

TEST_P(BadInputTest, OneLineNamesTheFileAndNothingChanges) {
    const BadCase& c = GetParam();
    // Taken after the constructor has made all its files, so any later difference comes from the
    // run.
    const auto before = snapshot(tool.tree);
    test::RunResult result = tool.run(c.arguments, c.wadVariable, c.iwadVariable);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    // The first line end must also be the last character, so the output is exactly one line and
    // that line is finished.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    std::string line = result.err.substr(0, result.err.size() - 1);
    if (c.message.ends_with(": ")) {
        // The line must be longer than the given start: a file name with no reason after it fails
        // the test.
        EXPECT_TRUE(line.starts_with(c.message) && line.size() > c.message.size()) << line;
    } else {
        EXPECT_EQ(line, c.message);
    }
    // Compares names and bytes, so a changed WAD, a new picture and a temporary file left behind
    // all show up here.
    EXPECT_EQ(snapshot(tool.tree), before);
}

// ValuesIn reads badCases while the program's globals are being set up, in the order they stand in
// the file, so the table must stay above this.
INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, testing::ValuesIn(badCases),
                         [](const testing::TestParamInfo<BadCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
