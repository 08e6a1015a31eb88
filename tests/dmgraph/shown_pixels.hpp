#pragma once
// What a drawing of half blocks shows, read back from the tests' terminal: two pixels a cell,
// the upper half of U+2580 in the foreground, the lower in the background, U+2584 the other
// way round, a blank both in the background; the terminal's default background is a hole.
// Pictures and the pixels expected are written as rows of letters, '.' for a hole.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/images.hpp"
#include "tests/support/vterm_screen.hpp"

namespace doomtools::dmgraph::test {

using Paint = picbatch::test::VtermScreen::Colour;
using ShownPixel = std::optional<Paint>;

Paint rgbPaint(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
Paint indexPaint(int index);

// An image of the letters' colours; '.' is a transparent pixel.
RgbImage imageOf(const std::vector<std::string>& rows, const std::map<char, Rgb>& legend);

struct ShownPixels {
    std::vector<std::vector<ShownPixel>> rows;  // two a line, `width` each
    std::vector<std::string> faults;  // a block in the default foreground, a foreign glyph...
};

// The bytes fed to a terminal of `columns` x `screenRows` as a terminal's line discipline
// passes them (each LF as CR LF), and the first `lines` lines read back, `width` cells each.
// A cell written past `width`, or one of those lines whose colours are not reset at its end,
// is a fault.
ShownPixels pixelsShown(std::string_view bytes, int columns, int screenRows, int lines, int width);

// The rows of letters as pixels, through `legend`; '.' a hole.
std::vector<std::vector<ShownPixel>> pixelsOf(const std::vector<std::string>& rows,
                                              const std::map<char, Paint>& legend);

// For messages: the pixels as rows of text.
std::string describe(const std::vector<std::vector<ShownPixel>>& rows);

}  // namespace doomtools::dmgraph::test
