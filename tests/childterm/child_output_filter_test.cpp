#include "childterm/child_output_filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doomtools::picbatch {
namespace {

struct FilterCase {
    const char* state;
    std::vector<std::string> chunks;
    std::string expected;  // everything handed on, the chunks' outputs joined
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.state << ": " << testing::PrintToString(c.chunks);
}

std::string filtered(const std::vector<std::string>& chunks) {
    ChildOutputFilter filter;
    std::string out;
    for (const std::string& chunk : chunks) out += filter.filter(chunk);
    return out;
}

const std::string seventeenParameters = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17m";
const std::string sixteenParameters = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m";

const FilterCase filterCases[] = {
    // ground
    {"ground", {"plain text\r\n\t\a\b"}, "plain text\r\n\t\a\b"},
    {"ground",
     {"a\x7f\x18\x1a"
      "b"},
     "ab"},
    // escape and its intermediates
    {"escape",
     {"\x1b"
      "7\x1b"
      "8\x1b"
      "D\x1b"
      "c"},
     "\x1b"
     "7\x1b"
     "8\x1b"
     "D\x1b"
     "c"},
    {"escape", {"\x1b", "(", "0q"}, "\x1b(0q"},
    {"escape", {"\x1b(\x1b[m"}, "\x1b[m"},
    {"escape",
     {"\x1b(\x18"
      "A"},
     "A"},
    {"escape", {"\x1b\n(B"}, "\n\x1b(B"},
    {"escape", {"\x1b\xc3\xa9"}, "\xc3\xa9"},
    {"escape intermediate", {"\x1b###8x"}, "x"},
    {"escape intermediate", {"\x1b [;;1m\x1b(]\x1b#P"}, ";;1m"},
    // CSI entry, parameters, intermediates
    {"csi entry", {"\x1b[m\x1b[H"}, "\x1b[m\x1b[H"},
    {"csi param", {"\x1b[1", ";3", "1mX"}, "\x1b[1;31mX"},
    {"csi param", {"\x1b[38:2::0:0:160m"}, "\x1b[38:2::0:0:160m"},
    {"csi param", {"\x1b[007;0100H"}, "\x1b[7;100H"},
    {"csi param", {"\x1b[99999999999999999999C"}, "\x1b[9999C"},
    {"csi param", {"\x1b[?25l\x1b[>c"}, "\x1b[?25l\x1b[>c"},
    {"csi param", {"\x1b[;;;;;;;;;;;;;;;;m"}, "\x1b[;;;;;;;;;;;;;;;m"},
    {"csi param", {seventeenParameters}, sixteenParameters},
    {"csi param", {"\x1b[1;\r2H"}, "\r\x1b[1;2H"},
    {"csi intermediate", {"\x1b[2 q\x1b[!p"}, "\x1b[2 q\x1b[!p"},
    {"csi ignore", {"\x1b[1?2hX"}, "X"},
    {"csi ignore", {"\x1b[1 2qY"}, "Y"},
    {"csi ignore", {"\x1b[   qZ"}, "Z"},
    {"csi cancelled",
     {"\x1b[12",
      "\x18"
      "A"},
     "A"},
    {"csi cut by a character", {"\x1b[1\xc3\xa9"}, "\xc3\xa9"},
    // the repeat, done here
    {"repeat", {"x\x1b[3b"}, "xxxx"},
    {"repeat", {"x\x1b[b\x1b[0b"}, "xxx"},
    {"repeat", {"\x1b[b\x1b[5bA"}, "A"},
    {"repeat", {"\xe4\xb8\xad\x1b[2b"}, "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"},
    {"repeat", {"\xcc\x81\x1b[4b"}, ""},
    {"repeat", {"\xc2\x85\x1b[4b"}, ""},
    {"repeat", {"y\x1b[?2b\x1b[2 b"}, "y\x1b[?2b\x1b[2 b"},
    // control strings
    {"osc",
     {"\x1b]0;title\a"
      "A"},
     "A"},
    {"osc", {"\x1b]0;ti", "tle\x1b", "\\B"}, "B"},
    {"dcs", {"\x1bP$q\"p\x1b\\C"}, "C"},
    {"apc", {"\x1b_\x1b[1mhidden"}, "\x1b[1mhidden"},
    {"sos",
     {"\x1bXabc\x18"
      "D"},
     "D"},
    // UTF-8
    {"utf-8", {"\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80"}, "\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80"},
    {"utf-8", {"\xe2", "\x94", "\x80"}, "\xe2\x94\x80"},
    {"utf-8",
     {"\xe2\x94"
      "A"},
     "?A"},
    {"utf-8", {"\x80\xbf\xc0\xaf\xff"}, "?????"},
    {"utf-8", {"\xe0\x80\xaf|\xed\xa0\x80|\xf4\x90\x80\x80"}, "?|?|?"},
    {"utf-8", {"\xe2\x94\x1b[m"}, "?\x1b[m"},
    {"c1",
     {"abc\xc2\x85"
      "def"},
     "abcdef"},
    {"c1",
     {"\x9b"
      "1m"},
     "?1m"},
    {"zero width", {"e\xcc\x81\xe2\x80\x8b!"}, "e!"},
    // unfinished at the end of a chunk: held back
    {"held back", {"A\xf4"}, "A"},
    {"held back", {"A\x1b[1;2"}, "A"},
    {"held back", {"A\x1b]0;x"}, "A"},
};

class ChildOutputFilterStates : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ChildOutputFilterStates, HandsOnOnlyWholeWellFormedPieces) {
    EXPECT_EQ(testing::PrintToString(filtered(GetParam().chunks)),
              testing::PrintToString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ChildOutputFilterStates, ::testing::ValuesIn(filterCases));

TEST(ChildOutputFilterTest, WhatWasLeftUnfinishedIsForgotten) {
    for (const char* unfinished : {"\xf4", "\x1b", "\x1b[12;", "\x1b]0;t", "\x1b(", "\xe2\x94"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(unfinished)));
        ChildOutputFilter filter;
        EXPECT_EQ(filter.filter(std::string("A") + unfinished), "A");
        filter.dropUnfinished();
        EXPECT_EQ(filter.filter("mB"), "mB");
    }
}

TEST(ChildOutputFilterTest, ARepeatIsBoundedByAScreenful) {
    ChildOutputFilter filter;
    std::string out = filter.filter("#\x1b[65535b");
    EXPECT_EQ(out, std::string(ChildOutputFilter::maxRepeat + 1, '#'));
}

}  // namespace
}  // namespace doomtools::picbatch
