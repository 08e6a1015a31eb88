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

namespace picbatch {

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
    void selectTextMode();
    void clearScreen();
    void setColours(int foreground, int background);
    void positionCursor(int row, int column);
    void write(std::string_view text);
    void writeLine(std::string_view text);
    void writeNumber(float value);
    void writeRaw(std::string_view text);
    void endLine();
    // One new line that is not sent to the printer: the line editor moves its cursor off a
    // pending wrap with it.
    void newLine();
    void writeGlyph(std::uint8_t code);
    void setCursor(bool visible, CursorShape shape);
    void toggleKeyLine();
    void beep();
    void releaseForChild();
    void reclaimFromChild(int row, int column);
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
    // Sends a text to the printer if the echo is on (the line editor's accepted line).
    void echoToPrinter(std::string_view text);

    // Direct access for a child command's output, which a terminal emulator turns into cells.
    void putCell(int row, int column, Cell cell);
    // Full-width rows top..bottom move up by count (down if negative), freed rows blank.
    void scrollRows(int top, int bottom, int count, std::uint8_t fillAttribute);

  private:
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
    std::function<void(std::string_view)> printer_;
};

}  // namespace picbatch
