// Command lines as the batch front end and users type them: what each asks for, or why it is
// refused.

#include "dmgraph/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace doomtools::dmgraph {
namespace {

struct LineCase {
    std::string label;
    std::vector<std::string> arguments;
    Command command;    // when accepted
    std::string error;  // the UsageError's message when refused
};

}  // namespace

void PrintTo(const Command& c, std::ostream* out) {
    *out << "action " << static_cast<int>(c.action) << " lump \"" << c.lumpName << "\" path \""
         << c.picturePath << "\" format " << static_cast<int>(c.format)
         << (c.blackBackground ? " -b" : "") << " pattern \"" << c.pattern << "\" kind "
         << (c.listedKind ? static_cast<int>(*c.listedKind) : -1);
}

namespace {

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.label;
}

Command extract(std::string name, std::string path, PictureFormat format, bool black = false) {
    return {Action::extract, std::move(name), std::move(path), format, black, {}, std::nullopt};
}
Command insert(std::string name, std::string path, PictureFormat format) {
    return {Action::insert, std::move(name), std::move(path), format, false, {}, std::nullopt};
}
Command list(std::string pattern, std::optional<LumpKind> kind = std::nullopt) {
    Command command;
    command.action = Action::list;
    command.pattern = std::move(pattern);
    command.listedKind = kind;
    return command;
}
Command lone(Action action) {
    Command command;
    command.action = action;
    return command;
}

