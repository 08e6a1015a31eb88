#include "screen/frame_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "base/cp437.hpp"
#include "screen/pc_colours.hpp"

namespace doomtools::picbatch {
namespace {

// Bright text takes its own codes, 90-97, rather than bold: some terminals show bold as a
// heavier font, not a brighter colour.
int foregroundCode(std::uint8_t attribute) {
    const int colour = terminalColourOf(textColourOf(attribute));
    return isBright(colour) ? 90 + colour - brightHalf : 30 + colour;
}

// Backgrounds are 0-7 only: the attribute has three bits for them.
int backgroundCode(std::uint8_t attribute) {
    return 40 + terminalColourOf(backgroundOf(attribute));
}

void appendParameter(std::string& parameters, int value) {
    if (!parameters.empty()) parameters += ';';
    parameters += std::to_string(value);
}

}  // namespace

std::string_view FrameWriter::enterBytes() {
    // The clear runs in the terminal's own colours: the screen's cells are all written by the
    // first render, in their own colours, and what lies outside them stays the terminal's.
    return "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[r\x1b[H\x1b[2J\x1b[?1h\x1b=";
}

std::string_view FrameWriter::queryBytes(TerminalKind kind) {
    if (kind == TerminalKind::linuxConsole) return "";
    // OSC 12 ?, DECRQSS for DECSCUSR, DA1.
    return "\x1b]12;?\x1b\\\x1bP$q q\x1b\\\x1b[c";
}

bool FrameWriter::cursorTooDark(const TerminalReplies& replies) {
    if (!replies.cursorColour) return false;
    const ReportedColour& colour = *replies.cursorColour;
    // Brightness as the eye weighs the three parts; the PC's dark grey (85) still shows.
    const int brightness = (299 * colour.red + 587 * colour.green + 114 * colour.blue) / 1000;
    return brightness < 64;
}

std::string FrameWriter::adoptBytes(const TerminalReplies& replies) {
    // The PC's cursor takes the light grey of its text.
    if (cursorTooDark(replies)) return "\x1b]12;rgb:aa/aa/aa\x1b\\";
    return "";
}

std::string FrameWriter::leaveBytes(TerminalKind kind, const TerminalReplies& replies) {
    std::string bytes = "\x1b[0m\x1b[r";
    if (replies.cursorStyle) {
        bytes += "\x1b[" + std::to_string(*replies.cursorStyle) + " q";
    } else if (kind == TerminalKind::st || kind == TerminalKind::rxvt) {
        // Neither answers the question, and for both 0 is a blinking block (st's config.def.h,
        // urxvt(7)); both ship with a steady block.
        bytes += "\x1b[2 q";
    } else if (kind != TerminalKind::linuxConsole) {
        // 0 is what VTE reports as its style while nothing set another: its own. xterm,
        // for which 0 is a blinking block, answers the question.
        bytes += "\x1b[0 q";
    }
    bytes += "\x1b[?25h\x1b[?7h\x1b[?1l\x1b>";
    if (cursorTooDark(replies)) {
        if (kind == TerminalKind::rxvt) {
            // rxvt has no OSC 112: the colour it reported is set again.
            const ReportedColour& colour = *replies.cursorColour;
            char colourName[32];
            std::snprintf(colourName, sizeof colourName, "rgb:%02x/%02x/%02x", colour.red,
                          colour.green, colour.blue);
            bytes += std::string("\x1b]12;") + colourName + "\x1b\\";
        } else {
            bytes += "\x1b]112\x1b\\";
        }
    }
    bytes += "\x1b[?1049l";
    return bytes;
}

void FrameWriter::invalidate() {
    frontKnown_ = false;
    pen_.reset();
    cursorRow_ = cursorColumn_ = 0;
    cursorShown_.reset();
    cursorShape_.reset();
    noticeShown_ = false;
}

void FrameWriter::setTerminalSize(int rows, int columns) {
    if (rows == terminalRows_ && columns == terminalColumns_) return;
    terminalRows_ = rows;
    terminalColumns_ = columns;
    visibleRows_ = std::min(rows, screenRows);
    widerThanScreen_ = columns > screenColumns;
    tooSmall_ = rows < minimumRows || columns < minimumColumns;
    invalidate();
}

std::string FrameWriter::tooSmallNotice(int rows, int columns) {
    // A number cut short would tell a wrong size, so a narrow terminal gets a shorter whole
    // form instead: the longest that fits, and nothing where not even the needed size does.
    const std::string needed = std::to_string(minimumColumns) + " x " + std::to_string(minimumRows);
    const std::string forms[] = {
        "picbatch needs a terminal of at least " + needed + "; this one is " +
            std::to_string(columns) + " x " + std::to_string(rows),
        "picbatch needs a terminal of at least " + needed,
        "picbatch needs " + needed,
        "needs " + needed,
        needed,
    };
    for (const std::string& form : forms) {
        if (static_cast<int>(form.size()) <= columns) return form;
    }
    return "";
}

std::string FrameWriter::render(const Frame& frame) {
    out_.clear();
    if (tooSmall_) {
        // A cut screen would mislead: typing at its last visible column overwrites that
        // column. The model goes on changing; the front stays unknown, so the first frame
        // after growing back writes every cell.
        if (!noticeShown_) renderTooSmallNotice();
        out_.append(static_cast<std::size_t>(std::clamp(frame.beeps, 0, maxBellsPerFrame)), '\a');
        return std::move(out_);
    }
    if (!frontKnown_) {
        appendCsi("0", 'm');
        appendCsi("", 'r');
        appendCsi("2", 'J');
    } else if (!frame.scrolls.overflowed) {
        // A log that overflowed lost the order of its scrolls; comparing every cell is
        // still right, only dearer.
        replayScrolls(frame.scrolls);
    }

    // The PC screen is 80 x 25 whatever the terminal's size: it sits in the top-left corner,
    // and the cells right of column 80 or below row 25 belong to no screen cell, so they are
    // never written and stay blank from the clear.
    const CellGrid& cells = *frame.cells;
    for (int row = 1; row <= visibleRows_; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& cell = cells[row - 1][column - 1];
            if (!frontKnown_ || front_[row - 1][column - 1] != cell) writeCell(row, column, cell);
        }
    }
    frontKnown_ = true;

