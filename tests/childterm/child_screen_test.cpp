#include "childterm/child_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_text.hpp"

namespace doomtools::picbatch {
namespace {

using test::screenOf;
using test::screenWith;

class ChildScreenTest : public ::testing::Test {
  protected:
    ChildScreenTest() {
        console.selectTextMode();
        console.clearScreen();
    }

    ChildScreen& start() {
        screen = std::make_unique<ChildScreen>(
            console, [this](std::string_view bytes) { answers += bytes; });
        return *screen;
    }

    Console console;
    std::string answers;
    std::unique_ptr<ChildScreen> screen;
};

TEST_F(ChildScreenTest, OutputStartsAtThePrintPositionInLightGrey) {
    console.setColours(12, 0);
    console.positionCursor(3, 10);
    start().feed("XY");
    EXPECT_EQ(console.cell(3, 10), (Cell{'X', 7}));
    EXPECT_EQ(console.cell(3, 11), (Cell{'Y', 7}));
    EXPECT_EQ(screen->cursor(), (ScreenPlace{3, 12}));
    EXPECT_EQ(screen->finalCursor(), (ScreenPlace{3, 12}));
}

TEST_F(ChildScreenTest, PendingWrapContinuesOnTheNextRowOrReturnsOnItsOwn) {
    struct Case {
        const char* output;
        int row, column;
    };
    for (const Case& c : {Case{"A", 6, 1}, Case{"\rB", 5, 1}}) {
        SCOPED_TRACE(c.output);
        console.clearScreen();
        console.positionCursor(5, 1);
        console.writeRaw(std::string(80, '='));
        ASSERT_EQ(console.column(), 81);
        start().feed(c.output);
        EXPECT_EQ(console.cell(c.row, c.column).code, c.output[std::string(c.output).size() - 1]);
        EXPECT_EQ(console.cell(5, 80).code, '=');
    }
}

TEST_F(ChildScreenTest, ALastColumnWrittenHandsBackTheStartOfTheNextRow) {
    console.positionCursor(10, 1);
    start().feed(std::string(80, 'a'));
    EXPECT_EQ(screen->cursor(), (ScreenPlace{10, 80}));
    EXPECT_EQ(screen->finalCursor(), (ScreenPlace{11, 1}));
    EXPECT_EQ(console.rowText(11), std::string(80, ' '));
}

TEST_F(ChildScreenTest, ALastColumnWrittenOnRow25ScrollsTheWholeScreen) {
    console.positionCursor(1, 1);
    console.writeRaw("top");
    console.positionCursor(24, 1);
    start().feed("\n" + std::string(80, 'z'));
    EXPECT_EQ(screen->finalCursor(), (ScreenPlace{25, 1}));
    EXPECT_EQ(screenOf(console), screenWith({{24, 1, std::string(80, 'z')}}));
}

TEST_F(ChildScreenTest, ColoursBecomePcAttributes) {
    struct Case {
        const char* sequence;
        int attribute;
    };
    const Case cases[] = {
        {"", 7},
        {"\x1b[31m", 4},              // red
        {"\x1b[33;44m", 6 + 16},      // brown on blue
        {"\x1b[36;41m", 3 + 64},      // cyan on red
        {"\x1b[1;34m", 9},            // bold brightens
        {"\x1b[1m", 15},              // also the default colour
        {"\x1b[94m", 9},              // bright blue
        {"\x1b[1;95m", 13},           // already bright
        {"\x1b[101m", 7 + 64},        // bright backgrounds show dark
        {"\x1b[5;32m", 128 + 2},      // blink
        {"\x1b[7m", 0 + 112},         // reverse of the defaults
        {"\x1b[38;5;226m", 14},       // palette colour: nearest of the sixteen
        {"\x1b[38;2;0;0;160m", 1},    // true colour: blue
        {"\x1b[31;1;44m\x1b[0m", 7},  // reset
        {"\x1b[32m\x1b[39m", 7},      // default foreground again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
        console.positionCursor(1, 1);
        ChildScreen& child = start();
        child.feed(c.sequence);
        child.feed("Q");
        EXPECT_EQ(console.cell(1, 1), (Cell{'Q', static_cast<std::uint8_t>(c.attribute)}));
    }
}

TEST_F(ChildScreenTest, CharactersComeBackToThePcSet) {
    console.positionCursor(2, 1);
    start().feed("\xc3\xa9\xe2\x94\x80\xe2\x82\xac\xe4\xb8\xad!");  // é ─ € 中 !
    EXPECT_EQ(console.rowText(2).substr(0, 6),
              "\x82\xc4??"
              " !");
}

TEST_F(ChildScreenTest, ClearedCellsTakeThePenBackground) {
    console.positionCursor(4, 1);
    console.writeRaw("old text");
    start().feed("\x1b[44m\x1b[2K");
    EXPECT_EQ(console.cell(4, 1), (Cell{' ', 0x17}));
    EXPECT_EQ(console.cell(4, 80), (Cell{' ', 0x17}));
}

TEST_F(ChildScreenTest, FullWidthScrollsGoToTheConsoleAndOthersMoveCells) {
    for (int row = 1; row <= screenRows; ++row) {
        console.positionCursor(row, 1);
        console.writeRaw("row" + std::to_string(row));
    }
    console.takeScrollLog();
    console.positionCursor(25, 1);
    ChildScreen& child = start();
    child.feed("\n");                      // bottom of the screen: all 25 rows scroll
    child.feed("\x1b[5;10r\x1b[10;1H\n");  // in a region
    ScrollLog log = console.takeScrollLog();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].top, 1);
    EXPECT_EQ(log.events[0].bottom, 25);
    EXPECT_EQ(log.events[0].count, 1);
    EXPECT_EQ(log.events[1].top, 5);
    EXPECT_EQ(log.events[1].bottom, 10);
    EXPECT_EQ(log.events[1].count, 1);
    EXPECT_EQ(console.rowText(1).substr(0, 4), "row2");
    EXPECT_EQ(console.rowText(5).substr(0, 4), "row7");
    EXPECT_EQ(console.rowText(10), std::string(80, ' '));
    EXPECT_EQ(console.rowText(11).substr(0, 5), "row12");

