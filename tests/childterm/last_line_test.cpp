/*
 * Feeds pieces of a child's output through a ChildOutputFilter and checks which line of text it
 * holds as the last one. Each case lists the chunks in the order they arrive, since a line or a
 * sequence may be split between them. Blank lines do not replace an earlier line, and a line past
 * LastLine::longestLine characters is cut and marked with three dots.
 */
#include "childterm/last_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childterm/child_output_filter.hpp"

namespace doomtools::picbatch {
namespace {

// What the filter hands on makes the line, so every case goes through it: the sequences it
// passes must stay out of the text.
std::string lastLineOf(const std::vector<std::string>& chunks) {
    // A new filter for each case, so nothing carries over from the one before; within a case its
    // state joins the chunks.
    ChildOutputFilter filter;
    for (const std::string& chunk : chunks) filter.filter(chunk);
    return filter.lastLine().text();
}

TEST(LastLineTest, TheLastLineOfTextStandsWithoutTheTerminalsSequences) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::string expected;
    };
    const std::string kept(LastLine::longestLine, 'y');
    std::string accented;
    // Two bytes a character, so the string is twice longestLine bytes long but exactly longestLine
    // characters. A limit counted in bytes would wrongly cut it.
    for (std::size_t i = 0; i < LastLine::longestLine; ++i) accented += "\xc3\xa9";
    // The three dots come on top of the longest line and take none of its room. Blanks in front do
    // not count towards it: 300 of them and "text" give "text". The repeat sequence with 3 adds
    // three more of the character before it, so one x becomes four.
    const Case cases[] = {
        {"nothing written", {}, ""},
        {"only sequences and empty lines", {"\x1b[2J\x1b[H\r\n \t\r\n"}, ""},
        {"the last of several", {"one\r\ntwo\r\n"}, "two"},
        {"empty lines after it", {"reason\r\n\r\n   \r\n"}, "reason"},
        {"no line end", {"first\r\nlast"}, "last"},
        {"split across chunks",
         {"dmgraph: DOOM", ".WAD: no lump", "\r\n"},
         "dmgraph: DOOM.WAD: no lump"},
        {"blanks at either end", {"  x y \t\r\n"}, "x y"},
        {"a carriage return rewrites", {"10%\r50%\r"}, "50%"},
        {"line feed, vertical tab and form feed end lines", {"a\nb\vc\fd"}, "d"},
        {"controls stay, NUL goes",
         {std::string("a\tb\x07\x01", 5) + std::string("\0c", 2)},
         "a\tb\x07\x01"
         "c"},
        {"colours and a title are no text", {"\x1b[31mred\x1b[0m\x1b]0;title\x07!\r\n"}, "red!"},
        {"a repeat is text", {"x\x1b[3b"}, "xxxx"},
        {"UTF-8 kept", {"caf\xc3\xa9\r\n"}, "caf\xc3\xa9"},
        {"exactly the longest", {kept + "\r\n"}, kept},
        {"longer: cut", {kept + "zzz\r\n"}, kept + "..."},
        {"longer, unfinished: cut", {kept + "z"}, kept + "..."},
        {"a character is one however many bytes", {accented}, accented},
        {"a cut line, then a short one", {kept + "zzz\r\nshort\r\n"}, "short"},
        {"blanks before a long line take no room", {std::string(300, ' ') + "text"}, "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared in printed form, so a failure shows control bytes as escapes
        // instead of sending them to the terminal.
        EXPECT_EQ(testing::PrintToString(lastLineOf(c.chunks)), testing::PrintToString(c.expected));
    }
}

}  // namespace
}  // namespace doomtools::picbatch
