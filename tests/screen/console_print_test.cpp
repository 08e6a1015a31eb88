// Where written items land: the fit rule, the wrap at column 80, the codes that act, and the
// screen layouts the dialogue builds from them.

#include <gtest/gtest.h>

#include "screen/console.hpp"
#include "tests/screen/console_steps.hpp"
#include "tests/support/screen_text.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

// Rows and columns count from 1. A column of 81 means that column 80 has been filled and the wrap
// is still pending: the row changes only when something more is written, so "A" at column 80 ends
// at 1, 81 and a following "B" lands at 2, 1.
struct PrintCase {
    const char* name;
    int row;
    int column;
    // write and number move an item to a new row when it is longer than what is left of the
    // current one: ten characters at column 75 find six columns and go to row 2, at column 71 they
    // just fit. raw skips this and wraps in place. From column 1, 100 characters stay where they
    // are and run on into row 2.
    Steps print;
    int endRow;
    // Carriage return and line feed each start a new row. So "ab\r\n" written at column 78, four
    // characters for three columns, first goes to row 2 and then ends at row 4, column 1.
    int endColumn;
    // What must be on the screen, the rest being blank. Text longer than its row goes on in the
    // next one.
    std::vector<Placement> screen;
};

// gtest finds this by argument-dependent lookup and shows a failing case by its name.
void PrintTo(const PrintCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintTest, LeavesScreenAndPrintPosition) {
    const PrintCase& c = GetParam();
    Console console;
    console.selectTextMode();
    console.positionCursor(c.row, c.column);
    run(console, c.print);
    // Compares the whole screen, so a stray character fails as well as a missing one.
    EXPECT_EQ(screenOf(console), screenWith(c.screen));
    EXPECT_EQ(console.row(), c.endRow);
    EXPECT_EQ(console.column(), c.endColumn);
}