    child.feed("\x1b[r\x1b[1;1H\x1b[2P");  // delete two characters: the rest moves left
    EXPECT_EQ(console.rowText(1).substr(0, 4), "w2  ");
    EXPECT_TRUE(console.takeScrollLog().events.empty());
}

TEST_F(ChildScreenTest, AnswersBellAndCursorVisibility) {
    console.positionCursor(7, 5);
    console.releaseForChild();
    ChildScreen& child = start();
    child.feed("\x1b[6n\a\x1b[?25l");
    EXPECT_EQ(answers, "\x1b[7;5R");
    EXPECT_EQ(console.takeBeeps(), 1);
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(ChildScreenTest, AnUnfinishedSequenceDoesNotHideAPendingWrap) {
    for (const char* unfinished : {"\x1b", "\x1b[", "\x1b[1;", "\x1b]0;title", "\xe2\x94"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(unfinished)));
        console.clearScreen();
        console.positionCursor(8, 1);
        ChildScreen& child = start();
        child.feed(std::string(80, 'w') + unfinished);
        EXPECT_EQ(child.finalCursor(), (ScreenPlace{9, 1}));
        EXPECT_EQ(console.rowText(8), std::string(80, 'w'));
        EXPECT_EQ(console.rowText(9), std::string(80, ' '));
    }
}

