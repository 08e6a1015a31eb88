#include "screen/console.hpp"

#include <algorithm>
#include <string>

#include "base/run_error.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::size_t maxScrollEvents = 64;
constexpr int keyLineFieldWidth = 8;

}  // namespace

Console::Console() = default;

void Console::selectTextMode() {
    // Our screen is a mode of its own: once in force, selecting it again must leave the
    // screen, the colours and the print position alone (the restart relies on it).
    if (textModeSelected_) return;
    textModeSelected_ = true;
    foreground_ = colours::lightGrey;
    background_ = colours::black;
    attribute_ = lightGreyOnBlack;
    clearScreen();
}

void Console::clearScreen() {
    for (int row = 1; row <= windowBottom; ++row) fillRow(row, attribute_);
    if (keyLineShown_) {
        drawKeyLine();
    } else {
        fillRow(screenRows, attribute_);
    }
    row_ = 1;
    column_ = 1;
    // Every cell is new: replaying earlier scrolls would only move rows about to be repainted.
    scrollLog_ = {};
}

void Console::setColours(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        raiseError(illegalFunctionCall);
    }
    foreground_ = foreground;
    background_ = background;
    attribute_ = attributeOfColourNumbers(foreground, background);
}

void Console::positionCursor(int row, int column) {
    int lastRow = keyLineShown_ ? windowBottom : screenRows;
    if (row < 1 || row > lastRow || column < 1 || column > screenColumns) {
        raiseError(illegalFunctionCall);
    }
    if (openAcceptedRow_ != 0 && row != openAcceptedRow_) {
        openAcceptedRow_ = 0;
        if (printerEcho_ && printer_) printer_("\r\n");
    }
    row_ = row;
    column_ = column;
}

void Console::setCursor(bool visible, CursorShape shape) {
    cursorVisible_ = visible;
    cursorShape_ = shape;
}

void Console::toggleKeyLine() {
    keyLineShown_ = !keyLineShown_;
    if (keyLineShown_) {
        drawKeyLine();
    } else {
        fillRow(screenRows, attribute_);
    }
}

void Console::beep() {
    ++beeps_;
}

void Console::releaseForChild() {
    setCursor(true, CursorShape::underline);
}

void Console::reclaimFromChild(int row, int column) {
    row_ = std::clamp(row, 1, screenRows);
    column_ = std::clamp(column, 1, screenColumns);
    cursorVisible_ = false;
    // Our output must continue inside the window; row 25 never scrolls.
    if (row_ == screenRows) newLine();
}

void Console::restoreAtExit() {
    if (keyLineShown_) {
        keyLineShown_ = false;
        fillRow(screenRows, attribute_);
    }
    setCursor(true, CursorShape::underline);
}

Text Console::rowText(int row) const {
    Text text(screenColumns, ' ');
    const auto& cells = cells_[row - 1];
    for (int column = 0; column < screenColumns; ++column) {
        text[column] = static_cast<char>(cells[column].code);
    }
    return text;
}

ScrollLog Console::takeScrollLog() {
    return std::exchange(scrollLog_, {});
}

int Console::takeBeeps() {
    return std::exchange(beeps_, 0);
}

void Console::echoToPrinter(std::string_view text) {
    if (!printerEcho_ || !printer_) return;
    printer_(text);
    openAcceptedRow_ = row_;
}

void Console::putCell(int row, int column, Cell cell) {
    // A terminal emulator never reports cells outside its own 80 x 25 grid; guard anyway.
    if (row < 1 || row > screenRows || column < 1 || column > screenColumns) return;
    cells_[row - 1][column - 1] = cell;
}

void Console::scrollRows(int top, int bottom, int count, std::uint8_t fillAttribute) {
    if (top < 1 || bottom > screenRows || top > bottom) return;
    shiftRows(top, bottom, count, fillAttribute);
}

void Console::fillRow(int row, std::uint8_t attribute) {
    cells_[row - 1].fill(Cell{' ', attribute});
}

void Console::drawKeyLine() {
    // No function key has a text of its own here, so each field shows just its number.
    fillRow(screenRows, attribute_);
    auto& cells = cells_[screenRows - 1];
    for (int key = 1; key <= 10; ++key) {
        std::string label = std::to_string(key);
        int column = (key - 1) * keyLineFieldWidth;
        for (char digit : label) {
            cells[column++] = Cell{static_cast<std::uint8_t>(digit), attribute_};
        }
    }
}

void Console::shiftRows(int top, int bottom, int count, std::uint8_t fillAttribute) {
    int height = bottom - top + 1;
    int shift = std::clamp(count, -height, height);
    if (shift == 0) return;
    auto first = cells_.begin() + (top - 1);
    auto last = cells_.begin() + bottom;
    if (shift > 0) {
        std::move(first + shift, last, first);
        for (int row = bottom - shift + 1; row <= bottom; ++row) fillRow(row, fillAttribute);
    } else {
        std::move_backward(first, last + shift, last);
        for (int row = top; row < top - shift; ++row) fillRow(row, fillAttribute);
    }
    recordScroll(ScrollEvent{top, bottom, shift, fillAttribute});
}

void Console::recordScroll(ScrollEvent event) {
    if (scrollLog_.overflowed) return;
    auto& events = scrollLog_.events;
    if (!events.empty()) {
        // Two scrolls of one region in one direction add up: a log of many lines becomes one
        // event per frame.
        ScrollEvent& last = events.back();
        if (last.top == event.top && last.bottom == event.bottom &&
            last.fillAttribute == event.fillAttribute && (last.count > 0) == (event.count > 0)) {
            int height = event.bottom - event.top + 1;
            last.count = std::clamp(last.count + event.count, -height, height);
            return;
        }
    }
    if (events.size() == maxScrollEvents) {
        scrollLog_.overflowed = true;
        return;
    }
    events.push_back(event);
}

}  // namespace doomtools::picbatch