    showCursor(frame);
    out_.append(static_cast<std::size_t>(std::clamp(frame.beeps, 0, maxBellsPerFrame)), '\a');
    return std::move(out_);
}

void FrameWriter::renderTooSmallNotice() {
    appendCsi("0", 'm');
    appendCsi("", 'r');
    appendCsi("2", 'J');
    pen_.reset();
    if (cursorShown_ != false) {
        appendCsi("?25", 'l');
        cursorShown_ = false;
    }
    const std::string notice = tooSmallNotice(terminalRows_, terminalColumns_);
    const int row = std::max((terminalRows_ + 1) / 2, 1);
    const int column = (terminalColumns_ - static_cast<int>(notice.size())) / 2 + 1;
    std::string position;
    appendParameter(position, row);
    appendParameter(position, std::max(column, 1));
    appendCsi(position, 'H');
    out_ += notice;
    cursorRow_ = cursorColumn_ = 0;
    noticeShown_ = true;
}

// Every line end at the bottom of the text window scrolls rows 1-24, so the log would
// repaint 23 rows per line. The terminal's own scrolling moves them for a few bytes; the
// front grid moves the same way, and the cell comparison then writes only the new lines.
void FrameWriter::replayScrolls(const ScrollLog& log) {
    bool regionSet = false;
    for (const ScrollEvent& event : log.events) {
        const int top = std::max(event.top, 1);
        const int bottom = std::min(event.bottom, visibleRows_);
        if (top > bottom || event.count == 0) continue;
        const int lines = std::min(std::abs(event.count), bottom - top + 1);

        std::string region;
        appendParameter(region, top);
        appendParameter(region, bottom);
        appendCsi(region, 'r');  // also homes the cursor
        regionSet = true;
        cursorRow_ = cursorColumn_ = 0;
        // The terminal fills the freed lines with the current background.
        setPen(event.fillAttribute);
        appendCsi(lines == 1 ? "" : std::to_string(lines), event.count > 0 ? 'S' : 'T');

        const int signedLines = event.count > 0 ? lines : -lines;
        shiftFront(top, bottom, signedLines, event.fillAttribute);
        if (widerThanScreen_) {
            if (signedLines > 0)
                eraseBeyondColumn80(bottom - lines + 1, bottom);
            else
                eraseBeyondColumn80(top, top + lines - 1);
        }
    }
    if (regionSet) {
        appendCsi("", 'r');
        cursorRow_ = cursorColumn_ = 0;
    }
}

void FrameWriter::shiftFront(int top, int bottom, int count, std::uint8_t fillAttribute) {
    const auto first = front_.begin() + (top - 1);
    const auto last = front_.begin() + bottom;
    std::array<Cell, screenColumns> blank;
    blank.fill(Cell{' ', fillAttribute});
    if (count > 0) {
        std::move(first + count, last, first);
        std::fill(last - count, last, blank);
    } else {
        std::move_backward(first, last + count, last);
        std::fill(first, first - count, blank);
    }
}

