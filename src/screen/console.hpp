#pragma once
// The PC colour text screen as a model: 25 x 80 cells, a print position and a current
// attribute. It does no input or output; the terminal renderer shows it and the tests read it.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "screen/pc_colours.hpp"

namespace doomtools::picbatch {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int windowBottom = 24;  // rows 1-24 scroll; row 25 never does

struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = lightGreyOnBlack;
    bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<std::array<Cell, screenColumns>, screenRows>;

enum class CursorShape { underline, halfBlock };

// Rows top..bottom (full width) moved up by count rows (down when count is negative); the
// rows freed at the other end became blanks in fillAttribute. The renderer replays these with
// the terminal's own scrolling instead of repainting the moved rows.
struct ScrollEvent {
    int top;
    int bottom;
    int count;
    std::uint8_t fillAttribute;
};

struct ScrollLog {
    std::vector<ScrollEvent> events;
    bool overflowed = false;  // too many to keep: the renderer just compares every cell
};

class Console {
  public:
    Console();

    // The operations the program uses. Rows and columns count from 1.
    //   fit rule: an item longer than the rest of its row starts a new row first, unless it
    //     starts in column 1;
    //   codes that act: 7, 9, 10, 11, 12, 13 and 28-31 beep, move or clear instead of showing;
    //   pending wrap: column 81 after a glyph in column 80; the next glyph starts a new row;
    //   echoed: also sent to the printer while the printer echo is on, line ends as CR LF.

    // First call: light grey on black and a cleared screen; every later call changes nothing.
    void selectTextMode();
    // Every cell blank in the current attribute, a shown key line redrawn; print position 1, 1.
    void clearScreen();
    // Foreground 0-31 (16-31 blinking), background 0-15 (8-15 show as 0-7); else error 5.
    void setColours(int foreground, int background);
    // Moves the print position, ending a pending wrap; off screen or on the key line: error 5.
    void positionCursor(int row, int column);
    // One item under the fit rule; codes act; echoed.
    void write(std::string_view text);
    // write, then a line end; from a pending wrap that moves down one row, not two.
    void writeLine(std::string_view text);
    // The number's printed form, trailing blank included, as one item under the fit rule.
    void writeNumber(float value);
    // The characters where the print position stands, no fit rule; codes act; echoed.
    void writeRaw(std::string_view text);
    // One line end by the print path (code 13), scrolling the window at row 24; echoed.
    void endLine();
    // The same move and scroll as endLine, never echoed: the line editor's own moves.
    void newLineWithoutPrinterEcho() { newLine(); }
    // One code as its glyph even if it would act; a pending wrap starts a new row; not echoed.
    void writeGlyph(std::uint8_t code);
    // Shows or hides the cursor at the print position in the given shape; nothing moves.
    void setCursor(bool visible, CursorShape shape);
    // The function-key line on row 25, or that row blanked again; nothing moves or is echoed.
    void toggleKeyLine();
    // One bell for the renderer to ring; nothing moves or is echoed.
    void beep();
    // Before a child command: the underline cursor at the print position, nothing else.
    void releaseForChild();
    // After a child command: print position at its cursor, cursor hidden; from row 25 a new line.
    void reclaimFromChild(int row, int column);
    // The last call: a shown key line removed, the underline cursor shown, the cells kept.
    void restoreAtExit();

    // State, for the renderer and the tests.
    const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    const CellGrid& cells() const { return cells_; }
    int row() const { return row_; }
    int column() const { return column_; }  // 81: a character went into column 80, wrap pending
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const { return attribute_; }
    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }
    bool keyLineShown() const { return keyLineShown_; }
    bool textModeSelected() const { return textModeSelected_; }
    // The text of one row, codes as they are (for tests and reports).
    Text rowText(int row) const;

    // Changes since the renderer last asked.
    ScrollLog takeScrollLog();
    int takeBeeps();

    // Printer echo: while on, every character the print path writes also goes to the sink, a
    // line end as CR LF. The sink may raise a run-time error when the printer fails.
    void setPrinter(std::function<void(std::string_view)> sink) { printer_ = std::move(sink); }
    void setPrinterEcho(bool on) { printerEcho_ = on; }
    bool printerEcho() const { return printerEcho_; }
    // Sends a text to the printer if the echo is on (the line editor's accepted line). The
    // screen shows whatever comes next on the same row, or on another one without a line end
    // printed: the copy then gets its line end as the print position leaves the row.
    void echoToPrinter(std::string_view text);

    // Direct access for a child command's output, which a terminal emulator turns into cells.
    void putCell(int row, int column, Cell cell);
    // Full-width rows top..bottom move up by count (down if negative), freed rows blank.
    void scrollRows(int top, int bottom, int count, std::uint8_t fillAttribute);

  private:
    void newLine();
    void fitItem(std::string_view text);
    void printChars(std::string_view text);
    void actOn(std::uint8_t code);
    void putGlyph(std::uint8_t code);
    void tabulate();
    void cursorRight();
    void cursorLeft();
    void fillRow(int row, std::uint8_t attribute);
    void drawKeyLine();
    void shiftRows(int top, int bottom, int count, std::uint8_t fillAttribute);
    void recordScroll(ScrollEvent event);
    void sendToPrinter(std::string_view text);

    CellGrid cells_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = colours::lightGrey;
    int background_ = colours::black;
    std::uint8_t attribute_ = lightGreyOnBlack;
    bool cursorVisible_ = false;
    CursorShape cursorShape_ = CursorShape::underline;
    bool keyLineShown_ = false;
    bool textModeSelected_ = false;
    ScrollLog scrollLog_;
    int beeps_ = 0;
    bool printerEcho_ = false;
    int openAcceptedRow_ = 0;  // the row of an accepted line whose copy has no line end yet
    std::function<void(std::string_view)> printer_;
};

// Plain characters written to standard output while the program's screen is up: they land at
// the print position in the colours in force, a CR LF pair moving to the start of the next row.
void writeTeletype(Console& console, std::string_view text);

}  // namespace doomtools::picbatch
