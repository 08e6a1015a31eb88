// A lump new to a WAD, most often a PWAD of replacements played after the IWAD: what it becomes,
// where it lands and which offsets it takes, from the WAD itself and the IWAD beside it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/png_builder.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ToolTree;

// Builds an encoded picture lump in which each pixel is 9 except the first, which is transparent,
// so the lump has a hole. The first pixel is written unconditionally, so width and height must
// both be at least 1. The offsets go into the lump unchanged, which lets a test recognise later
// which lump an inserted picture took its offsets from.
Bytes pictureLump(int width, int height, int left, int top) {
    IndexedPicture picture{width, height, left, top, {}};
    picture.pixels.assign(static_cast<std::size_t>(width * height), 9);
    picture.pixels[0] = transparentPixel;
    return encodePicture(picture);
}

// A marker is a lump with a name and no data; it matters only by its position in the directory.
Lump marker(const char* name) {
    return {name, {}};
}

// The IWAD the WADs are played with: a sprite, a wall patch, a graphic, a flat and a raw
// screen, each in its place, the sprite's offsets `spriteLeft`, 22.
std::string iwadWith(int spriteLeft) {
    // Every picture here has its own offset pair (12, 34 for VILE\1, 33, 44 for WALL1, 7, 8 for
    // TITLEPIC), so the offsets found on an inserted lump show which entry supplied them. Giving
    // two lumps the same pair would weaken the cases. The doubled backslash is one character in
    // the lump name.
    return test::wadBytes({
        {"PLAYPAL", test::playpalOf(test::twinPalette())},
        marker("S_START"),
        {"TROOA1", pictureLump(6, 9, spriteLeft, 22)},
        {"VILE\\1", pictureLump(6, 9, 12, 34)},
        marker("S_END"),
        marker("P_START"),
        {"WALL1", pictureLump(8, 8, 33, 44)},
        marker("P_END"),
        {"TITLEPIC", pictureLump(6, 9, 7, 8)},
        marker("F_START"),
        {"FLOOR1", test::flatOf(3)},
        marker("F_END"),
        {"SCREEN", test::rawScreenOf(4)},
    });
}

// Overwrites the four-byte signature at the start of the WAD. The replacement has the same length,
// so the directory offset in the header and the lump offsets still hold.
std::string asPwad(std::string wad) {
    return wad.replace(0, 4, "PWAD");
}

// The PWADs the lumps are added to.
enum class Pwad {
    made,          // by dmgraph --new-wad: no lump at all
    withMarkers,   // its own sprite and flat namespaces, in the spellings a PWAD uses
    withPalette,   // its own PLAYPAL and nothing else
    theIwadItself  // no PWAD: the lump goes into DOOM.WAD
};

std::string pwadWithMarkers() {
    // The sprite markers have the plain spelling and the flat markers the FF_ one, so a case can
    // tell insertion into existing markers from the making of a new pair. BLOBA0 is what makes
    // BLOBB0 a further frame of a sprite this WAD already has.
    return asPwad(test::wadBytes({
        marker("S_START"),
        {"BLOBA0", pictureLump(4, 4, 2, 4)},
        marker("S_END"),
        marker("FF_START"),
        {"MYFLAT", test::flatOf(5)},
        marker("FF_END"),
    }));
}

// The picture files in the tree: a 6 x 9 sprite-sized picture with a hole, the same with a
// grAb of 5, 6, an opaque 64 x 64 square and an opaque 320 x 200 screen.
constexpr const char* smallFile = "SMALL.PPM";
constexpr const char* grabFile = "GRAB.PNG";
constexpr const char* squareFile = "SQUARE.PPM";
constexpr const char* screenFile = "SCREEN.PPM";

// One run of the tool. The name is passed as typed, so it may be in lower case or hold a caret for
// a backslash; `options` has a default so that most rows can leave it out.
struct Insert {
    const char* name;
    const char* file;
    std::vector<std::string> options = {};
};

