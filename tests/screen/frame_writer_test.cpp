/*
 * Checks the bytes that FrameWriter produces by feeding them to a libvterm terminal and comparing
 * what it shows with the frame, cell by cell. Model plays the console's part: steps change its
 * cells and log their scrolls, and taking a frame empties the log and the beep count for the next
 * one. The writer sends differences from what it has already drawn, so its output has to reach the
 * same terminal in order. Further tests limit the byte counts and cover terminals that are too
 * small, larger than the screen, or resized.
 */
#include "screen/frame_writer.hpp"

#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "tests/support/started_writer.hpp"
#include "tests/support/vterm_screen.hpp"

namespace doomtools::picbatch {
namespace {

using test::startedWriter;
using test::VtermScreen;

// The screen as the console would leave it, with the scrolls and bells since the last frame.
struct Model {
    CellGrid cells{};
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::underline;
    ScrollLog log;
    int beeps = 0;

    // Rows and columns count from 1 and the array from 0. Nothing wraps or checks bounds, so the
    // text must fit between the column and the end of the row.
    void put(int row, int column, std::string_view text, std::uint8_t attribute) {
        for (char code : text) cells[row - 1][column++ - 1] = Cell{std::uint8_t(code), attribute};
    }
    void clear(std::uint8_t attribute) {
        for (auto& row : cells) row.fill(Cell{' ', attribute});
    }
    void scroll(int top, int bottom, int count, std::uint8_t fill) {
        const int height = bottom - top + 1;
        // After as many steps as the region has rows, all of it is fill, so a count of 30 on rows
        // 1 to 24 stops after 24.
        for (int step = 0; step < std::min(std::abs(count), height); ++step) {
            if (count > 0) {
                // Going from the top down copies each row before it is overwritten; the downward
                // scroll below runs from the bottom for the same reason.
                for (int row = top; row < bottom; ++row) cells[row - 1] = cells[row];
                cells[bottom - 1].fill(Cell{' ', fill});
            } else {
                for (int row = bottom; row > top; --row) cells[row - 1] = cells[row - 2];
                cells[top - 1].fill(Cell{' ', fill});
            }
        }
        // The count is logged as asked, not as limited above, so the writer also meets counts
        // larger than the region.
        log.events.push_back(ScrollEvent{top, bottom, count, fill});
    }
    // A log line of the given length, different for every number.
    void logLine(int row, int number, int length, std::uint8_t attribute) {
        // The filler letter depends on its position and not on the number: "Entry 7 " is 8 long,
        // so the next letter is 'i'.
        std::string text = "Entry " + std::to_string(number) + " ";
        while (static_cast<int>(text.size()) < length) text += char('a' + text.size() % 26);
        text.resize(static_cast<std::size_t>(length));
        // Blanks the whole row first, so that a short line leaves nothing of a longer one behind
        // it.
        put(row, 1, std::string(80, ' '), attribute);
        put(row, 1, text, attribute);
    }
    void keyLine() {
        put(25, 1, std::string(80, ' '), 7);
        for (int key = 1; key <= 10; ++key) put(25, key * 8 - 7, std::to_string(key), 7);
    }
    // The frame points at this model's cells, so it has to be compared before the next step
    // changes them. Log and beeps are handed over once: left in place, the next frame would scroll
    // and ring again.
    Frame take() {
        Frame frame{&cells, cursorRow, cursorColumn, cursorVisible, cursorShape, log, beeps};
        log = {};
        beeps = 0;
        return frame;
    }
};

::testing::AssertionResult showsFrame(const VtermScreen& terminal, const Frame& frame,
                                      int visibleRows) {
    std::ostringstream faults;
    int faultCount = 0;
    auto fault = [&](int row, int column, const std::string& what) {
        // All faults are counted but only the first five are described, which keeps the message
        // short when a whole screen is wrong.
        if (++faultCount <= 5) faults << " (" << row << "," << column << "): " << what << ";";
    };
    for (int row = 1; row <= visibleRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell cell = (*frame.cells)[row - 1][column - 1];
            const auto shown = terminal.cell(row, column);
            const char32_t glyph = cp437ToUnicode(cell.code);
            const bool blank = glyph == U' ';
            // The terminal reports character 0 for a cell that was erased and not written since;
            // that counts as a match for a blank.
            if (shown.character != glyph && !(blank && shown.character == 0))
                fault(row, column,
                      "character " + std::to_string(shown.character) + " for code " +
                          std::to_string(cell.code));
            // Bits 4 to 6 are the background, the low four bits the foreground and bit 7 the
            // blink: 0x8E is blinking 14 on 0.
            if (shown.background != VtermScreen::colourOfPc((cell.attribute >> 4) & 7))
                fault(row, column, "background " + std::to_string(shown.background));
            // A blank shows neither its foreground nor its blinking.
            if (!blank && shown.foreground != VtermScreen::colourOfPc(cell.attribute & 15))
                fault(row, column, "foreground " + std::to_string(shown.foreground));
            if (!blank && shown.blink != ((cell.attribute & 0x80) != 0))
                fault(row, column, "blink");
        }
    }
    // A cursor on a row the terminal lacks must be hidden, even though the frame asks for it.
    const bool cursorShown = frame.cursorVisible && frame.cursorRow <= visibleRows;
    // Row and column 0 mark a fault that belongs to no cell.
    if (terminal.cursorVisible() != cursorShown) fault(0, 0, "cursor visibility");
    if (cursorShown) {
        if (terminal.cursorRow() != frame.cursorRow ||
            terminal.cursorColumn() != frame.cursorColumn)
            fault(terminal.cursorRow(), terminal.cursorColumn(), "cursor position");
        // The half block is expected as the terminal's full block shape.
        const int shape = frame.cursorShape == CursorShape::underline
                              ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                              : VTERM_PROP_CURSORSHAPE_BLOCK;
        if (terminal.cursorShape() != shape || !terminal.cursorBlinks())
            fault(0, 0, "cursor shape");
    }
    if (faultCount == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faultCount << " differences:" << faults.str();
}

// The steps of a case work on one model and a frame is drawn after each, so a later step tests the
// change from the screen before it.
struct ScreenCase {
    const char* name;
    std::vector<std::function<void(Model&)>> steps;
};

const std::vector<ScreenCase> screenCases = {
    {"PlainText",
     {[](Model& m) {
          m.put(1, 1, "PICBATCH", 7);
          m.put(3, 1, std::string(80, '-'), 7);
          m.put(24, 1, "Last row of the window", 7);
      },
      [](Model& m) {
          m.put(1, 1, "picbatch", 7);
          m.put(3, 40, "X", 7);
          m.put(24, 80, "!", 7);
      }}},
    {"ProgramColours",
     {[](Model& m) {
          m.clear(0x1E);
          m.put(1, 1, "Yellow on blue", 0x1E);
          const std::uint8_t pairs[] = {0x0F, 0x0E, 0x0C, 0x0D, 0x09, 0x8E};
          int row = 3;
          for (std::uint8_t attribute : pairs) m.put(row++, 1, std::string(80, 'W'), attribute);
      },
      [](Model& m) {
          m.clear(0x07);
          m.put(5, 10, "blinking yellow", 0x8E);
          m.put(5, 25, "then steady", 0x0E);
          m.put(6, 10, "light red", 0x0C);
      }}},
    {"EveryAttribute",
     {[](Model& m) {
          // One cell per attribute, 80 to a row: 200 lands at row index 2, column index 40.
          for (int i = 0; i < 256; ++i)
              m.cells[i / 80][i % 80] = Cell{std::uint8_t('A' + i % 26), std::uint8_t(i)};
      },
      [](Model& m) {
          // Taking 255 - i flips all eight bits, so each of these cells changes colour while its
          // letter stays.
          for (int i = 0; i < 256; ++i) m.cells[i / 80][i % 80].attribute = std::uint8_t(255 - i);
      }}},
    {"EveryGlyph",
     {[](Model& m) {
          // Four rows of 64 codes, starting at row index 4: code 200 lands at row index 7, column
          // index 8.
          for (int code = 0; code < 256; ++code)
              m.cells[4 + code / 64][code % 64] = Cell{std::uint8_t(code), 0x0F};
      },
      [](Model& m) {
          // No code equals 255 minus itself, so all 256 cells change.
          for (int code = 0; code < 256; ++code)
              m.cells[4 + code / 64][code % 64].code = std::uint8_t(255 - code);
      }}},
    {"LogScrollsLeaveRow25",
     {[](Model& m) {
          m.keyLine();
          for (int row = 1; row <= 24; ++row) m.logLine(row, row, 40 + row, row % 2 ? 0x0E : 0x0F);
      },
      [](Model& m) {
          m.scroll(1, 24, 1, 0x0F);
          m.logLine(24, 25, 79, 0x0F);
      },
      [](Model& m) {
          // The model does not merge scrolls, so this frame carries three events of one row each,
          // with a new line written after each of them.
          for (int line = 26; line <= 28; ++line) {
              m.scroll(1, 24, 1, 0x0E);
              m.logLine(24, line, 60, 0x0E);
          }
      },
      [](Model& m) { m.scroll(1, 24, 1, 0x1E); },
      [](Model& m) {
          // The new line goes to row 23, so row 24 must show the bare fill of the scroll.
          m.scroll(1, 24, 2, 0x07);
          m.logLine(23, 29, 80, 0x8E);
      }}},
    {"OtherScrolls",
     {[](Model& m) {
          // The steps after this one take a downward scroll inside the window, one that reaches
          // row 25, a region of a single row, and a count larger than its region.
          for (int row = 1; row <= 25; ++row) m.logLine(row, row, 80, 0x0F);
      },
      [](Model& m) { m.scroll(5, 20, -2, 0x4C); },
      [](Model& m) {
          m.scroll(20, 25, 1, 0x0E);
          m.logLine(25, 99, 30, 0x0E);
      },
      [](Model& m) { m.scroll(25, 25, 1, 0x1E); }, [](Model& m) { m.scroll(1, 24, 30, 0x07); }}},
    {"OverflowedLog",
     {[](Model& m) {
          for (int row = 1; row <= 24; ++row) m.logLine(row, row, 50, 0x0F);
      },
      [](Model& m) {
          // The cells have moved five rows, but the events are thrown away and the flag is set.
          // The writer has to bring the terminal up to date from the cells alone.
          for (int line = 0; line < 5; ++line) m.scroll(1, 24, 1, 0x0F);
          m.logLine(24, 77, 70, 0x0C);
          m.log.events.clear();
          m.log.overflowed = true;
      }}},
    {"Cursor",
     {[](Model& m) {
          // A glyph in column 80 leaves a terminal waiting to wrap, and the cursor is wanted on
          // that very cell.
          m.put(24, 1, std::string(80, '.'), 7);
          m.cursorVisible = true;
          m.cursorRow = 24;
          m.cursorColumn = 80;
      },
      [](Model& m) {
          m.put(9, 1, "Directory? ", 0x0F);
          m.cursorShape = CursorShape::halfBlock;
          m.cursorRow = 9;
          m.cursorColumn = 29;
      },
      [](Model& m) { m.cursorVisible = false; },
      [](Model& m) {
          // On the 25-row terminal the cursor appears on row 25; with 24 rows it has to stay
          // hidden.
          m.cursorVisible = true;
          m.cursorShape = CursorShape::underline;
          m.cursorRow = 25;
          m.cursorColumn = 1;
      },
      [](Model& m) {
          // Only the cursor moves here, so the frame has no changed cell to carry it along.
          m.cursorRow = 1;
          m.cursorColumn = 1;
      }}},
};

// GoogleTest finds this by its name and parameter types and prints the case's name for a failed
// parameter.
void PrintTo(const ScreenCase& screenCase, std::ostream* out) {
    *out << screenCase.name;
}

// The second parameter is the number of rows the terminal has.
class FrameWriterScreenTest : public ::testing::TestWithParam<std::tuple<ScreenCase, int>> {};

TEST_P(FrameWriterScreenTest, TerminalShowsEveryFrameAndARepeatWritesNothing) {
    const auto& [screenCase, rows] = GetParam();
    VtermScreen terminal(rows, screenColumns);
    FrameWriter writer = startedWriter(terminal);
    Model model;
    int stepNumber = 0;
    for (const auto& step : screenCase.steps) {
        SCOPED_TRACE("step " + std::to_string(++stepNumber));
        step(model);
        const Frame frame = model.take();
        terminal.feed(writer.render(frame));
        EXPECT_TRUE(showsFrame(terminal, frame, rows));
        // The second take has the same cells and cursor but an empty log and no beeps, so there is
        // nothing left to send.
        EXPECT_EQ(writer.render(model.take()), "");
    }
}

// Runs all cases on both heights; the names come out like "Cursor_24Rows".
INSTANTIATE_TEST_SUITE_P(Frames, FrameWriterScreenTest,
                         ::testing::Combine(::testing::ValuesIn(screenCases),
                                            ::testing::Values(25, 24)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    std::to_string(std::get<1>(test.param)) + "Rows";
                         });

// A full screen of log lines already on the terminal.
class FrameWriterTest : public ::testing::Test {
  protected:
    // No size is passed to the writer here, so these tests use the one it starts with. The first
    // full paint is sent now, and what a test measures later is the cost of its own change.
    FrameWriterTest() {
        terminal.feed(FrameWriter::enterBytes());
        model.keyLine();
        for (int row = 1; row <= 24; ++row) model.logLine(row, row, 79, 0x0F);
        terminal.feed(writer.render(model.take()));
    }
    // Keeps the frame so that the test can compare it with the terminal afterwards, and returns
    // the bytes so that it can judge their number or content.
    std::string show() {
        frame = model.take();
        std::string bytes = writer.render(frame);
        terminal.feed(bytes);
        return bytes;
    }

