#pragma once
// A terminal in memory for tests: bytes go in, and the cells, the cursor and the bells that a
// real terminal would show come out, read through libvterm.

#include <string_view>

struct VTerm;
struct VTermScreen;

namespace picbatch::test {

class VtermScreen {
  public:
    static constexpr int defaultColour = -1;  // the terminal's own colour, set by no SGR

    struct ShownCell {
        char32_t character;  // 0 where the terminal erased the cell
        int foreground;      // the terminal's colour number 0-15, or defaultColour
        int background;
        bool blink;
    };

    VtermScreen(int rows, int columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    ShownCell cell(int row, int column) const;  // both from 1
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

}  // namespace picbatch::test