// Each output fed whole, cut in two at every byte, and one byte at a time: the filter and the
// terminal behind it keep what a cut leaves unfinished, so every way gives the same cells,
// colours, cursor and answers.
TEST_F(ChildScreenTest, OutputCutAnywhereGivesTheSameCells) {
    struct Expected {
        int row, column;
        Cell cell;
    };
    struct Case {
        std::string output;  // from row 2, column 1 of a cleared screen
        std::vector<Expected> cells;
        ScreenPlace cursor;
        std::string answers = "";
    };
    const Case cases[] = {
        {"\x1b[1;31mR\x1b[0mG", {{2, 1, {'R', 12}}, {2, 2, {'G', 7}}}, {2, 3}},
        {"\x1b[38;5;226mY\x1b[48;2;0;0;160mB", {{2, 1, {'Y', 14}}, {2, 2, {'B', 14 + 16}}}, {2, 3}},
        {"\x1b[7mV\x1b[27;5mW", {{2, 1, {'V', 0x70}}, {2, 2, {'W', 0x87}}}, {2, 3}},
        {"\xc3\xa9\xe2\x94\x80\xe4\xb8\xad|",
         {{2, 1, {0x82, 7}},
          {2, 2, {0xc4, 7}},
          {2, 3, {'?', 7}},
          {2, 4, {' ', 7}},
          {2, 5, {'|', 7}}},
         {2, 6}},
        {"\x1b(0qx\x1b(Bq", {{2, 1, {0xc4, 7}}, {2, 2, {0xb3, 7}}, {2, 3, {'q', 7}}}, {2, 4}},
        {"\x1b[12;34HX\x1b[3;5f\x1b[2CY",
         {{12, 34, {'X', 7}}, {3, 7, {'Y', 7}}, {2, 1, {' ', 7}}},
         {3, 8}},
        {"ab\x1b[3b|", {{2, 1, {'a', 7}}, {2, 5, {'b', 7}}, {2, 6, {'|', 7}}}, {2, 7}},
        {"abc\x1b[2D\x1b[@Z",
         {{2, 1, {'a', 7}}, {2, 2, {'Z', 7}}, {2, 3, {'b', 7}}, {2, 4, {'c', 7}}},
         {2, 3}},
        {"\x1b]0;a title\aT\x1bP$q\"p\x1b\\U", {{2, 1, {'T', 7}}, {2, 2, {'U', 7}}}, {2, 3}},
        {"a\xc2\x85\x7f\x18z", {{2, 1, {'a', 7}}, {2, 2, {'z', 7}}}, {2, 3}},
        {"\x1b[44mx\x1b[K",
         {{2, 1, {'x', 0x17}}, {2, 2, {' ', 0x17}}, {2, 80, {' ', 0x17}}},
         {2, 2}},
        {"\x1b[6n\x1b[4;7H\x1b[6n", {}, {4, 7}, "\x1b[2;1R\x1b[4;7R"},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> feedings = {{c.output}};
        for (std::size_t cut = 1; cut < c.output.size(); ++cut) {
            feedings.push_back({c.output.substr(0, cut), c.output.substr(cut)});
        }
        feedings.emplace_back();
        for (char byte : c.output) feedings.back().emplace_back(1, byte);

        for (const std::vector<std::string>& chunks : feedings) {
            SCOPED_TRACE(testing::PrintToString(chunks));
            console.clearScreen();
            console.positionCursor(2, 1);
            answers.clear();
            ChildScreen& child = start();
            for (const std::string& chunk : chunks) child.feed(chunk);
            for (const Expected& e : c.cells) {
                EXPECT_EQ(console.cell(e.row, e.column), e.cell) << e.row << ", " << e.column;
            }
            EXPECT_EQ(child.cursor(), c.cursor);
            EXPECT_EQ(testing::PrintToString(answers), testing::PrintToString(c.answers));
        }
    }
}

TEST_F(ChildScreenTest, ALineSaidForTheChildHasTheColoursItsOutputStartsWith) {
    console.setColours(14, 1);
    console.positionCursor(6, 1);
    writeLineAsChild(console, "tool: not found");
    EXPECT_EQ(console.rowText(6).substr(0, 16), "tool: not found ");
    EXPECT_EQ(console.cell(6, 1), (Cell{'t', 7}));
    EXPECT_EQ(console.cell(6, 15), (Cell{'d', 7}));
    EXPECT_EQ(console.row(), 7);
    EXPECT_EQ(console.column(), 1);
}

// Output that once took the library under the screen down: an overlong parameter list, a
// repeat with nothing or a zero-width character to repeat, encoded C1 controls that moved
// the cursor left of column 1, and a character cut off at the end of the output.
TEST_F(ChildScreenTest, HostileOutputIsDrawnOrIgnoredAndTheScreenStaysWhole) {
    struct Case {
        std::vector<std::string> chunks;
        std::string rowStart;  // row 3 from column 1
        ScreenPlace final;
    };
    const std::string manyC1 = [] {
        std::string out;
        for (int i = 0; i < 12; ++i) out += "\xc2\x85";
        return out;
    }();
    const Case cases[] = {
        {{"\x1b[;;;;;;;;;;;;;;;;mX"}, "X ", {3, 2}},
        {{"\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;31m", "Y"}, "Y ", {3, 2}},
        {{"\x1b [" + std::string(40, ';') + "mX"}, std::string(40, ';') + "mX ", {3, 43}},
        {{"\x1b[b", "Z"}, "Z ", {3, 2}},
        {{"\xcc\x81\x1b[b!"}, "! ", {3, 2}},
        {{"\xc2\x85\x1b[5b!"}, "! ", {3, 2}},
        {{"ab\x1b[", "3b|"}, "abbbb| ", {3, 7}},
        {{"abc\302\205def|"}, "abcdef| ", {3, 8}},
        {{manyC1 + "\t|"}, "        | ", {3, 10}},
        {{"A\364"}, "A ", {3, 2}},
        {{"A\xf0\x9f"}, "A ", {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.chunks));
        console.clearScreen();
        console.positionCursor(3, 1);
        ChildScreen& child = start();
        for (const std::string& chunk : c.chunks) {
            child.feed(chunk);
            ScreenPlace now = child.cursor();
            EXPECT_TRUE(now.row >= 1 && now.row <= screenRows && now.column >= 1 &&
                        now.column <= screenColumns);
        }
        EXPECT_EQ(child.finalCursor(), c.final);
        EXPECT_EQ(console.rowText(3).substr(0, c.rowStart.size()), c.rowStart);
        EXPECT_EQ(console.cell(3, 1).attribute, 7);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
