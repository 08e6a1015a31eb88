// Lists made from the WAD: which names --list writes, in which order and spelling, what it
// leaves out and says so, and that the batch front end's list reader gives back each name
// written, for the tool to extract.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "dosfs/list_file.hpp"
#include "dosfs/read_file_item.hpp"
#include "pictures/lump_codecs.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ToolTree;

struct FlatMarkers {
    std::string opening;
    std::string closing;
};

// Names that repeat (in another case too), a name that the game finds on a lump that is no
// picture, lumps of no kind, flats between `markers`, names no list entry or command line
// gives back, names a picture path would take out of its directory, and names with `\` or `^`
// that the tool finds again, or another lump or none, under the list's spelling.
std::vector<Lump> listedLumps(const FlatMarkers& markers) {
    Bytes picture = encodePicture({2, 2, 0, 0, {1, 2, 3, 4}});
    Bytes notAPicture{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return {
        {"TROOB1", picture},
        {"PLAYPAL", test::playpalOf(test::twinPalette())},
        {"TROOA1", picture},
        {"DUP", picture},
        {"NOTAPIC", notAPicture},
        {"A,B", picture},
        {"\"Q", picture},
        {"VILE[1", picture},
        {"VILE\\1", picture},
        {"VILE]1", picture},
        {markers.opening, {}},
        {"FLOOR1", test::flatOf(30)},
        {"FLOOR2", test::flatOf(60)},
        {"SHORT", Bytes(100, 7)},
        {markers.closing, {}},
        {"SCREEN", test::rawScreenOf(100)},
        {"trooa1", picture},
        {"DUP", notAPicture},
        {"TITLEPIC", picture},
        {"--TROO", picture},
        {"ESC\x1B", picture},
        {"..\\..\\X", picture},
        {"A/B", picture},
        {".", picture},
        {"..", picture},
        {"C:X", picture},
        {"AB:C", picture},
        {"A*?B", picture},
        {"CAR^ET", picture},
        {"PAIR\\1", picture},
        {"PAIR^1", picture},
        {"A^B\\C", picture},
    };
}

const char* const quoteFirstNote =
    "dmgraph: DOOM.WAD: lump \"Q left out of the list: no list entry reads back as a name with a "
    "double quote first, or with a double quote and a comma\n";
const char* const optionNote =
    "dmgraph: DOOM.WAD: lump --TROO left out of the list: its name reads as an option\n";
const char* const controlNote =
    "dmgraph: DOOM.WAD: lump ESC\\033 left out of the list: its name holds a blank, control or "
    "non-ASCII byte\n";
const char* const pathNotes =
    "dmgraph: DOOM.WAD: lump A/B left out of the list: its name holds /, which a picture path "
    "reads as a directory\n"
    "dmgraph: DOOM.WAD: lump . left out of the list: its name is ., which a path reads as a "
    "directory\n"
    "dmgraph: DOOM.WAD: lump .. left out of the list: its name is .., which a path reads as a "
    "directory\n"
    "dmgraph: DOOM.WAD: lump C:X left out of the list: its name has a colon second, which a "
    "picture path in the current directory reads as a drive\n";
const char* const twinNote =
    "dmgraph: DOOM.WAD: lump PAIR\\1 left out of the list: its name written with ^ for \\, "
    "PAIR^1, finds the lump PAIR^1\n";
const char* const lostNote =
    "dmgraph: DOOM.WAD: lump A^B\\C left out of the list: its name written with ^ for \\, "
    "A^B^C, finds no lump\n";

struct ListCase {
    std::string label;
    std::vector<std::string> arguments;  // after --list
    std::string out;
    std::string err;
    int status = 0;
};

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.label;
}