// A terminal wider than the screen scrolls its whole width, and a freed line takes the
// fill background right across. Outside the screen it must stay as the clear left it.
void FrameWriter::eraseBeyondColumn80(int firstRow, int lastRow) {
    appendCsi("0", 'm');
    pen_.reset();
    for (int row = firstRow; row <= lastRow; ++row) {
        std::string position;
        appendParameter(position, row);
        appendParameter(position, screenColumns + 1);
        appendCsi(position, 'H');
        appendCsi("", 'K');
    }
    cursorRow_ = cursorColumn_ = 0;
}

void FrameWriter::writeCell(int row, int column, Cell cell) {
    moveTo(row, column);
    setPen(cell.attribute);
    // Every code, the control codes included, goes out as its glyph: a raw control byte
    // would act on the terminal instead of showing.
    out_ += cp437ToUtf8(cell.code);
    front_[row - 1][column - 1] = cell;
    // After column 80 the terminal's cursor stays there on an 80-column terminal and moves
    // on a wider one; the next write positions it explicitly.
    cursorColumn_ = column < screenColumns ? column + 1 : 0;
}

void FrameWriter::moveTo(int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    std::string parameters;
    if (row == cursorRow_ && cursorColumn_ != 0 && column > cursorColumn_) {
        const int distance = column - cursorColumn_;
        if (distance > 1) appendParameter(parameters, distance);
        appendCsi(parameters, 'C');
    } else {
        if (row != 1 || column != 1) appendParameter(parameters, row);
        if (column != 1) appendParameter(parameters, column);
        appendCsi(parameters, 'H');
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void FrameWriter::setPen(std::uint8_t attribute) {
    if (pen_ == attribute) return;
    std::string parameters;
    if (!pen_) {
        appendParameter(parameters, 0);
        appendParameter(parameters, foregroundCode(attribute));
        appendParameter(parameters, backgroundCode(attribute));
        if (blinks(attribute)) appendParameter(parameters, 5);
    } else {
        const std::uint8_t old = *pen_;
        if (foregroundCode(old) != foregroundCode(attribute))
            appendParameter(parameters, foregroundCode(attribute));
        if (backgroundCode(old) != backgroundCode(attribute))
            appendParameter(parameters, backgroundCode(attribute));
        if (blinks(old) != blinks(attribute))
            appendParameter(parameters, blinks(attribute) ? 5 : 25);
    }
    appendCsi(parameters, 'm');
    pen_ = attribute;
}

void FrameWriter::showCursor(const Frame& frame) {
    // A cursor on row 25 of a 24-row terminal has nowhere to show.
    const bool shown =
        frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= visibleRows_;
    if (shown) {
        if (cursorShape_ != frame.cursorShape) {
            // The terminal has no half-height block: the insert cursor is a blinking full
            // block, the overwrite cursor a blinking underline, both as the PC blinks them.
            appendCsi(frame.cursorShape == CursorShape::underline ? "3 " : "1 ", 'q');
            cursorShape_ = frame.cursorShape;
        }
        moveTo(frame.cursorRow, std::clamp(frame.cursorColumn, 1, screenColumns));
    }
    if (cursorShown_ != shown) {
        appendCsi("?25", shown ? 'h' : 'l');
        cursorShown_ = shown;
    }
}

void FrameWriter::appendCsi(std::string_view parameters, char final) {
    out_ += "\x1b[";
    out_ += parameters;
    out_ += final;
}

}  // namespace doomtools::picbatch

namespace doomtools::picbatch {
namespace {

// TERM names a terminal and its variant after a dash (st-256color, rxvt-unicode-256color), or
// for screen the terminal outside after a dot (screen.xterm-256color).
bool namesFamily(std::string_view term, std::string_view family) {
    if (!term.starts_with(family)) return false;
    return term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.';
}

}  // namespace

TerminalKind terminalKindOf(std::string_view term) {
    if (namesFamily(term, "linux")) return TerminalKind::linuxConsole;
    if (namesFamily(term, "st") || namesFamily(term, "stterm")) return TerminalKind::st;
    if (namesFamily(term, "rxvt")) return TerminalKind::rxvt;
    if (namesFamily(term, "tmux") || namesFamily(term, "screen")) return TerminalKind::multiplexer;
    return TerminalKind::other;
}

}  // namespace doomtools::picbatch
