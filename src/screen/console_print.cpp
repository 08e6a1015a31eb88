// The print path: items and the fit rule, the codes that act, glyphs, the new line that
// scrolls the window, and the plain characters of standard output.

#include <algorithm>

#include "screen/console.hpp"
#include "screen/number_format.hpp"

namespace doomtools::picbatch {
namespace {

// The codes that move the print position, clear or beep instead of showing their glyph.
constexpr std::array<bool, 256> actingCodes = [] {
    std::array<bool, 256> acts{};
    for (int code : {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}) acts[code] = true;
    return acts;
}();

bool acts(char code) {
    return actingCodes[static_cast<std::uint8_t>(code)];
}

bool isLineEnd(char code) {
    return code == '\n' || code == '\r';
}

}  // namespace

void Console::write(std::string_view text) {
    fitItem(text);
    printChars(text);
}

void Console::writeLine(std::string_view text) {
    write(text);
    endLine();
}

void Console::writeNumber(float value) {
    write(formatNumber(value));
}

void Console::writeRaw(std::string_view text) {
    printChars(text);
}

void Console::endLine() {
    printChars("\r");
}

void Console::newLine() {
    column_ = 1;
    if (row_ < windowBottom) {
        ++row_;
        return;
    }
    // Row 25 lies below the window: a new line from there lands on row 24 like one from 24.
    row_ = windowBottom;
    shiftRows(1, windowBottom, 1, attribute_);
}

void Console::writeGlyph(std::uint8_t code) {
    putGlyph(code);
}

void Console::fitItem(std::string_view text) {
    // In the pending wrap the room is 0, so any non-empty item starts on a new row.
    auto room = static_cast<std::size_t>(screenColumns + 1 - column_);
    if (!text.empty() && column_ != 1 && text.size() > room) newLine();
}

void Console::printChars(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (acts(text[at])) {
            actOn(static_cast<std::uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (column_ > screenColumns) newLine();
        // Copy the run of glyphs that fits in the rest of the row in one go.
        auto& cells = cells_[row_ - 1];
        int column = column_ - 1;
        std::size_t end =
            std::min(text.size(), at + static_cast<std::size_t>(screenColumns - column));
        for (; at < end && !acts(text[at]); ++at) {
            cells[column++] = Cell{static_cast<std::uint8_t>(text[at]), attribute_};
        }
        column_ = column + 1;
    }
    sendToPrinter(text);
}

void Console::actOn(std::uint8_t code) {
    switch (code) {
        case 7:
            beep();
            break;
        case 9:
            tabulate();
            break;
        case 10:
        case 13:
            newLine();
            break;
        case 11:
            row_ = 1;
            column_ = 1;
            break;
        case 12:
            clearScreen();
            break;
        case 28:
            cursorRight();
            break;
        case 29:
            cursorLeft();
            break;
        case 30:
            if (row_ > 1) --row_;
            break;
        case 31:
            if (row_ < windowBottom) ++row_;
            break;
        default:
            break;
    }
}

void Console::putGlyph(std::uint8_t code) {
    if (column_ > screenColumns) newLine();
    cells_[row_ - 1][column_ - 1] = Cell{code, attribute_};
    ++column_;
}

void Console::tabulate() {
    do {
        putGlyph(' ');
    } while (column_ <= screenColumns && (column_ - 1) % 8 != 0);
}

// The cursor moves treat a pending wrap as column 80, where the cursor is shown.
void Console::cursorRight() {
    int column = std::min(column_, screenColumns);
    if (column < screenColumns) {
        column_ = column + 1;
    } else if (row_ < windowBottom) {
        ++row_;
        column_ = 1;
    } else {
        column_ = screenColumns;  // the bottom row does not scroll for a cursor move
    }
}

void Console::cursorLeft() {
    int column = std::min(column_, screenColumns);
    if (column > 1) {
        column_ = column - 1;
    } else if (row_ > 1) {
        --row_;
        column_ = screenColumns;
    } else {
        column_ = 1;
    }
}

void Console::sendToPrinter(std::string_view text) {
    if (!printerEcho_ || !printer_ || text.empty()) return;
    if (std::none_of(text.begin(), text.end(), isLineEnd)) {
        printer_(text);
        return;
    }
    openAcceptedRow_ = 0;
    Text echoed;
    echoed.reserve(text.size() + 8);
    for (char code : text) {
        if (isLineEnd(code)) {
            echoed += "\r\n";
        } else {
            echoed += code;
        }
    }
    printer_(echoed);
}

void writeTeletype(Console& console, std::string_view text) {
    // Standard output does not pass through the console's printer echo.
    const bool echo = console.printerEcho();
    console.setPrinterEcho(false);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) console.writeRaw(text.substr(start, end - start));
        if (end < text.size()) {
            // Carriage returns only pair with the line feed that follows them.
            if (text[end] == '\n') console.endLine();
            ++end;
        }
        start = end;
    }
    console.setPrinterEcho(echo);
}

}  // namespace doomtools::picbatch