    VtermScreen terminal{screenRows, screenColumns};
    FrameWriter writer;
    Model model;
    Frame frame;
};

TEST_F(FrameWriterTest, ChangingOneCellCostsAFewBytes) {
    // A cursor move, a colour change and the glyph; then, next door, no move at all.
    model.put(12, 40, "#", 0x0F);
    EXPECT_LE(show().size(), 16u);
    model.put(12, 41, "#", 0x8E);
    EXPECT_LE(show().size(), 8u);
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
}

// A cursor step over unchanged cells carries its count from two columns on: a step without
// one moves a single column.
TEST_F(FrameWriterTest, ChangesApartOnARowLandInTheirColumns) {
    for (int gap : {2, 3, 4, 20}) {
        SCOPED_TRACE(gap);
        // The gaps give rows 4, 5, 6 and 2, so no pass meets the marks of an earlier one.
        const int row = 2 + gap % 20;
        model.put(row, 40, "#", 0x0F);
        model.put(row, 40 + gap, "#", 0x0F);
        show();
        EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
    }
}

TEST_F(FrameWriterTest, ALogLineCostsWellUnder200Bytes) {
    model.scroll(1, 24, 1, 0x0F);
    model.logLine(24, 25, 79, 0x0F);
    // The new line is 79 one-byte characters, which leaves at most 70 bytes for the scroll, the
    // cursor moves and the colours.
    EXPECT_LT(show().size(), 150u);
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
}

TEST_F(FrameWriterTest, InvalidateRepaintsAScribbledScreen) {
    // These bytes go round the writer: a blue erase, some text and a visible cursor. The model has
    // not changed, so without the invalidate the writer would find nothing to send.
    terminal.feed("\x1b[44m\x1b[2J\x1b[5;5Hjunk\x1b[?25h");
    writer.invalidate();
    show();
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
}

TEST_F(FrameWriterTest, GlyphsNeverGoOutAsControlBytes) {
    for (int code = 0; code < 256; ++code)
        model.cells[code / 80][code % 80] = Cell{std::uint8_t(code), 0x07};
    // A bell is sent as byte 7, which the check below would take for a glyph gone wrong.
    model.beeps = 0;
    // Read as unsigned, the UTF-8 bytes from 0x80 up pass the range check; as a signed char they
    // would be negative.
    for (unsigned char byte : show()) {
        EXPECT_TRUE(byte == 0x1b || (byte >= 0x20 && byte != 0x7f)) << int(byte);
    }
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
}

TEST_F(FrameWriterTest, BellsRingOncePerBeepUpToTheCap) {
    for (int beeps : {1, 2, 50}) {
        SCOPED_TRACE(beeps);
        // The terminal's bell count runs on through the loop, so the difference is what this frame
        // rang.
        const int before = terminal.bells();
        model.beeps = beeps;
        show();
        EXPECT_EQ(terminal.bells() - before, std::min(beeps, FrameWriter::maxBellsPerFrame));
    }
}

TEST(FrameWriterSizeTest, TwentyFourRowsNeverWriteRow25) {
    VtermScreen terminal(screenRows, screenColumns);  // one row more than the writer is told
    FrameWriter writer;
    writer.setTerminalSize(24, screenColumns);
    terminal.feed(FrameWriter::enterBytes());
    Model model;
    model.clear(0x1E);
    model.keyLine();
    model.cursorVisible = true;
    model.cursorRow = 25;
    terminal.feed(writer.render(model.take()));
    // Both scrolls include row 25, and the second covers just rows 24 and 25, so only one row of
    // it lies within the writer's size.
    model.scroll(1, 25, 1, 0x1E);
    model.scroll(24, 25, -1, 0x4E);
    terminal.feed(writer.render(model.take()));
    for (int column = 1; column <= screenColumns; ++column) {
        const auto cell = terminal.cell(25, column);
        // Character 0 on the default background means that nothing has written, filled or scrolled
        // colour into this row since the screen was entered.
        EXPECT_EQ(cell.character, 0u) << column;
        EXPECT_EQ(cell.background, VtermScreen::defaultColour) << column;
    }
    EXPECT_FALSE(terminal.cursorVisible());
}

TEST(FrameWriterSizeTest, ABiggerTerminalKeepsTheScreenInItsTopLeftCorner) {
    VtermScreen terminal(30, 100);
    FrameWriter writer = startedWriter(terminal);
    Model model;
    model.clear(0x1E);
    terminal.feed(writer.render(model.take()));
    model.scroll(1, 24, 2, 0x1E);
    model.scroll(3, 10, -1, 0x4E);
    model.logLine(24, 1, 80, 0x1E);
    const Frame frame = model.take();
    terminal.feed(writer.render(frame));
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
    // Left over from a resize: the repaint clears it.
    terminal.feed("\x1b[44m\x1b[27;90Hjunk\x1b[3;85Hjunk");
    // The frame still carries the scrolls of its first render. The repaint must end at the frame's
    // cells all the same, not move them a second time.
    writer.invalidate();
    terminal.feed(writer.render(frame));
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
    for (int row = 1; row <= 30; ++row) {
        // Beside the screen the check starts at column 81; the rows below it, 26 to 30, are
        // checked from column 1.
        for (int column = row <= screenRows ? 81 : 1; column <= 100; ++column) {
            const auto cell = terminal.cell(row, column);
            EXPECT_EQ(cell.character, 0u) << row << "," << column;
            EXPECT_EQ(cell.background, VtermScreen::defaultColour) << row << "," << column;
        }
    }
}

// The terminal scrolls its whole width and fills the freed rows with the fill colour; past
// column 80 they must stay as blank as the clear left them, with no repaint to help.
TEST(FrameWriterSizeTest, ScrollsOnAWiderTerminalLeaveTheColumnsPast80Blank) {
    struct Case {
        const char* name;
        int top;
        int bottom;
        int count;
    };
    const Case cases[] = {{"up", 1, 24, 2}, {"down", 3, 10, -1}, {"whole screen", 1, 25, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VtermScreen terminal(30, 100);
        FrameWriter writer = startedWriter(terminal);
        Model model;
        model.clear(0x1E);
        terminal.feed(writer.render(model.take()));
        // The fill 0x4E has another background than the screen's 0x1E, so colour spilled past
        // column 80 can be told apart from both the screen and the default.
        model.scroll(c.top, c.bottom, c.count, 0x4E);
        const Frame frame = model.take();
        terminal.feed(writer.render(frame));
        EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
        for (int row = 1; row <= 30; ++row) {
            for (int column = screenColumns + 1; column <= 100; ++column) {
                const auto cell = terminal.cell(row, column);
                EXPECT_EQ(cell.character, 0u) << row << "," << column;
                EXPECT_EQ(cell.background, VtermScreen::defaultColour) << row << "," << column;
            }
        }
    }
}

// Below 80 x 24 a cut screen would mislead; the terminal shows one centred line instead, and
// nothing more while the model goes on changing.
TEST(FrameWriterSizeTest, ATooSmallTerminalShowsOnlyTheCentredNotice) {
    struct Case {
        int rows;
        int columns;
        int noticeRow;
        const char* shownRow;
    };
    // The notice is on row (rows + 1) / 2 and its indent is half the spare width, both rounded
    // down. With 20 rows of 70 columns that is row 10, and 66 characters leave 4 columns, so 2 go
    // in front. In 5 columns no form fits and the screen stays blank.
    const Case cases[] = {
        {20, 70, 10, "  picbatch needs a terminal of at least 80 x 24; this one is 70 x 20"},
        {23, 80, 12, "       picbatch needs a terminal of at least 80 x 24; this one is 80 x 23"},
        {25, 79, 13, "      picbatch needs a terminal of at least 80 x 24; this one is 79 x 25"},
        {5, 30, 3, "    picbatch needs 80 x 24"},
        {4, 10, 2, " 80 x 24"},
        {3, 5, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        VtermScreen terminal(c.rows, c.columns);
        FrameWriter writer = startedWriter(terminal);
        Model model;
        model.clear(0x1E);
        model.keyLine();
        model.put(9, 1, "Image destination directory?", 0x1E);
        model.cursorVisible = true;
        model.cursorRow = 9;
        model.cursorColumn = 30;
        terminal.feed(writer.render(model.take()));
        for (int row = 1; row <= c.rows; ++row)
            EXPECT_EQ(terminal.rowText(row), row == c.noticeRow ? c.shownRow : "") << row;
        EXPECT_FALSE(terminal.cursorVisible());

        model.put(9, 30, "typed", 0x1E);
        model.cursorColumn = 35;
        model.scroll(1, 24, 1, 0x1E);
        // Text, cursor and scroll have all changed, but the notice depends on the size alone, so
        // nothing is sent.
        EXPECT_EQ(writer.render(model.take()), "");
    }
}

// Cut to the width, the notice would end in a cut number, and a wrong size misleads more than
// none: a narrower terminal gets a shorter form, whole.
TEST(FrameWriterSizeTest, TheTooSmallNoticeIsTheLongestWholeFormThatFits) {
    struct Case {
        int rows;
        int columns;
        const char* notice;
    };
    // The widths sit on both sides of each form's length: 66 for the full sentence here, then 45,
    // 22, 13 and 7. A third digit in the row count makes the sentence 67 long, so at 66 columns it
    // gives way to the next form.
    const Case cases[] = {
        {20, 79, "picbatch needs a terminal of at least 80 x 24; this one is 79 x 20"},
        {20, 66, "picbatch needs a terminal of at least 80 x 24; this one is 66 x 20"},
        {20, 65, "picbatch needs a terminal of at least 80 x 24"},
        {100, 66, "picbatch needs a terminal of at least 80 x 24"},  // 66 x 100: a digit more
        {25, 60, "picbatch needs a terminal of at least 80 x 24"},
        {25, 45, "picbatch needs a terminal of at least 80 x 24"},
        {25, 44, "picbatch needs 80 x 24"},
        {25, 40, "picbatch needs 80 x 24"},
        {25, 22, "picbatch needs 80 x 24"},
        {25, 21, "needs 80 x 24"},
        {25, 20, "needs 80 x 24"},
        {25, 13, "needs 80 x 24"},
        {25, 12, "80 x 24"},
        {25, 7, "80 x 24"},
        {25, 6, ""},
        {25, 3, ""},
        {25, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        const std::string notice = FrameWriter::tooSmallNotice(c.rows, c.columns);
        EXPECT_EQ(notice, c.notice);
        EXPECT_LE(notice.size(), static_cast<std::size_t>(c.columns));
    }
}

TEST(FrameWriterSizeTest, GrowingBackFromTooSmallRedrawsTheWholeScreen) {
    VtermScreen terminal(screenRows, screenColumns);
    FrameWriter writer = startedWriter(terminal);
    Model model;
    model.clear(0x1E);
    model.keyLine();
    model.put(9, 1, "Image destination directory?", 0x1E);
    model.cursorVisible = true;
    model.cursorRow = 9;
    model.cursorColumn = 30;
    terminal.feed(writer.render(model.take()));

    terminal.resize(20, 70);
    // The writer learns of a new size only through this call, so it goes together with the
    // terminal's own resize.
    writer.setTerminalSize(20, 70);
    terminal.feed(writer.render(model.take()));
    model.put(9, 30, "C:\\PICS", 0x1E);
    model.cursorColumn = 37;
    // The scroll is taken with a frame drawn while the terminal is too small. The later frame has
    // an empty log, so growing back must redraw from the cells and not from the events.
    model.scroll(1, 24, 1, 0x1E);
    terminal.feed(writer.render(model.take()));

    terminal.resize(screenRows, screenColumns);
    writer.setTerminalSize(screenRows, screenColumns);
    const Frame frame = model.take();
    terminal.feed(writer.render(frame));
    EXPECT_TRUE(showsFrame(terminal, frame, screenRows));
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorRow(), 9);
    EXPECT_EQ(terminal.cursorColumn(), 37);
}

TEST(FrameWriterModeTest, EnterAndLeaveSwitchToTheProgramScreenAndBack) {
    VtermScreen terminal(screenRows, screenColumns);
    // This text is on the normal screen; finding its '$' again at the end shows that leaving
    // brings that screen back.
    terminal.feed("$ picbatch");
    terminal.feed(FrameWriter::enterBytes());
    EXPECT_TRUE(terminal.alternateScreen());
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cell(1, 1).character, 0u);
    terminal.feed(FrameWriter::leaveBytes());
    EXPECT_FALSE(terminal.alternateScreen());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cell(1, 1).character, U'$');
}

}  // namespace
}  // namespace doomtools::picbatch
