#pragma once
// Turns frames of the screen model into the bytes that bring a terminal up to date. It keeps
// its own copy of what the terminal shows (the front grid, the pen, the cursor) and writes
// only what differs. It does no input or output itself: the caller sends the bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/frame.hpp"
#include "screen/terminal_kind.hpp"

namespace doomtools::picbatch {

class FrameWriter {
  public:
    // A bell is a short sound; a burst of beeps in one frame is capped so that a loop that
    // beeps fast cannot keep the terminal ringing long after the screen moved on.
    static constexpr int maxBellsPerFrame = 3;

    // Takes the terminal for the program's screen: alternate screen, no autowrap (writing
    // column 80 must never scroll the terminal), cursor hidden, everything cleared; the keypad
    // and the cursor keys in application mode, as full-screen programs have them, so that
    // every terminal sends its editing keys in the forms the key decoder knows (st's Delete
    // is otherwise ESC [ P, the Linux console's Pause). Plain bytes in static storage.
    static std::string_view enterBytes();
    // Asks for the terminal's cursor colour and cursor style, then for its primary device
    // attributes, which every terminal answers and answers last. The answers arrive with the
    // keys, for the key decoder. Nothing for the Linux console, which would show the
    // questions it does not know as text.
    static std::string_view queryBytes(TerminalKind kind);
    // What the answers call for while the program runs: a light cursor where the terminal's
    // own is too dark to see on the black screen.
    static std::string adoptBytes(const TerminalReplies& replies);
    // Whether the answered cursor colour would vanish on the black screen.
    static bool cursorTooDark(const TerminalReplies& replies);
    // Hands the terminal back as the shell expects it: the cursor style the terminal
    // reported, or where it did not, the style that kind of terminal starts with; the cursor
    // colour back where adoptBytes() changed it. The crash handler writes a copy made in
    // advance.
    static std::string leaveBytes(TerminalKind kind = TerminalKind::other,
                                  const TerminalReplies& replies = {});

    // The terminal's contents are unknown (resized, or given back to a shell and taken
    // again): the next render clears it and writes every cell.
    void invalidate();

    // The smallest terminal that shows the screen usefully: row 25 holds only the key line.
    static constexpr int minimumRows = 24;
    static constexpr int minimumColumns = screenColumns;

    // The terminal's size in rows and columns. A 24-row terminal shows rows 1-24 only; a
    // smaller one shows one line that asks for a bigger terminal, until it is big enough.
    void setTerminalSize(int rows, int columns);

    // The line shown on a terminal too small for the screen: the longest of its forms, from
    // the size needed and the size found down to the size needed alone, that fits the width
    // whole; empty when none does.
    static std::string tooSmallNotice(int rows, int columns);

    // The bytes that make the terminal show the frame. frame.cells must be set.
    std::string render(const Frame& frame);

  private:
    void renderTooSmallNotice();
    void replayScrolls(const ScrollLog& log);
    void shiftFront(int top, int bottom, int count, std::uint8_t fillAttribute);
    void eraseBeyondColumn80(int firstRow, int lastRow);
    void writeCell(int row, int column, Cell cell);
    void moveTo(int row, int column);
    void setPen(std::uint8_t attribute);
    void showCursor(const Frame& frame);
    void appendCsi(std::string_view parameters, char final);

    std::string out_;
    CellGrid front_{};
    bool frontKnown_ = false;
    std::optional<std::uint8_t> pen_;  // empty: unknown, or the terminal's default colours
    int cursorRow_ = 0;                // 0: unknown
    int cursorColumn_ = 0;
    std::optional<bool> cursorShown_;
    std::optional<CursorShape> cursorShape_;
    int visibleRows_ = screenRows;
    bool widerThanScreen_ = false;
    int terminalRows_ = screenRows;
    int terminalColumns_ = screenColumns;
    bool tooSmall_ = false;
    bool noticeShown_ = false;
};

}  // namespace doomtools::picbatch
