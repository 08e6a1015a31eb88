// Names and paths holding control characters, as a run of the tool meets them: each problem is
// exactly one line, with the characters escaped, never sent to the terminal as they stand.

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "dmgraph/file_failure.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::ToolTree;

// When line ends in ": ", it is only the start of what is expected, because the system's own words
// follow it. An empty wadVariable runs the tool with no variable at all.
struct LineCase {
    std::string label;
    std::vector<std::string> arguments;
    std::optional<std::string> wadVariable;
    int status;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.label;
}

// Doubled backslashes are the escapes expected as text: the newline in "A\nB" must come out as a
// backslash and an n, and byte 0x9b as \233, in octal. A backslash typed as a directory separator
// stays single. The "\x9b" literal is cut before "2J" because a hex escape takes in each hex digit
// that follows, so the 2 would join the number. Status 2 goes with the lines that point to the
// usage, 1 with failures about files.
const LineCase lineCases[] = {
    {"newlineInALumpName",
     {"A\nB", "-e", "X.GIF"},
     {},
     2,
     "dmgraph: lump name A\\nB holds a blank, control or non-ASCII byte (dmgraph --help shows "
     "the usage)"},
    {"clearScreenInALumpName",
     {"\x1b[2J", "-e", "X.GIF"},
     {},
     2,
     "dmgraph: lump name \\033[2J holds a blank, control or non-ASCII byte (dmgraph --help "
     "shows the usage)"},
    {"newlineInAMissingDirectory",
     {"HOLED", "-e", "NO\nDIR/X.GIF"},
     {},
     1,
     "dmgraph: NO\\nDIR/X.GIF: no directory NO\\nDIR"},
    {"retitleInAMissingPictureFile",
     {"HOLED", "-s", "\x1b]0;owned\x07.GIF"},
     {},
     1,
     "dmgraph: \\033]0;owned\\007.GIF: "},
    {"c1ByteInAPictureFileName",
     {"HOLED", "-s",
      "\x9b"
      "2J.PPM"},
     {},
     1,
     "dmgraph: \\2332J.PPM: "},
    {"escapeInTheWadName", {"HOLED", "-e", "X.GIF"}, "\x1b[2J.WAD", 1, "dmgraph: \\033[2J.WAD: "},
    {"newlineInTheWadsDirectory",
     {"HOLED", "-e", "X.GIF"},
     "A\nB\\DOOM.WAD",
     1,
     "dmgraph: A\\nB\\DOOM.WAD: no directory A\\nB"},
    {"extensionWithANewline",
     {"HOLED", "-e", "X.GIF\n"},
     {},
     2,
     "dmgraph: picture file X.GIF\\n must end in .ppm, .gif or .png (dmgraph --help shows the "
     "usage)"},
};

class MessageLinesTest : public testing::TestWithParam<LineCase> {};

TEST_P(MessageLinesTest, OneLineWithTheControlCharactersEscaped) {
    const LineCase& c = GetParam();
    ToolTree tool;
    test::RunResult result = tool.run(c.arguments, c.wadVariable);
    EXPECT_EQ(result.status, c.status);
    // This has to stop the test, since size() - 1 below would wrap around on an empty string.
    ASSERT_FALSE(result.err.empty());
    // The first newline must also be the last character, which proves in one check that the line
    // is ended and that there is just one: "ab\n" gives 2 == 3 - 1.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    std::string line = result.err.substr(0, result.err.size() - 1);
    if (c.line.ends_with(": ")) {
        EXPECT_TRUE(line.starts_with(c.line) && line.size() > c.line.size()) << line;
    } else {
        EXPECT_EQ(line, c.line);
    }
    // The prefix cases leave the tail of the line uncompared, so the bytes are checked here too.
    // Where char is signed, 0x9b would be negative without the cast, and the range tests would go
    // wrong.
    for (char byte : line) {
        auto value = static_cast<unsigned char>(byte);
        EXPECT_FALSE(value < 0x20 || value == 0x7f || (value >= 0x80 && value <= 0x9f))
            << "byte " << int(value) << " in " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, MessageLinesTest, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase>& row) {
                             return row.param.label;
                         });

// Each failure a step about a file may raise comes out about that file.
TEST(AboutFile, NamesTheFileForEveryFailureOfAStep) {
    struct Step {
        const char* label;
        void (*fail)();
        std::string problem;
    };
    // The text of a system_error goes on after "cannot read: " with the platform's wording, so
    // problem is compared as a prefix.
    const Step steps[] = {
        {"damaged", [] { throw FormatError("damaged"); }, "damaged"},
        {"nowhere", [] { throw PathError("no directory X"); }, "no directory X"},
        {"systemCall",
         [] { throw std::system_error(std::make_error_code(std::errc::io_error), "cannot read"); },
         "cannot read: "},
        {"outOfMemory", [] { throw std::bad_alloc(); }, "out of memory"},
    };
    for (const Step& step : steps) {
        try {
            // Coming back normally means that the failure was swallowed. An exception other than
            // FileFailure leaves the loop and fails the test.
            aboutFile("TITLEPIC.GIF", step.fail);
            ADD_FAILURE() << step.label << ": no failure";
        } catch (const FileFailure& failure) {
            EXPECT_EQ(failure.file, "TITLEPIC.GIF") << step.label;
            EXPECT_TRUE(std::string(failure.what()).starts_with(step.problem))
                << step.label << ": " << failure.what();
        }
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
