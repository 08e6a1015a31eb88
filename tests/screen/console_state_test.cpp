// The console's state rules: colours, positions and their limits, the mode switch and the
// clear, the key line, the hand-over to a child command, the scroll log and the printer echo.

#include <gtest/gtest.h>

#include <functional>

#include "base/run_error.hpp"
#include "screen/console.hpp"
#include "tests/screen/console_steps.hpp"
#include "tests/support/raised_error.hpp"
#include "tests/support/screen_text.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

using test::raisedBy;

// The constructor spends the one mode select that resets the screen, so a test's body starts at
// row 1, column 1 in attribute 7, and later selects leave its output alone.
class ConsoleTest : public testing::Test {
  protected:
    ConsoleTest() { console.selectTextMode(); }
    Console console;
};

struct ColourCase {
    int foreground;
    int background;
    int attribute;  // -1: refused with error 5
};

TEST_F(ConsoleTest, ColourRule) {
    // The attribute holds the foreground's low four bits, the background's low three bits from bit
    // 4 up, and the blink in bit 7, which a foreground of 16 or more sets. So 30 on 0 is 14 plus
    // blink, 0x8E, and 14 on 9 folds the background to 1, giving 0x1E. The last four rows go one
    // past each limit: foreground 0 to 31, background 0 to 15.
    const ColourCase cases[] = {
        {14, 9, 0x1E}, {15, 0, 0x0F}, {14, 0, 0x0E}, {12, 0, 0x0C},  {13, 0, 0x0D},
        {9, 0, 0x09},  {30, 0, 0x8E}, {7, 0, 0x07},  {31, 15, 0xFF}, {16, 8, 0x80},
        {32, 0, -1},   {0, 16, -1},   {-1, 0, -1},   {0, -1, -1},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
        // A known pair, 3 on 5 or 0x53, goes in before each case, so a refused call that changed
        // even one of the two colours would show.
        console.setColours(3, 5);
        ErrorNumber error = raisedBy([&] { console.setColours(c.foreground, c.background); });
        if (c.attribute < 0) {
            EXPECT_EQ(error, illegalFunctionCall);
            EXPECT_EQ(console.foreground(), 3);
            EXPECT_EQ(console.background(), 5);
            EXPECT_EQ(console.attribute(), 0x53);
        } else {
            EXPECT_EQ(error, noError);
            // The getters give back the numbers as they were passed, 30 and not 14; the folding
            // shows only in the attribute.
            EXPECT_EQ(console.foreground(), c.foreground);
            EXPECT_EQ(console.background(), c.background);
            EXPECT_EQ(console.attribute(), c.attribute);
        }
    }
}

struct PositionCase {
    int row;
    int column;
    bool keyLine;
    bool accepted;
};

TEST_F(ConsoleTest, PositionLimits) {
    // Row 25 is open to the cursor only while the key line is off, so (25,1) passes without it and
    // (25,80) fails with it. The other refusals are one step outside rows 1 to 25 or columns 1 to
    // 80.
    const PositionCase cases[] = {
        {1, 1, false, true},   {24, 80, true, true},  {25, 1, false, true},
        {25, 80, true, false}, {0, 1, false, false},  {26, 1, false, false},
        {1, 0, false, false},  {1, 81, false, false}, {9, 51, true, true},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " key line " << c.keyLine);
        // The cases share one console and the call is a toggle, so it is made only when the state
        // differs from the one the case needs.
        if (console.keyLineShown() != c.keyLine) console.toggleKeyLine();
        // A character written in column 80 leaves the column at 81 on the same row, and the wrap
        // waits for later output. A refused move must leave exactly that, row 3 and column 81.
        console.positionCursor(3, 80);
        console.write("x");  // a pending wrap must survive a refused move
        ErrorNumber error = raisedBy([&] { console.positionCursor(c.row, c.column); });
        EXPECT_EQ(error, c.accepted ? noError : illegalFunctionCall);
        EXPECT_EQ(console.row(), c.accepted ? c.row : 3);
        EXPECT_EQ(console.column(), c.accepted ? c.column : 81);
    }
}

