// Command lines as the batch front end and users type them: what each asks for, or why it is
// refused.

#include "dmgraph/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace doomtools::dmgraph {
namespace {

// One command line, with either the Command it must give or the message it must be refused with.
struct LineCase {
    // Used as the end of the test's name, so each must be unique and hold only letters, digits or
    // underscores.
    std::string label;
    std::vector<std::string> arguments;
    // Left at its defaults in rows that expect a refusal, where it is not compared unless the line
    // is wrongly accepted.
    Command command;    // when accepted
    // Empty means that the line must be accepted, so a refusal can't be listed without its text.
    std::string error;  // the UsageError's message when refused
};

}  // namespace

// Stands outside the unnamed namespace because gtest finds it through the namespace of its
// argument, and that lookup does not see into an unnamed one inside. Moved in there, it would be
// passed over and failures would print bytes instead of fields.
void PrintTo(const Command& c, std::ostream* out) {
    *out << "action " << static_cast<int>(c.action) << " lump \"" << c.lumpName << "\" path \""
         << c.picturePath << "\" format " << static_cast<int>(c.format)
         << (c.blackBackground ? " -b" : "") << " pattern \"" << c.pattern << "\" kind "
         << (c.kind ? kindChoiceName(*c.kind) : "none") << " new WAD \"" << c.newWadPath << "\"";
}

namespace {

// LineCase is declared in the unnamed namespace, so its printer has to be there too.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.label;
}

// The makers from here on build the Command a row expects. What they do not set keeps Command's
// defaults, so a row also states that the parser left those fields alone.
Command extract(std::string name, std::string path, PictureFormat format, bool black = false) {
    Command command;
    command.action = Action::extract;
    command.lumpName = std::move(name);
    command.picturePath = std::move(path);
    command.format = format;
    command.blackBackground = black;
    return command;
}
Command insert(std::string name, std::string path, PictureFormat format,
               std::optional<LumpRole> role = std::nullopt) {
    // An insert has the same name, path and format as an extract, so it starts as one and then
    // changes the action. The black background stays off, as -b goes only with -e.
    Command command = extract(std::move(name), std::move(path), format);
    command.action = Action::insert;
    // Without a role `kind` stays unset, which says that the user gave no --kind.
    if (role) command.kind = KindChoice{role};
    return command;
}
// A choice that names no single role, as "--kind pictures" gives. It differs from no choice at
// all: a plain "--list" leaves `kind` empty, while "--list --kind pictures" sets it to this value.
constexpr KindChoice everyPicture{std::nullopt};
// An empty pattern stands for a list without one; typed as an argument, an empty pattern is
// refused.
Command list(std::string pattern, std::optional<KindChoice> kind = std::nullopt) {
    Command command;
    command.action = Action::list;
    command.pattern = std::move(pattern);
    command.kind = kind;
    return command;
}
Command newWad(std::string path) {
    Command command;
    command.action = Action::newWad;
    command.newWadPath = std::move(path);
    return command;
}
Command deletion(std::string name) {
    Command command;
    command.action = Action::deleteLump;
    command.lumpName = std::move(name);
    return command;
}
// For the actions that take nothing else: help, version and compact.
Command lone(Action action) {
    Command command;
    command.action = action;
    return command;
}