// One row of the table. The inserts run in order on the same WAD; `directory` describes the result
// of all of them, while the namespace, offsets, note and warning are checked for the last insert
// alone.
struct NewLumpCase {
    const char* label;
    Pwad pwad;
    std::vector<Insert> inserts;
    const char* directory;   // the names after the inserts, in order
    WadNamespace space;      // where the last lump inserted is to the game
    // Compared only when the lump is outside the flat namespace and decodes as a picture; for a
    // flat or a raw screen the row's 0, 0 is a filler.
    PictureOffsets offsets;  // the last lump's, when it is a picture
    const char* note;        // what the last insert says on standard output
    // An empty string is a check too: standard error must then be empty.
    const char* warning = "";
    std::optional<std::string> iwadVariable = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and prints the label when a case fails,
// instead of a dump of the struct's bytes.
void PrintTo(const NewLumpCase& c, std::ostream* out) {
    *out << c.label;
}

// Rows differ in one circumstance at a time. In oneOfEachKindIntoAnEmptyPwad, FLOOR1 makes
// FF_START and F_END, TROOA1 then makes SS_START and S_END, and TITLEPIC and WALL1 go at the end;
// TROOB1 comes later but lands before the existing S_END, and SCREEN goes last. Where neither the
// file nor the IWAD gives a sprite offsets, as for TROOZ1 from the 6 x 9 file, the expected pair
// is 6 / 2 = 3 and 9, with a warning.
const NewLumpCase newLumpCases[] = {
    {"iwadSpriteGetsMarkersAndTheIwadsOffsets",
     Pwad::made,
     {{"TROOA1", smallFile}},
     "SS_START TROOA1 S_END",
     WadNamespace::sprites,
     {11, 22},
     "TROOA1 is new to MOD.WAD: added as a sprite"},
    {"grabOutranksTheIwadsOffsets",
     Pwad::made,
     {{"trooa1", grabFile}},
     "SS_START TROOA1 S_END",
     WadNamespace::sprites,
     {5, 6},
     "TROOA1 is new to MOD.WAD: added as a sprite"},
    {"iwadNamedByTheVariableOutranksDoomWad",
     Pwad::made,
     {{"TROOA1", smallFile}},
     "SS_START TROOA1 S_END",
     WadNamespace::sprites,
     {55, 22},
     "TROOA1 is new to MOD.WAD: added as a sprite",
     "",
     "OTHER.WAD"},
    {"newFrameOfAnIwadSpriteGuessesItsOffsets",
     Pwad::made,
     {{"TROOZ1", smallFile}},
     "SS_START TROOZ1 S_END",
     WadNamespace::sprites,
     {3, 9},
     "TROOZ1 is new to MOD.WAD: added as a sprite",
     "dmgraph: SMALL.PPM: no offsets for the new sprite TROOZ1, which takes 3, 9 (half its "
     "width, its height)"},
    {"newFrameOfAPwadSpriteGoesInsideItsMarkers",
     Pwad::withMarkers,
     {{"BLOBB0", grabFile}},
     "S_START BLOBA0 BLOBB0 S_END FF_START MYFLAT FF_END",
     WadNamespace::sprites,
     {5, 6},
     "BLOBB0 is new to MOD.WAD: added as a sprite"},
    {"iwadFlatGoesInsideThePwadsOwnFlatMarkers",
     Pwad::withMarkers,
     {{"FLOOR1", squareFile}},
     "S_START BLOBA0 S_END FF_START MYFLAT FLOOR1 FF_END",
     WadNamespace::flats,
     {0, 0},
     "FLOOR1 is new to MOD.WAD: added as a flat"},
    {"oneOfEachKindIntoAnEmptyPwad",
     Pwad::made,
     {{"FLOOR1", squareFile},
      {"TROOA1", smallFile},
      {"TITLEPIC", smallFile},
      {"WALL1", smallFile},
      {"TROOB1", grabFile},
      {"SCREEN", screenFile}},
     "FF_START FLOOR1 F_END SS_START TROOA1 TROOB1 S_END TITLEPIC WALL1 SCREEN",
     WadNamespace::none,
     {0, 0},
     "SCREEN is new to MOD.WAD: added as a raw screen"},
    {"iwadPatchTakesItsOffsetsOutsideAnyMarkers",
     Pwad::made,
     {{"WALL1", smallFile}},
     "WALL1",
     WadNamespace::none,
     {33, 44},
     "WALL1 is new to MOD.WAD: added as a patch"},
    {"iwadGraphicTakesItsOffsets",
     Pwad::made,
     {{"TITLEPIC", smallFile}},
     "TITLEPIC",
     WadNamespace::none,
     {7, 8},
     "TITLEPIC is new to MOD.WAD: added as a graphic"},
    {"aPwadsOwnPaletteStillTakesTheIwadsPlaces",
     Pwad::withPalette,
     {{"TROOA1", smallFile}},
     "PLAYPAL SS_START TROOA1 S_END",
     WadNamespace::sprites,
     {11, 22},
     "TROOA1 is new to MOD.WAD: added as a sprite"},
    {"caretStandsForTheIwadsBackslash",
     Pwad::made,
     {{"vile^1", smallFile}},
     "SS_START VILE\\1 S_END",
     WadNamespace::sprites,
     {12, 34},
     "VILE\\1 is new to MOD.WAD: added as a sprite"},
    {"nameInNeitherIsAGraphic",
     Pwad::made,
     {{"ABCDA1", smallFile}},
     "ABCDA1",
     WadNamespace::none,
     {0, 0},
     "ABCDA1 is new to MOD.WAD: added as a graphic"},
    {"spritePrefixInANameNotShapedAsAFrame",
     Pwad::made,
     {{"TROOPS1", smallFile}},
     "TROOPS1",
     WadNamespace::none,
     {0, 0},
     "TROOPS1 is new to MOD.WAD: added as a graphic"},
    {"prefixOfAGraphicMakesNoSprite",
     Pwad::made,
     {{"TITLA1", smallFile}},
     "TITLA1",
     WadNamespace::none,
     {0, 0},
     "TITLA1 is new to MOD.WAD: added as a graphic"},
    {"opaqueSquareIsNoFlatForItsShape",
     Pwad::made,
     {{"BIGSQ", squareFile}},
     "BIGSQ",
     WadNamespace::none,
     {0, 0},
     "BIGSQ is new to MOD.WAD: added as a graphic"},
    {"squareChosenAsAFlat",
     Pwad::made,
     {{"BIGSQ", squareFile, {"--kind", "flat"}}},
     "FF_START BIGSQ F_END",
     WadNamespace::flats,
     {0, 0},
     "BIGSQ is new to MOD.WAD: added as a flat"},
    {"nameChosenAsASprite",
     Pwad::made,
     {{"ABCDA1", smallFile, {"--kind", "sprite"}}},
     "SS_START ABCDA1 S_END",
     WadNamespace::sprites,
     {3, 9},
     "ABCDA1 is new to MOD.WAD: added as a sprite",
     "dmgraph: SMALL.PPM: no offsets for the new sprite ABCDA1, which takes 3, 9 (half its "
     "width, its height)"},
    {"iwadSpriteChosenAsAGraphic",
     Pwad::made,
     {{"TROOA1", smallFile, {"--kind", "graphic"}}},
     "TROOA1",
     WadNamespace::none,
     {11, 22},
     "TROOA1 is new to MOD.WAD: added as a graphic"},
    {"newFrameInTheIwadGoesBeforeItsSpriteEnd",
     Pwad::theIwadItself,
     {{"TROOZ1", grabFile}},
     "PLAYPAL S_START TROOA1 VILE\\1 TROOZ1 S_END P_START WALL1 P_END TITLEPIC F_START FLOOR1 "
     "F_END "
     "SCREEN",
     WadNamespace::sprites,
     {5, 6},
     "TROOZ1 is new to DOOM.WAD: added as a sprite"},
    {"newPatchInTheIwadGoesBeforeItsPatchEnd",
     Pwad::theIwadItself,
     {{"WALL2", smallFile, {"--kind", "patch"}}},
     "PLAYPAL S_START TROOA1 VILE\\1 S_END P_START WALL1 WALL2 P_END TITLEPIC F_START FLOOR1 F_END "
     "SCREEN",
     WadNamespace::patches,
     {0, 0},
     "WALL2 is new to DOOM.WAD: added as a patch"},
};

std::string directoryOf(const std::string& path) {
    std::string names;
    // The separator goes before each name but the first, so the result compares equal to a row's
    // `directory` with no trailing space. Markers are listed like other lumps.
    for (const Lump& lump : test::lumpsOf(path)) names += (names.empty() ? "" : " ") + lump.name;
    return names;
}

// GoogleTest constructs the fixture anew for each row, so no insert of one case is seen by
// another.
class NewLumpTest : public testing::TestWithParam<NewLumpCase> {
  protected:
    NewLumpTest() {
        // The two IWADs differ only in the left offset of TROOA1, 11 against 55, so that number
        // alone tells which of them the tool consulted.
        tool.tree.writeFile("DOOM.WAD", iwadWith(11));
        tool.tree.writeFile("OTHER.WAD", iwadWith(55));
        tool.tree.writeFile(smallFile, test::ppmOf(6, 9, {-1, 5, 6}));
        test::PngLayout layout = test::pngLayout(6, 9, 8, test::pngRgba, {});
        // Four samples a pixel, 54 pixels: the first has alpha 0 and is the hole, the others have
        // alpha 255.
        for (int i = 0; i < 6 * 9; ++i) {
            layout.samples.insert(layout.samples.end(), {7, 8, 9, i == 0 ? 0u : 255u});
        }
        // The grAb offsets 5, 6 differ from every pair in the IWADs, so a case that expects them
        // proves they came from the file.
        test::PngBytes png = test::pngFile(test::withGrab(layout, 5, 6));
        tool.tree.writeFile(grabFile, test::toText(png));
        tool.tree.writeFile(squareFile, test::ppmOf(64, 64, {5, 6, 7}));
        tool.tree.writeFile(screenFile, test::ppmOf(320, 200, {5, 6, 7}));
    }