const ListCase listCases[] = {
    {"everything",
     {},
     "TROOB1\r\n\"A,B\"\r\nVILE[1\r\nVILE^1\r\nVILE]1\r\nFLOOR1\r\nFLOOR2\r\nSCREEN\r\n"
     "trooa1\r\nTITLEPIC\r\n..^..^X\r\nAB:C\r\nA*?B\r\nCAR^ET\r\nPAIR^1\r\n",
     std::string(quoteFirstNote) + optionNote + controlNote + pathNotes + twinNote + lostNote},
    {"prefix", {"TROO*"}, "TROOB1\r\ntrooa1\r\n", ""},
    {"prefixInLowerCase", {"troo*"}, "TROOB1\r\ntrooa1\r\n", ""},
    {"suffix",
     {"*1"},
     "TROOB1\r\nVILE[1\r\nVILE^1\r\nVILE]1\r\nFLOOR1\r\ntrooa1\r\nPAIR^1\r\n",
     twinNote},
    {"questionMarks", {"?ROOB?"}, "TROOB1\r\n", ""},
    {"anyOneCharacter", {"VILE?1"}, "VILE[1\r\nVILE^1\r\nVILE]1\r\n", ""},
    {"openingBracket", {"VILE[[]*"}, "VILE[1\r\n", ""},
    {"closingBracket", {"VILE[]]*"}, "VILE]1\r\n", ""},
    {"escapedBackslash", {"VILE\\\\*"}, "VILE^1\r\n", ""},
    {"caretForBackslash", {"VILE^*"}, "VILE^1\r\n", ""},
    {"literalCaret", {"CAR^*"}, "CAR^ET\r\n", ""},
    {"range", {"FLOOR[2-9]"}, "FLOOR2\r\n", ""},
    {"commaQuoted", {"*,*"}, "\"A,B\"\r\n", ""},
    {"flats", {"--kind", "flats"}, "FLOOR1\r\nFLOOR2\r\n", ""},
    {"screens", {"--kind", "screens"}, "SCREEN\r\n", ""},
    {"kindBeforePattern", {"--kind", "pictures", "T*"}, "TROOB1\r\ntrooa1\r\nTITLEPIC\r\n", ""},
    {"kindAfterPattern", {"T*", "--kind", "pictures"}, "TROOB1\r\ntrooa1\r\nTITLEPIC\r\n", ""},
    {"noneOfTheKind",
     {"F*", "--kind", "pictures"},
     "",
     "dmgraph: DOOM.WAD: no picture lump matches F* to list\n",
     1},
    {"noMatch",
     {"X*"},
     "",
     "dmgraph: DOOM.WAD: no picture, flat or raw screen lump matches X* to list\n",
     1},
    {"notAPicture",
     {"NOTAPIC"},
     "",
     "dmgraph: DOOM.WAD: no picture, flat or raw screen lump matches NOTAPIC to list\n",
     1},
    {"foundLumpIsNoPicture",
     {"DUP"},
     "",
     "dmgraph: DOOM.WAD: no picture, flat or raw screen lump matches DUP to list\n",
     1},
    {"wrongSizeBetweenFlatMarkers",
     {"SHORT"},
     "",
     "dmgraph: DOOM.WAD: no picture, flat or raw screen lump matches SHORT to list\n",
     1},
    {"onlyNamesLeftOut",
     {"\"*"},
     "",
     std::string(quoteFirstNote) +
         "dmgraph: DOOM.WAD: no picture, flat or raw screen lump matches \"* to list\n",
     1},
};

const FlatMarkers markerForms[] = {{"F_START", "F_END"}, {"FF_START", "FF_END"}};

class ListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ListTest, WritesTheNamesInListFormat) {
    const ListCase& c = GetParam();
    for (const FlatMarkers& markers : markerForms) {
        SCOPED_TRACE(markers.opening);
        ToolTree tool;
        tool.tree.writeFile("DOOM.WAD", test::wadBytes(listedLumps(markers)));
        std::vector<std::string> arguments{"--list"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        test::RunResult result = tool.run(arguments);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, ListTest, testing::ValuesIn(listCases),
                         [](const testing::TestParamInfo<ListCase>& row) {
                             return row.param.label;
                         });

TEST(List, AWadThatCannotBeReadIsOneLineNamingIt) {
    ToolTree tool;
    tool.tree.writeFile("BROKEN.WAD", "PWAD");
    for (const char* wad : {"MISSING.WAD", "BROKEN.WAD"}) {
        test::RunResult result = tool.run({"--list", "TROO*"}, wad);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("dmgraph: " + std::string(wad) + ": ")) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

// What the batch front end does with a list: reads its entries with its own reader and runs
// the tool on each, with the picture path it builds, DIR\NAME.GIF or NAME.GIF in the current
// directory. Every name written must come back unchanged, extract to a file of its own name in
// that directory and nowhere else, and go back into the lump it came from byte for byte.
TEST(List, TheBatchListReaderGivesBackEveryNameAndEachGoesOutAndBackIn) {
    ToolTree tool;
    tool.tree.writeFile("DOOM.WAD", test::wadBytes(listedLumps({"F_START", "F_END"})));
    test::RunResult listed = tool.run({"--list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    tool.tree.writeFile("WAD.DIR", listed.out);
    tool.tree.makeDirectory("PICS");

    ListFile list;
    list.open("WAD.DIR");
    std::vector<std::string> names;
    try {
        for (int i = 0; i < 40; ++i) names.push_back(readFileItem(list));
    } catch (const RunError& error) {
        EXPECT_EQ(error.number(), inputPastEndOfFile);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TROOB1", "A,B", "VILE[1", "VILE^1", "VILE]1",
                                               "FLOOR1", "FLOOR2", "SCREEN", "trooa1", "TITLEPIC",
                                               "..^..^X", "AB:C", "A*?B", "CAR^ET", "PAIR^1"}));
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    std::set<std::string> pictures{"DOOM.WAD", "WAD.DIR", "PICS"};
    std::set<std::string> inPics;
    for (const std::string& name : names) {
        for (const char* directory : {"PICS\\", ""}) {
            const std::string path = directory + name + ".GIF";
            for (const char* step : {"-e", "-s"}) {
                test::RunResult result = tool.run({name, step, path});
                EXPECT_EQ(result.status, 0)
                    << name << " " << step << " " << path << ": " << result.err;
            }
        }
        pictures.insert(name + ".GIF");
        inPics.insert(name + ".GIF");
    }
    EXPECT_EQ(tool.tree.fileNames(), pictures);
    EXPECT_EQ(tool.tree.fileNames("PICS"), inPics);
    // Each insert put back into the lump it was for what it held: none was added under the
    // list's spelling, and none changed.
    EXPECT_EQ(test::lumpsOf("DOOM.WAD"), before);
}

}  // namespace
}  // namespace doomtools::dmgraph