// Names and paths come back exactly as typed, carets, backslashes and case included. The extension
// is looked for after the last separator, so "pics.gif\a.ppm" is a PPM and "C:\PICS.GIF\TITLEPIC"
// has none. Length is checked before the bytes: "TITLEPIC STBAR" is too long, while "TITLE PI" has
// just 8 characters and is refused for its blank. The hint about Linux line ends is added only to
// long names without a blank or non-ASCII byte. After --list, "-e" is a pattern but "--all" is an
// unknown option.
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
     list("*PIC", KindChoice{LumpRole::rawScreen}),
     ""},
    {"listKindBeforePattern",
     {"--list", "--kind", "flats", "F?"},
     list("F?", KindChoice{LumpRole::flat}),
     ""},
    {"listKindAlone", {"--list", "--kind", "pictures"}, list("", everyPicture), ""},
    {"listSprites", {"--list", "--kind", "sprites"}, list("", KindChoice{LumpRole::sprite}), ""},
    {"listKindInTheSingular",
     {"--list", "--kind", "patch"},
     list("", KindChoice{LumpRole::patch}),
     ""},
    {"listGraphics", {"--list", "--kind", "graphics"}, list("", KindChoice{LumpRole::graphic}), ""},
    {"listPatternLikeASwitch", {"--list", "-e"}, list("-e"), ""},
    {"listWrongKind",
     {"--list", "--kind", "walls"},
     {},
     "unknown kind walls: --kind takes sprites, flats, patches, graphics, screens or pictures"},
    {"listKindInUpperCase",
     {"--list", "--kind", "FLATS"},
     {},
     "unknown kind FLATS: --kind takes sprites, flats, patches, graphics, screens or pictures"},
    {"listKindWithoutWord",
     {"--list", "A*", "--kind"},
     {},
     "--kind must be followed by sprites, flats, patches, graphics, screens or pictures"},
    {"insertAsSprite",
     {"TROOZ1", "-s", "TROOZ1.GIF", "--kind", "sprite"},
     insert("TROOZ1", "TROOZ1.GIF", PictureFormat::gif, LumpRole::sprite),
     ""},
    {"insertAsFlatInThePlural",
     {"MYFLAT", "-s", "MYFLAT.PNG", "--kind", "flats"},
     insert("MYFLAT", "MYFLAT.PNG", PictureFormat::png, LumpRole::flat),
     ""},
    {"insertAsEveryPicture",
     {"A", "-s", "A.GIF", "--kind", "pictures"},
     {},
     "--kind pictures names several kinds; an insert takes one: sprite, flat, patch, graphic or "
     "screen"},
    {"insertAsUnknownKind",
     {"A", "-s", "A.GIF", "--kind", "wall"},
     {},
     "unknown kind wall: --kind takes sprite, flat, patch, graphic or screen"},
    {"insertKindTwice",
     {"A", "-s", "A.GIF", "--kind", "flat", "--kind", "flat"},
     {},
     "--kind is given twice"},
    {"extractWithKind",
     {"A", "-e", "A.GIF", "--kind", "flat"},
     {},
     "--kind goes only with -s or --list"},
    {"newWad", {"--new-wad", "mod.wad"}, newWad("mod.wad"), ""},
    {"newWadWithoutName",
     {"--new-wad"},
     {},
     "--new-wad must be followed by the name of the new WAD"},
    {"newWadTwoNames",
     {"--new-wad", "a.wad", "b.wad"},
     {},
     "--new-wad takes one argument, not also b.wad"},
    {"newWadEmptyName", {"--new-wad", ""}, {}, "the name of the new WAD is empty"},
    {"delete", {"--delete", "trooz1"}, deletion("trooz1"), ""},
    {"deleteWithoutName", {"--delete"}, {}, "--delete must be followed by the name of the lump"},
    {"deleteLongName",
     {"--delete", "TITLEPICS"},
     {},
     "lump name TITLEPICS is longer than 8 characters; a list with Linux line ends joins its lines "
     "into one name"},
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
    {"blackTwice", {"TITLEPIC", "-e", "T.GIF", "-b", "-b"}, {}, "-b is given twice"},
    {"extraAfterPath", {"TITLEPIC", "-e", "T.GIF", "X"}, {}, "unexpected argument X"},
    {"emptyName", {"", "-e", "T.GIF"}, {}, "the lump name is empty"},
    {"noNameBeforeExtract", {"-e", "pics\\.GIF"}, {}, "no lump name before -e"},
    {"noNameBeforeInsert", {"-s", "pics\\.GIF"}, {}, "no lump name before -s"},
    {"noNameBeforeBlack", {"-e", "pics\\.GIF", "-b"}, {}, "no lump name before -e"},
    {"nineCharacterName",
     {"TITLEPICS", "-e", "T.GIF"},
     {},
     "lump name TITLEPICS is longer than 8 characters; a list with Linux line ends joins its lines "
     "into one name"},
    {"linesJoined",
     {"TITLEPICSTBARTROOA1", "-e", "T.GIF"},
     {},
     "lump name TITLEPICSTBARTROOA1 is longer than 8 characters; a list with Linux line ends joins "
     "its lines into one name"},
    {"longWithABlank",
     {"TITLEPIC STBAR", "-e", "T.GIF"},
     {},
     "lump name TITLEPIC STBAR is longer than 8 characters"},
    {"longWithNonAscii",
     {"TITLEPIC\xC3\xA9", "-e", "T.GIF"},
     {},
     "lump name TITLEPIC\xC3\xA9 is longer than 8 characters"},
    {"blankInName",
     {"TITLE PI", "-e", "T.GIF"},
     {},
     "lump name TITLE PI holds a blank, control or non-ASCII byte"},
    {"nonAsciiInName",
     {"TITL\xC3\xA9", "-e", "T.GIF"},
     {},
     "lump name TITL\xC3\xA9 holds a blank, control or non-ASCII byte"},
};

// Needs no fixture of its own, since parsing works on the arguments alone.
class CommandLineTest : public testing::TestWithParam<LineCase> {};

// Each row goes one of two ways: the parser returns and the Command is compared, or it throws a
// UsageError and the text is compared.
TEST_P(CommandLineTest, IsUnderstoodOrRefused) {
    const LineCase& c = GetParam();
    try {
        Command command = parseCommandLine(c.arguments);
        // Catches a line that is accepted though the row names an error, and prints the message
        // that was expected.
        EXPECT_TRUE(c.error.empty()) << "accepted, but should fail with: " << c.error;
        EXPECT_EQ(command, c.command);
    } catch (const UsageError& error) {
        // Serves both kinds of row. If a good line is refused, `error` is empty and the failure
        // shows the parser's message beside it. The comparison is by content, because one side is
        // a std::string.
        EXPECT_EQ(error.what(), c.error);
    }
}

// lineCases must be defined above this, since its rows are built at start-up in the order of the
// file.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase>& row) {
                             // Names the test after its row, as in
                             // Lines/CommandLineTest.IsUnderstoodOrRefused/extractGif, so a single
                             // row can be picked with a filter.
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