    ToolTree tool;
};

TEST_P(NewLumpTest, LandsWhereTheGameLooksWithItsOffsets) {
    const NewLumpCase& c = GetParam();
    // Stays set for the PWAD cases; when reset, the tool is run without a WAD name and the lump is
    // looked for in DOOM.WAD.
    std::optional<std::string> wad = "MOD.WAD";
    switch (c.pwad) {
        case Pwad::made:
            ASSERT_EQ(tool.run({"--new-wad", "MOD.WAD"}).status, 0);
            break;
        case Pwad::withMarkers:
            tool.tree.writeFile("MOD.WAD", pwadWithMarkers());
            break;
        case Pwad::withPalette:
            tool.tree.writeFile(
                "MOD.WAD",
                asPwad(test::wadBytes({{"PLAYPAL", test::playpalOf(test::twinPalette())}})));
            break;
        case Pwad::theIwadItself:
            wad.reset();
            break;
    }
    test::RunResult result;
    for (const Insert& insert : c.inserts) {
        std::vector<std::string> arguments{insert.name, "-s", insert.file};
        arguments.insert(arguments.end(), insert.options.begin(), insert.options.end());
        result = tool.run(arguments, wad, c.iwadVariable);
        // Stops at the first failed insert, since later ones build on the markers and lumps of the
        // earlier ones.
        ASSERT_EQ(result.status, 0) << insert.name << ": " << result.err;
    }
    EXPECT_EQ(result.out, std::string(c.note) + "\n");
    // `*c.warning` reads the first character, which is the terminating null for an empty warning,
    // so no newline is expected then.
    EXPECT_EQ(result.err, *c.warning ? std::string(c.warning) + "\n" : "");

    const std::string path = wad.value_or("DOOM.WAD");
    EXPECT_EQ(directoryOf(path), c.directory);
    WadFile file = WadFile::open(path, false);
    // Looks up the name as the row typed it, such as vile^1, rather than as the directory spells
    // it.
    std::optional<std::size_t> index = findLumpNamed(file, c.inserts.back().name);
    ASSERT_TRUE(index);
    EXPECT_EQ(file.namespaceOf(*index), c.space);
    std::vector<std::uint8_t> data = file.read(*index);
    // Flats are tested by namespace first because they are bare pixels with no header or offsets.
    // SQUARE.PPM is built from 5, 6, 7, so its second pixel must be 6.
    if (c.space == WadNamespace::flats) {
        EXPECT_EQ(decodeFlat(data).pixels[1], 6);
    } else if (isPictureLump(data)) {
        IndexedPicture picture = decodePicture(data);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((PictureOffsets{picture.leftOffset, picture.topOffset}), c.offsets);
    } else {
        // What is neither flat nor picture must be a raw screen: 320 x 200 = 64000 bytes.
        EXPECT_EQ(data.size(), 64000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Lumps, NewLumpTest, testing::ValuesIn(newLumpCases),
                         [](const testing::TestParamInfo<NewLumpCase>& row) {
                             // The label becomes part of the test's name, so it must be unique and
                             // made of letters and digits.
                             return row.param.label;
                         });

// An empty PWAD is twelve bytes that every operation takes: a list of it is empty, an
// extraction finds nothing, and a lump inserted and deleted again leaves the markers made for
// it and nothing else.
TEST(NewWad, IsAnEmptyPwadThatEveryOperationWorksOn) {
    ToolTree tool;
    test::RunResult made = tool.run({"--new-wad", "mod.wad"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out + made.err, "");
    // The length 12 is given because the text holds null bytes that would otherwise end it: the
    // signature, a lump count of 0, and a directory offset of 12, just past the header.
    EXPECT_EQ(test::readWhole(tool.tree.root() / "mod.wad"),
              std::string("PWAD\0\0\0\0\x0c\0\0\0", 12));
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the file must have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(tool.tree.root() / "mod.wad").permissions(),
              static_cast<std::filesystem::perms>(0666 & ~mask));

    EXPECT_EQ(tool.run({"--list"}, "mod.wad").status, 1);
    EXPECT_EQ(tool.run({"HOLED", "-e", "X.GIF"}, "mod.wad").err,
              "dmgraph: mod.wad: no lump named HOLED\n");
    tool.tree.writeFile("X.PPM", test::ppmOf(64, 64, {5}));
    // No kind is given, yet the markers left below show that the lump went in as a flat.
    ASSERT_EQ(tool.run({"FLOOR1", "-s", "X.PPM"}, "mod.wad").status, 0);
    test::RunResult deleted = tool.run({"--delete", "floor1"}, "mod.wad");
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(deleted.out + deleted.err, "");
    EXPECT_EQ(directoryOf("mod.wad"), "FF_START F_END");
    EXPECT_EQ(tool.run({"--compact"}, "mod.wad").status, 0);
    // Compacting must keep the empty marker pair as well.
    EXPECT_EQ(directoryOf("mod.wad"), "FF_START F_END");
}

// The game finds the last lump of a name, so a deletion takes that one, and an earlier lump of
// the name is found again; every other lump stays as it was.
TEST(DeleteLump, TakesOutTheLumpTheGameFinds) {
    ToolTree tool;
    // Read before the deletion, as the expected directory is made from this copy.
    std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(tool.run({"--delete", "dup"}).status, 0);
    std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    std::vector<std::size_t> dups;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].name == "DUP") dups.push_back(i);
    }
    // Guards the indexing of `dups` below. The indices were collected in ascending order, so
    // dups[1] is the last DUP, the one to go.
    ASSERT_EQ(dups.size(), 2u);
    before.erase(before.begin() + static_cast<std::ptrdiff_t>(dups[1]));
    EXPECT_EQ(after, before);
    WadFile wad = WadFile::open("DOOM.WAD", false);
    // The earlier lump keeps its index, because the one removed came after it.
    EXPECT_EQ(wad.find("DUP"), std::optional<std::size_t>(dups[0]));
}

}  // namespace
}  // namespace doomtools::dmgraph