const LineCase lineCases[] = {
    {"extractGif",
     {"TITLEPIC", "-e", "C:\\DOOM\\PICS\\TITLEPIC.GIF"},
     extract("TITLEPIC", "C:\\DOOM\\PICS\\TITLEPIC.GIF", PictureFormat::gif),
     ""},
    {"extractBlack",
     {"TITLEPIC", "-e", "T.PPM", "-b"},
     extract("TITLEPIC", "T.PPM", PictureFormat::ppm, true),
     ""},
    {"insert",
     {"vile\\1", "-s", "/tmp/pics/vile\\1.gif"},
     insert("vile\\1", "/tmp/pics/vile\\1.gif", PictureFormat::gif),
     ""},
    {"caretAsTheListWritesABackslash",
     {"VILE^1", "-e", "PICS\\VILE^1.GIF"},
     extract("VILE^1", "PICS\\VILE^1.GIF", PictureFormat::gif),
     ""},
    {"extensionInAnyCase", {"A", "-e", "a.Ppm"}, extract("A", "a.Ppm", PictureFormat::ppm), ""},
    {"extractPng",
     {"TROOA1", "-e", "TROOA1.PNG"},
     extract("TROOA1", "TROOA1.PNG", PictureFormat::png),
     ""},
    {"insertPngInAnyCase", {"A", "-s", "a.pNg"}, insert("A", "a.pNg", PictureFormat::png), ""},
    {"dotInADirectory",
     {"A", "-e", "pics.gif\\a.ppm"},
     extract("A", "pics.gif\\a.ppm", PictureFormat::ppm),
     ""},
    {"bracketsInTheName",
     {"VILE[1", "-s", "VILE[1.PPM"},
     insert("VILE[1", "VILE[1.PPM", PictureFormat::ppm),
     ""},
    {"help", {"--help"}, lone(Action::help), ""},
    {"version", {"--version"}, lone(Action::version), ""},
    {"compact", {"--compact"}, lone(Action::compact), ""},
    {"listAll", {"--list"}, list(""), ""},
    {"listPattern", {"--list", "TROO*"}, list("TROO*"), ""},
    {"listKindAfterPattern",
     {"--list", "*PIC", "--kind", "screens"},
     list("*PIC", LumpKind::rawScreen),
     ""},
    {"listKindBeforePattern", {"--list", "--kind", "flats", "F?"}, list("F?", LumpKind::flat), ""},
    {"listKindAlone", {"--list", "--kind", "pictures"}, list("", LumpKind::picture), ""},
    {"listPatternLikeASwitch", {"--list", "-e"}, list("-e"), ""},
    {"listWrongKind",
     {"--list", "--kind", "sprites"},
     {},
     "unknown kind sprites: --kind takes pictures, flats or screens"},
    {"listKindInUpperCase",
     {"--list", "--kind", "FLATS"},
     {},
     "unknown kind FLATS: --kind takes pictures, flats or screens"},
    {"listKindWithoutWord",
     {"--list", "A*", "--kind"},
     {},
     "--kind must be followed by pictures, flats or screens"},
    {"listKindTwice",
     {"--list", "--kind", "flats", "--kind", "flats"},
     {},
     "--kind is given twice"},
    {"listTwoPatterns", {"--list", "A*", "B*"}, {}, "--list takes one pattern, not also B*"},
    {"listEmptyPattern", {"--list", ""}, {}, "the pattern is empty"},
    {"listUnknownOption", {"--list", "--all"}, {}, "unknown option --all after --list"},
    {"nothing", {}, {}, "no lump name and picture file given"},
    {"helpWithMore", {"--help", "X"}, {}, "--help takes no other argument"},
    {"unknownOption", {"--extract"}, {}, "unknown option --extract"},
    {"nameOnly", {"TITLEPIC"}, {}, "-e PATH or -s PATH must follow the lump name"},
    {"unknownSwitch",
     {"TITLEPIC", "-x", "T.GIF"},
     {},
     "-e or -s must follow the lump name, not -x"},
    {"upperCaseSwitch",
     {"TITLEPIC", "-E", "T.GIF"},
     {},
     "-e or -s must follow the lump name, not -E"},
    {"noPath", {"TITLEPIC", "-e"}, {}, "the picture file must follow -e"},
    {"noExtension",
     {"TITLEPIC", "-e", "C:\\PICS.GIF\\TITLEPIC"},
     {},
     "picture file C:\\PICS.GIF\\TITLEPIC must end in .ppm, .gif or .png"},
    {"otherExtension",
     {"TITLEPIC", "-s", "T.BMP"},
     {},
     "picture file T.BMP must end in .ppm, .gif or .png"},
    {"blackWithInsert", {"TITLEPIC", "-s", "T.GIF", "-b"}, {}, "-b goes only with -e"},
    {"extraAfterBlack", {"TITLEPIC", "-e", "T.GIF", "-b", "-b"}, {}, "unexpected argument -b"},
    {"extraAfterPath", {"TITLEPIC", "-e", "T.GIF", "X"}, {}, "unexpected argument X"},
    {"emptyName", {"", "-e", "T.GIF"}, {}, "the lump name is empty"},
    {"noNameBeforeExtract", {"-e", "pics\\.GIF"}, {}, "no lump name before -e"},
    {"noNameBeforeInsert", {"-s", "pics\\.GIF"}, {}, "no lump name before -s"},
    {"noNameBeforeBlack", {"-e", "pics\\.GIF", "-b"}, {}, "no lump name before -e"},
    {"nineCharacterName",
     {"TITLEPICS", "-e", "T.GIF"},
     {},
     "lump name TITLEPICS is longer than 8 characters"},
    {"blankInName",
     {"TITLE PI", "-e", "T.GIF"},
     {},
     "lump name TITLE PI holds a blank, control or non-ASCII byte"},
    {"nonAsciiInName",
     {"TITL\xC3\xA9", "-e", "T.GIF"},
     {},
     "lump name TITL\xC3\xA9 holds a blank, control or non-ASCII byte"},
};

class CommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, IsUnderstoodOrRefused) {
    const LineCase& c = GetParam();
    try {
        Command command = parseCommandLine(c.arguments);
        EXPECT_TRUE(c.error.empty()) << "accepted, but should fail with: " << c.error;
        EXPECT_EQ(command, c.command);
    } catch (const UsageError& error) {
        EXPECT_EQ(error.what(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