// clang-format off
const PrintCase printCases[] = {
    // The fit rule.
    {"tenFitInTheLastTen", 1, 71, {write(repeat(10, 'A'))}, 1, 81, {{1, 71, repeat(10, 'A')}}},
    {"tenAtColumn75StartANewRow", 1, 75, {write(repeat(10, 'A'))}, 2, 11,
     {{2, 1, repeat(10, 'A')}}},
    {"longItemFromColumnOneWraps", 1, 1, {write(repeat(100, 'x'))}, 2, 21,
     {{1, 1, repeat(100, 'x')}}},
    {"longItemElsewhereStartsANewRowFirst", 1, 30, {write(repeat(100, 'x'))}, 3, 21,
     {{2, 1, repeat(100, 'x')}}},
    {"pendingWrapLeavesNoRoom", 1, 80, {write("A"), write("B")}, 2, 2, {{1, 80, "A"}, {2, 1, "B"}}},
    {"emptyItemFitsInPendingWrap", 1, 80, {write("A"), write("")}, 1, 81, {{1, 80, "A"}}},
    {"actingCodesCountForTheFit", 1, 78, {write("ab\r\n")}, 4, 1, {{2, 1, "ab"}}},
    {"rawWriteIgnoresTheFit", 1, 75, {raw(repeat(10, 'A'))}, 2, 5, {{1, 75, repeat(10, 'A')}}},
    // Numbers are items too, trailing space included.
    {"zero", 1, 1, {number(0)}, 1, 4, {{1, 1, " 0 "}}},
    {"threeCharactersFitInThree", 1, 78, {number(7)}, 1, 81, {{1, 78, " 7 "}}},
    {"fourCharactersNeedANewRow", 1, 79, {number(12)}, 2, 5, {{2, 1, " 12 "}}},
    {"numberThenTextStandsTwoApart", 1, 1, {number(3), write(" images")}, 1, 11,
     {{1, 1, " 3  images"}}},
    // Line ends.
    {"bannerThenEmptyLine", 1, 1, {writeLine(repeat(80, '*')), writeLine("")}, 3, 1,
     {{1, 1, repeat(80, '*')}}},
    {"seventyNineThenLineEnd", 1, 1, {writeLine(repeat(79, 'y'))}, 2, 1, {{1, 1, repeat(79, 'y')}}},
    {"endLineFromPendingWrapMovesOneRow", 1, 71, {write(repeat(10, 'A')), endLine()}, 2, 1,
     {{1, 71, repeat(10, 'A')}}},
    // Blanking by runs of spaces over earlier text.
    {"hundredSixtyBlanksTwoRows", 1, 1, {write(repeat(320, 'z')), at(1, 1), write(repeat(160, ' '))},
     2, 81, {{3, 1, repeat(160, 'z')}}},
    {"twoHundredFortyAndLineEndBlankThreeRows", 1, 1,
     {write(repeat(320, 'z')), at(1, 1), writeLine(repeat(240, ' '))}, 4, 1,
     {{4, 1, repeat(80, 'z')}}},
    // Codes that act.
    {"tabToNextStop", 1, 1, {write("a\tb")}, 1, 10, {{1, 1, "a       b"}}},
    {"tabAtStopWritesEight", 1, 9, {raw("\tb")}, 1, 18, {{1, 17, "b"}}},
    {"tabInLastColumnEndsAtWrap", 1, 79, {raw("x\t"), raw("y")}, 2, 2, {{1, 79, "x"}, {2, 1, "y"}}},
    {"tabFromPendingWrapStartsNextRow", 1, 80, {raw("x\ty")}, 2, 10, {{1, 80, "x"}, {2, 9, "y"}}},
    {"carriageReturnAndLineFeed", 1, 1, {write("ab\rcd\nef")}, 3, 3,
     {{1, 1, "ab"}, {2, 1, "cd"}, {3, 1, "ef"}}},
    {"home", 5, 5, {raw("a\vX")}, 1, 2, {{5, 5, "a"}, {1, 1, "X"}}},
    {"clear", 3, 3, {raw("abc\fd")}, 1, 2, {{1, 1, "d"}}},
    {"rightWrapsToNextRow", 3, 80, {raw("\x1c" "A")}, 4, 2, {{4, 1, "A"}}},
    {"rightStopsAtEndOfRow24", 24, 80, {raw("\x1c")}, 24, 80, {}},
    {"rightFromPendingWrap", 3, 80, {raw("x\x1c")}, 4, 1, {{3, 80, "x"}}},
    {"leftWrapsToRowAbove", 3, 1, {raw("\x1d" "A")}, 2, 81, {{2, 80, "A"}}},
    {"leftStopsAtHome", 1, 1, {raw("\x1d")}, 1, 1, {}},
    {"leftFromPendingWrap", 3, 80, {raw("x\x1dY")}, 3, 80, {{3, 79, "Yx"}}},
    {"upKeepsColumn", 5, 7, {raw("\x1e")}, 4, 7, {}},
    {"upStopsAtRowOne", 1, 7, {raw("\x1e")}, 1, 7, {}},
    {"downStopsAtRow24", 24, 7, {raw("\x1f")}, 24, 7, {}},
    {"downFromRow25GoesNowhere", 25, 7, {raw("\x1f")}, 25, 7, {}},
    {"beepDoesNotMove", 2, 2, {raw("\a")}, 2, 2, {}},
    {"otherControlCodesShowGlyphs", 1, 1, {write("\x01\x08\x1b\x7f")}, 1, 5,
     {{1, 1, "\x01\x08\x1b\x7f"}}},
    {"glyphShowsActingCodes", 1, 1, {glyph(7), glyph(9), glyph(10), glyph(13), glyph(12)}, 1, 6,
     {{1, 1, "\a\t\n\r\f"}}},
    {"glyphWrapsFromColumn80", 1, 80, {glyph('a'), glyph('b')}, 2, 2, {{1, 80, "ab"}}},
    // Scrolling.
    {"lineEndOnRow24ScrollsAndSparesRow25", 1, 1,
     {writeLine("lost"), writeLine("kept"), at(25, 1), write("row 25"), at(24, 1), writeLine("last")},
     24, 1, {{1, 1, "kept"}, {23, 1, "last"}, {25, 1, "row 25"}}},
    {"wrapOnRow24Scrolls", 24, 75, {raw("abcdefgh")}, 24, 3, {{23, 75, "abcdefgh"}}},
    {"newLineFromRow25ScrollsTheWindow", 1, 1,
     {write("lost"), at(2, 1), write("kept"), at(25, 1), writeLine("bottom")}, 24, 1,
     {{1, 1, "kept"}, {25, 1, "bottom"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Items, PrintTest, testing::ValuesIn(printCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PrintTest, ScrollFillsNewRowInCurrentAttributeAndLogsIt) {
    Console console;
    console.selectTextMode();
    // Row 25 lies outside the rows that scroll. Its cell is written before the colours change, so
    // it can show that both its text and its attribute 7 survive.
    console.positionCursor(25, 1);
    console.write("x");
    // Foreground 14 is 0x0E and background 9 counts as 1, its low three bits, giving 0x10 + 0x0E =
    // 0x1E.
    console.setColours(14, 9);
    console.positionCursor(24, 1);
    console.endLine();
    for (int column = 1; column <= screenColumns; ++column) {
        EXPECT_EQ(console.cell(24, column), (Cell{' ', 0x1E})) << column;
    }
    EXPECT_EQ(console.cell(25, 1), (Cell{'x', 7}));
    ScrollLog log = console.takeScrollLog();
    // Fatal, as events[0] is read next; one line end must log one scroll.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].top, 1);
    EXPECT_EQ(log.events[0].bottom, windowBottom);
    EXPECT_EQ(log.events[0].count, 1);
    EXPECT_EQ(log.events[0].fillAttribute, 0x1E);
}

TEST(PrintTest, WholeItemsMatchCharacterByCharacter) {
    // Runs of glyphs are copied in one step; the result must be what single characters give.
    const std::string texts[] = {
        repeat(75, 'a') + "\tb" + repeat(90, 'c'),
        "log line\r\n" + repeat(200, '.') + "\x1d\x1d" + "ZZ",
        repeat(81, 'q') + "\x1e\x1e\x1f" + repeat(5, 'w') + "\x0b" + "home",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Console whole;
        Console single;
        for (Console* console : {&whole, &single}) {
            console->selectTextMode();
            // Starting low on the screen makes the second text scroll: its carriage return and
            // line feed lead to row 24, where 200 dots fill 80, 80 and 40 columns and push the
            // window up twice.
            console->positionCursor(22, 40);
        }
        // Raw on both sides, because write would apply the fit rule to the whole text and move it
        // to a new row, which single characters at column 40 would not do.
        whole.writeRaw(text);
        for (char code : text) single.writeRaw(std::string(1, code));
        EXPECT_EQ(whole.cells(), single.cells());
        EXPECT_EQ(whole.row(), single.row());
        EXPECT_EQ(whole.column(), single.column());
    }
}

TEST(PrintTest, WrittenCellsTakeTheCurrentAttribute) {
    Console console;
    console.selectTextMode();
    console.setColours(30, 0);
    console.write("_");
    console.setColours(14, 0);
    console.writeGlyph('g');
    // Foreground 30 is 16 + 14, and the 16 becomes the high bit of the attribute: 128 + 14 = 142.
    // The later change to 14 leaves this cell as it was.
    EXPECT_EQ(console.cell(1, 1), (Cell{'_', 142}));
    EXPECT_EQ(console.cell(1, 2), (Cell{'g', 14}));
}

}  // namespace
}  // namespace doomtools::picbatch
