// How a name or path is shown in a message: control characters escaped, valid UTF-8 kept, and
// showing twice the same as showing once.

#include "dmgraph/shown_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace doomtools::dmgraph {
namespace {

struct ShownCase {
    std::string label;
    std::string raw;
    std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* out) {
    *out << c.label;
}

const ShownCase shownCases[] = {
    {"plain", "TITLEPIC", "TITLEPIC"},
    {"dosPathKeepsItsBackslashes", "C:\\PICS\\T.GIF", "C:\\PICS\\T.GIF"},
    {"newline", "A\nB", "A\\nB"},
    {"tabAndCarriageReturn", "\tX\r", "\\tX\\r"},
    {"clearScreen", "\x1b[2J", "\\033[2J"},
    {"retitle", "\x1b]0;owned\x07.GIF", "\\033]0;owned\\007.GIF"},
    {"nulAndUnitSeparator", std::string("A\0B\x1f", 4), "A\\000B\\037"},
    {"delete", "X\x7f", "X\\177"},
    {"loneC1Byte",
     "\x9b"
     "2J",
     "\\2332J"},
    {"c1InUtf8",
     "\xc2\x9b"
     "2J",
     "\\302\\2332J"},
    {"accentedUtf8", "caf\xc3\xa9.gif", "caf\xc3\xa9.gif"},
    {"nonBreakingSpaceIsNoC1", "\xc2\xa0", "\xc2\xa0"},
    {"fourByteUtf8", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"latin1Byte", "caf\xe9", "caf\\351"},
    {"overlongSlash", "\xc0\xaf", "\\300\\257"},
    {"cutShortSequence", "\xe2\x82", "\\342\\202"},
    {"surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
    {"pastTheLastCodePoint", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
};

class ShownNameTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownNameTest, EscapesWhatATerminalWouldActOn) {
    const ShownCase& c = GetParam();
    EXPECT_EQ(shownName(c.raw), c.shown);
    EXPECT_EQ(shownName(c.shown), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNameTest, testing::ValuesIn(shownCases),
                         [](const testing::TestParamInfo<ShownCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
