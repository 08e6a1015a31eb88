#pragma once
// A terminal in memory for tests: bytes go in, and the cells, the cursor and the bells that a
// real terminal would show come out, read through libvterm.

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace doomtools::picbatch::test {

class VtermScreen {
  public:
    static constexpr int defaultColour = -1;  // the terminal's own colour, set by no SGR

    // The terminal's colour number for a PC colour 0-15: the PC counts blue, green, cyan,
    // red, ..., the terminal red, green, yellow, blue, ...; 8-15 are the bright halves.
    static constexpr int colourOfPc(int pcColour) {
        constexpr int terminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
        return terminalColour[pcColour & 15];
    }

    struct ShownCell {
        char32_t character;  // 0 where the terminal erased the cell or never wrote it
        int foreground;      // the terminal's colour number 0-15, or defaultColour
        int background;
        bool blink;
        bool operator==(const ShownCell&) const = default;
    };

    // A colour as the terminal holds it, for output beyond the 16 colours: its own default,
    // an entry of its palette (0-255) or a 24-bit colour.
    struct Colour {
        enum class Kind { standard, indexed, rgb };
        Kind kind = Kind::standard;
        int index = 0;  // indexed only
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        bool operator==(const Colour&) const = default;
    };
    struct PaintedCell {
        char32_t character;  // 0 where the terminal erased the cell or never wrote it
        Colour foreground;
        Colour background;
    };

    VtermScreen(int rows, int columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);
    // The window changed size; what it showed stays where it was, as far as it still fits.
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    ShownCell cell(int row, int column) const;  // both from 1
    PaintedCell paintedCell(int row, int column) const;
    // The row's characters as UTF-8, blanks for erased cells, without the blanks at its end.
    std::string rowText(int row) const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return seen_.cursorVisible; }
    bool cursorBlinks() const { return seen_.cursorBlink; }
    int cursorShape() const { return seen_.cursorShape; }  // a VTERM_PROP_CURSORSHAPE_ value
    bool alternateScreen() const { return seen_.alternateScreen; }
    int bells() const { return seen_.bells; }

    // What the terminal reported through its callbacks.
    struct Seen {
        bool cursorVisible = true;
        bool cursorBlink = false;
        int cursorShape = 0;
        bool alternateScreen = false;
        int bells = 0;
    };

  private:
    int rows_;
    int columns_;
    VTerm* vterm_;
    VTermScreen* screen_;
    Seen seen_;
};

}  // namespace doomtools::picbatch::test
