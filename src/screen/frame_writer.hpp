#pragma once
// Turns frames of the screen model into the bytes that bring a terminal up to date. It keeps
// its own copy of what the terminal shows (the front grid, the pen, the cursor) and writes
// only what differs. It does no input or output itself: the caller sends the bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/frame.hpp"

namespace picbatch {

class FrameWriter {
  public:
    // A bell is a short sound; a burst of beeps in one frame is capped so that a loop that
    // beeps fast cannot keep the terminal ringing long after the screen moved on.
    static constexpr int maxBellsPerFrame = 3;

    // Takes the terminal for the program's screen: alternate screen, no autowrap (writing
    // column 80 must never scroll the terminal), cursor hidden, everything cleared.
    static std::string_view enterBytes();
    // Hands the terminal back as the shell expects it. Plain bytes, kept in static storage,
    // so that a crash handler may write them too.
    static std::string_view leaveBytes();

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

}  // namespace picbatch
