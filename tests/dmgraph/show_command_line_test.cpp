// The command lines of --show: a lump name or a picture file, and the options in any order.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dmgraph/command_line.hpp"

namespace doomtools::dmgraph {
namespace {

// The defaults describe a lump: no path, and ppm as the format. The format is compared for lumps
// too, so the parser has to leave it at ppm there. A file row passes an empty name instead.
// command.show keeps its default, which stands for a line without options.
Command shown(std::string name, std::string path = "", PictureFormat format = PictureFormat::ppm) {
    Command command;
    command.action = Action::show;
    command.lumpName = std::move(name);
    command.picturePath = std::move(path);
    command.format = format;
    return command;
}
// Takes the command by value so that it can wrap shown(...) inside the table. It replaces the
// three options together, so a row must spell out the defaults its line leaves out: colours256
// passes false for the origin and 1 for the scale.
Command with(Command command, bool markOrigin, std::optional<ColourMode> colours, int scale) {
    command.show = ShowOptions{markOrigin, colours, scale};
    return command;
}

// An empty error marks a line that must be accepted. A refused row leaves command as {}, since
// parsing should throw before anything is compared.
struct ShowLineCase {
    const char* label;
    std::vector<std::string> arguments;
    Command command;    // when accepted
    std::string error;  // the UsageError's message when refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShowLineCase.
void PrintTo(const ShowLineCase& c, std::ostream* out) {
    *out << c.label;
}

// The rows fix how a picture argument is sorted. A known extension, whatever its case, makes it a
// file (t.Png); a backslash alone does not (VILE\1); a slash without such an extension is refused
// for its ending, not for exceeding 8 characters (pics/TITLEPIC). The scale is tried at its
// limits: 16 passes, 0 and 17 do not.
const ShowLineCase showLineCases[] = {
    {"lump", {"--show", "TROOA1"}, shown("TROOA1"), ""},
    {"caretedLump", {"--show", "VILE^1"}, shown("VILE^1"), ""},
    {"lumpWithABackslash", {"--show", "VILE\\1"}, shown("VILE\\1"), ""},
    {"fileByExtension", {"--show", "t.Png"}, shown("", "t.Png", PictureFormat::png), ""},
    {"dosFile",
     {"--show", "C:\\PICS\\TROOA1.GIF"},
     shown("", "C:\\PICS\\TROOA1.GIF", PictureFormat::gif),
     ""},
    {"fileInADirectory",
     {"--show", "pics/troo.ppm"},
     shown("", "pics/troo.ppm", PictureFormat::ppm),
     ""},
    {"everyOption",
     {"--show", "TROOA1", "--offsets", "--colours", "16", "--scale", "3"},
     with(shown("TROOA1"), true, ColourMode::console16, 3),
     ""},
    {"optionsFirst",
     {"--show", "--colours", "24bit", "--scale", "16", "T.GIF"},
     with(shown("", "T.GIF", PictureFormat::gif), false, ColourMode::direct, 16),
     ""},
    {"colours256",
     {"--show", "A", "--colours", "256"},
     with(shown("A"), false, ColourMode::xterm256, 1),
     ""},
    {"nothingToShow", {"--show"}, {}, "--show must be followed by a lump name or picture file"},
    {"onlyOptions",
     {"--show", "--offsets"},
     {},
     "--show must be followed by a lump name or picture file"},
    {"twoPictures",
     {"--show", "A", "B.GIF"},
     {},
     "--show takes one lump name or picture file, not also B.GIF"},
    {"pathWithoutExtension",
     {"--show", "pics/TITLEPIC"},
     {},
     "picture file pics/TITLEPIC must end in .ppm, .gif or .png"},
    {"emptyPicture", {"--show", ""}, {}, "the picture to show is empty"},
    {"longName", {"--show", "TITLEPICS"}, {}, "lump name TITLEPICS is longer than 8 characters"},
    {"optionLikeName", {"--show", "-e"}, {}, "lump name -e reads as an option"},
    {"unknownOption", {"--show", "A", "--offset"}, {}, "unknown option --offset after --show"},
    {"offsetsTwice", {"--show", "A", "--offsets", "--offsets"}, {}, "--offsets is given twice"},
    {"coloursTwice",
     {"--show", "A", "--colours", "16", "--colours", "16"},
     {},
     "--colours is given twice"},
    {"unknownColours",
     {"--show", "A", "--colours", "8"},
     {},
     "--colours takes 16, 256 or 24bit, not 8"},
    {"coloursAtTheEnd",
     {"--show", "A", "--colours"},
     {},
     "--colours must be followed by 16, 256 or 24bit"},
    {"scaleZero",
     {"--show", "A", "--scale", "0"},
     {},
     "--scale takes a whole number from 1 to 16, not 0"},
    {"scaleTooLarge",
     {"--show", "A", "--scale", "17"},
     {},
     "--scale takes a whole number from 1 to 16, not 17"},
    {"scaleNotANumber",
     {"--show", "A", "--scale", "2x"},
     {},
     "--scale takes a whole number from 1 to 16, not 2x"},
    {"scaleAtTheEnd", {"--show", "A", "--scale"}, {}, "--scale must be followed by a whole number"},
    {"scaleTwice", {"--show", "A", "--scale", "2", "--scale", "2"}, {}, "--scale is given twice"},
};

class ShowCommandLineTest : public testing::TestWithParam<ShowLineCase> {};

TEST_P(ShowCommandLineTest, IsUnderstoodOrRefused) {
    const ShowLineCase& c = GetParam();
    try {
        Command command = parseCommandLine(c.arguments);
        EXPECT_TRUE(c.error.empty()) << "accepted, but should fail with: " << c.error;
        EXPECT_EQ(command.action, c.command.action);
        EXPECT_EQ(command.lumpName, c.command.lumpName);
        EXPECT_EQ(command.picturePath, c.command.picturePath);
        EXPECT_EQ(command.format, c.command.format);
        EXPECT_EQ(command.show, c.command.show);
        // The checks above name the member that differs; whole equality backs them up should
        // Command gain a member they do not list.
        EXPECT_TRUE(command == c.command);
    } catch (const UsageError& error) {
        // An acceptable line that throws fails here, because its expected error is empty.
        EXPECT_EQ(error.what(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(ShowLines, ShowCommandLineTest, testing::ValuesIn(showLineCases),
                         [](const testing::TestParamInfo<ShowLineCase>& row) {
                             // The label becomes part of the test's name, so it must be unique in
                             // the table and hold just letters and digits.
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
