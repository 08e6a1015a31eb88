#pragma once
// The checks on the 80 x 25 model that every target drawing into it makes after each step:
// the print position on the screen, and every cell a glyph and an attribute that something
// given to the console could have put there.

#include <array>
#include <cstdint>

#include "breach.hpp"
#include "screen/console.hpp"

namespace doomtools::picbatch::fuzz {

// Which codes and attributes may stand in a cell: what the screen started with, plus what the
// target has handed to the console.
class CellAlphabet {
  public:
    CellAlphabet() {
        allowGlyph(' ');
        allowAttribute(lightGreyOnBlack);
    }
    void allowGlyph(std::uint8_t code) { glyphs_[code] = true; }
    void allowAttribute(std::uint8_t attribute) { attributes_[attribute] = true; }

    void check(const Console& console) const {
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const Cell& cell = console.cell(row, column);
                require(glyphs_[cell.code], "a glyph nothing put there");
                require(attributes_[cell.attribute], "an attribute never in force");
            }
        }
    }

  private:
    std::array<bool, 256> glyphs_{};
    std::array<bool, 256> attributes_{};
};

// Column 81 is the pending wrap after a glyph in column 80.
inline void checkPrintPosition(const Console& console) {
    require(console.row() >= 1 && console.row() <= screenRows, "the print row off the screen");
    require(console.column() >= 1 && console.column() <= screenColumns + 1,
            "the print column off the screen");
}

// Every scroll since the last look moved rows inside rows 1 to lastRow by at most their
// number, as the renderer replays them on the real terminal.
inline void checkScrolls(Console& console, int lastRow) {
    const ScrollLog log = console.takeScrollLog();
    for (const ScrollEvent& event : log.events) {
        require(event.top >= 1 && event.bottom <= lastRow && event.top <= event.bottom,
                "a scroll outside its rows");
        const int height = event.bottom - event.top + 1;
        require(event.count != 0 && event.count >= -height && event.count <= height,
                "a scroll by more rows than it has");
    }
}

}  // namespace doomtools::picbatch::fuzz