TEST_F(ConsoleTest, FirstModeSelectResetsLaterOnesDoNothing) {
    // The fixture's console has already used up its first select, so this test needs one of its
    // own.
    Console fresh;
    fresh.setColours(14, 1);
    fresh.positionCursor(5, 5);
    fresh.write("old");
    fresh.selectTextMode();
    EXPECT_TRUE(fresh.textModeSelected());
    EXPECT_EQ(screenOf(fresh), screenWith({}));
    // This cell was written in 0x1E, so attribute 7 shows that the first select resets the colours
    // as well as erasing the text.
    EXPECT_EQ(fresh.cell(5, 5).attribute, 7);
    EXPECT_EQ(fresh.attribute(), 7);
    EXPECT_EQ(fresh.foreground(), 7);
    EXPECT_EQ(fresh.row(), 1);
    EXPECT_EQ(fresh.column(), 1);

    fresh.setColours(14, 1);
    fresh.positionCursor(5, 5);
    fresh.write("kept");
    CellGrid before = fresh.cells();
    fresh.selectTextMode();
    EXPECT_EQ(fresh.cells(), before);
    EXPECT_EQ(fresh.attribute(), 0x1E);
    // Four characters from column 5 end at column 9, so the second select did not move the cursor
    // either.
    EXPECT_EQ(fresh.column(), 9);
}

TEST_F(ConsoleTest, ClearUsesCurrentColoursAndKeepsThem) {
    console.write("text");
    console.setColours(15, 1);
    console.clearScreen();
    // With the key line off a clear reaches row 25 too; 15 on 1 gives the blanks attribute 0x1F.
    for (int row : {1, 24, 25}) {
        EXPECT_EQ(console.cell(row, 80), (Cell{' ', 0x1F})) << row;
    }
    EXPECT_EQ(console.attribute(), 0x1F);
    EXPECT_EQ(console.row(), 1);
    EXPECT_EQ(console.column(), 1);
}

TEST_F(ConsoleTest, KeyLineFieldsAndToggle) {
    console.positionCursor(7, 12);
    console.setColours(14, 0);
    console.toggleKeyLine();
    EXPECT_TRUE(console.keyLineShown());
    std::string expected(80, ' ');
    // Key n's label starts at index (n - 1) * 8, so key 9 is at index 64. Key 10 takes two
    // characters at index 72, which is column 73 on the screen.
    for (int key = 1; key <= 9; ++key) expected[(key - 1) * 8] = static_cast<char>('0' + key);
    expected.replace(72, 2, "10");
    EXPECT_EQ(console.rowText(25), expected);
    EXPECT_EQ(console.cell(25, 73).attribute, 14);
    EXPECT_EQ(console.row(), 7);
    EXPECT_EQ(console.column(), 12);

    // The colours change before the clear to show that the key line is redrawn in the current
    // ones, not in those it was first shown in.
    console.setColours(7, 0);
    console.clearScreen();
    EXPECT_EQ(console.rowText(25), expected);  // a clear redraws it
    EXPECT_EQ(console.cell(25, 1).attribute, 7);

    // Hiding the key line blanks row 25 in the colours of that moment: 15 on 4 is 0x4F.
    console.setColours(15, 4);
    console.toggleKeyLine();
    EXPECT_FALSE(console.keyLineShown());
    EXPECT_EQ(console.rowText(25), std::string(80, ' '));
    EXPECT_EQ(console.cell(25, 1).attribute, 0x4F);
}

TEST_F(ConsoleTest, RestoreAtExitRemovesKeyLineAndShowsCursor) {
    console.write("stays");
    console.toggleKeyLine();
    console.restoreAtExit();
    EXPECT_FALSE(console.keyLineShown());
    EXPECT_TRUE(console.cursorVisible());
    EXPECT_EQ(console.cursorShape(), CursorShape::underline);
    EXPECT_EQ(screenOf(console), screenWith({{1, 1, "stays"}}));
}

TEST_F(ConsoleTest, ChildHandOver) {
    console.positionCursor(10, 20);
    // The child gets a visible underline cursor at the place where the program's own output
    // stopped.
    console.releaseForChild();
    EXPECT_TRUE(console.cursorVisible());
    EXPECT_EQ(console.cursorShape(), CursorShape::underline);
    EXPECT_EQ(console.row(), 10);
    EXPECT_EQ(console.column(), 20);

    // These two cells stand for the child's output, which must still be there after the console
    // takes the screen back at the child's last cursor position.
    console.putCell(1, 1, Cell{'c', 0x0A});
    console.putCell(25, 3, Cell{'z', 0x0A});
    console.reclaimFromChild(12, 6);
    EXPECT_FALSE(console.cursorVisible());
    EXPECT_EQ(console.row(), 12);
    EXPECT_EQ(console.column(), 6);
    EXPECT_EQ(console.cell(1, 1), (Cell{'c', 0x0A}));

    // Emptying the log here lets the last check count only the scroll made by the second reclaim.
    console.takeScrollLog();
    console.positionCursor(2, 1);
    console.write("second");
    // Going on from row 25 scrolls rows 1 to 24 up by one: "second" moves from row 2 to row 1, the
    // child's 'c' is pushed off the top, and the 'z' on row 25 stays. The child's column 7 gives
    // way to column 1.
    console.reclaimFromChild(25, 7);  // below the window: our output goes on at row 24
    EXPECT_EQ(console.row(), 24);
    EXPECT_EQ(console.column(), 1);
    EXPECT_EQ(screenOf(console), screenWith({{1, 1, "second"}, {25, 3, "z"}}));
    EXPECT_EQ(console.takeScrollLog().events.size(), 1u);
}

TEST_F(ConsoleTest, ChildScrollsMoveFullRowsAndMayIncludeRow25) {
    // Row n starts with the nth letter, so row 22 has 'v' and row 25 has 'y', and a letter tells
    // which row it came from.
    for (int row = 1; row <= screenRows; ++row) {
        console.putCell(row, 1, Cell{static_cast<std::uint8_t>('a' + row - 1), 7});
    }
    // Two rows up within 20 to 25: row 20 receives row 22's 'v', row 23 receives row 25's 'y', and
    // rows 24 and 25 are filled with blanks in 0x10.
    console.scrollRows(20, 25, 2, 0x10);
    EXPECT_EQ(console.cell(20, 1).code, 'v');
    EXPECT_EQ(console.cell(23, 1).code, 'y');
    EXPECT_EQ(console.cell(24, 1), (Cell{' ', 0x10}));
    EXPECT_EQ(console.cell(25, 80), (Cell{' ', 0x10}));
    // A negative count moves rows down: 'a' and 'b' go to rows 2 and 3, 'c' is lost, and row 4
    // lies outside the range.
    console.scrollRows(1, 3, -1, 7);
    EXPECT_EQ(console.cell(1, 1), (Cell{' ', 7}));
    EXPECT_EQ(console.cell(2, 1).code, 'a');
    EXPECT_EQ(console.cell(3, 1).code, 'b');
    EXPECT_EQ(console.cell(4, 1).code, 'd');

    ScrollLog log = console.takeScrollLog();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].top, 20);
    EXPECT_EQ(log.events[0].bottom, 25);
    EXPECT_EQ(log.events[0].count, 2);
    EXPECT_EQ(log.events[1].count, -1);
    EXPECT_EQ(log.events[1].fillAttribute, 7);
}

TEST_F(ConsoleTest, ScrollLogMergesAndOverflows) {
    console.positionCursor(24, 1);
    // Ending a line on row 24 scrolls the window by one. Three such scrolls with the same rows and
    // fill become one event with a count of 3.
    for (int line = 0; line < 3; ++line) console.endLine();
    ScrollLog merged = console.takeScrollLog();
    ASSERT_EQ(merged.events.size(), 1u);
    EXPECT_EQ(merged.events[0].count, 3);
    EXPECT_FALSE(merged.overflowed);
    EXPECT_TRUE(console.takeScrollLog().events.empty());

    for (int line = 0; line < 70; ++line) {
        console.setColours(line % 2 == 0 ? 7 : 15, 0);  // a new fill each time: no merging
        console.endLine();
    }
    // Of 70 scrolls that cannot merge the log keeps 64 events, and the flag tells the reader that
    // the list is incomplete. Taking the log clears the flag as well as the events.
    ScrollLog full = console.takeScrollLog();
    EXPECT_EQ(full.events.size(), 64u);
    EXPECT_TRUE(full.overflowed);
    ScrollLog next = console.takeScrollLog();
    EXPECT_TRUE(next.events.empty());
    EXPECT_FALSE(next.overflowed);

    // Scrolls before a clear would only move rows that are repainted anyway.
    console.endLine();
    console.clearScreen();
    EXPECT_TRUE(console.takeScrollLog().events.empty());
}

TEST_F(ConsoleTest, BeepsAreCountedUntilTaken) {
    console.beep();
    // Code 7 inside written text adds to the same count as a direct beep, so the total is 1 + 2.
    console.write("\a\a");
    EXPECT_EQ(console.takeBeeps(), 3);
    EXPECT_EQ(console.takeBeeps(), 0);
}

struct EchoCase {
    const char* name;
    Steps steps;
    std::string sent;
};

Step keyLine() {
    return [](Console& console) { console.toggleKeyLine(); };
}
Step acceptedLine(std::string text) {
    return [text](Console& console) { console.echoToPrinter(text); };
}
Step echoOff() {
    return [](Console& console) { console.setPrinterEcho(false); };
}

TEST(PrinterEchoTest, SendsWhatThePrintPathWrites) {
    // A line end goes to the printer as CR LF whether it comes from the call, "\n" or "\r". An
    // accepted line stays open on the paper until the cursor moves to another row or the print
    // path ends it, whichever is first, so it gets one end and not two.
    const EchoCase cases[] = {
        {"item", {write("ab")}, "ab"},
        {"lineEndAsCrLf", {writeLine("ab")}, "ab\r\n"},
        {"actingLineEnds", {write("a\nb\rc"), endLine()}, "a\r\nb\r\nc\r\n"},
        {"otherCodesAsGiven", {raw("\t\a\x1c")}, "\t\a\x1c"},
        {"number", {number(12)}, " 12 "},
        {"fitRuleIsScreenLayoutOnly", {at(1, 75), write("0123456789")}, "0123456789"},
        {"glyphsNotSent", {glyph('g')}, ""},
        {"keyLineNotSent", {keyLine()}, ""},
        {"acceptedLine", {acceptedLine("typed")}, "typed"},
        // The screen's next row is the copy's next line, however the print position got there.
        {"acceptedLineEndsWhereTheScreenMovesToAnotherRow",
         {at(9, 30), acceptedLine("azz"), at(11, 1), write("Location")},
         "azz\r\nLocation"},
        {"emptyAcceptedLineEndsToo", {at(9, 30), acceptedLine(""), at(11, 1)}, "\r\n"},
        {"acceptedLineGoesOnOnItsOwnRow",
         {at(9, 30), acceptedLine("azz"), at(9, 1), write("x"), at(9, 40)},
         "azzx"},
        {"acceptedLineEndedByThePrintPathGetsNoSecondEnd",
         {at(9, 30), acceptedLine("a"), writeLine(""), at(12, 1), at(14, 1)},
         "a\r\n"},
        {"aMoveWithoutAnAcceptedLineSendsNothing", {write("a"), at(5, 1), write("b")}, "ab"},
        {"offSendsNothing", {echoOff(), writeLine("quiet"), acceptedLine("quiet")}, ""},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case keeps an accepted line left open by one case from adding its
        // line end to the next.
        Console console;
        console.selectTextMode();
        std::string printed;
        console.setPrinter([&](std::string_view text) { printed += text; });
        console.setPrinterEcho(true);
        run(console, c.steps);
        EXPECT_EQ(printed, c.sent);
    }
}

TEST(PrinterEchoTest, NoSinkNoEcho) {
    Console console;
    // The echo can be switched on with no printer set: the copy goes nowhere, the flag stays on,
    // and the screen still moves to row 2.
    console.setPrinterEcho(true);
    console.writeLine("nowhere");
    EXPECT_TRUE(console.printerEcho());
    EXPECT_EQ(console.row(), 2);
}

}  // namespace
}  // namespace doomtools::picbatch
