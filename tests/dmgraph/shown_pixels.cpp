/*
 * Turns drawn output back into pixels, so that tests compare pictures instead of escape sequences.
 * The bytes are checked line by line for a colour reset, played into an emulated terminal, and
 * each cell read is split into an upper and a lower pixel. Irregularities are collected as faults
 * and reading goes on, so a test can report them beside the pixels. Other helpers build images and
 * expected pixels from rows of letters and print pixels for failure messages.
 */
#include "tests/dmgraph/shown_pixels.hpp"

#include <sstream>

namespace doomtools::dmgraph::test {
namespace {

using picbatch::test::VtermScreen;

constexpr char32_t upperHalf = 0x2580;
constexpr char32_t lowerHalf = 0x2584;

ShownPixel asPixel(const Paint& paint) {
    if (paint.kind == Paint::Kind::standard) return std::nullopt;
    return paint;
}

std::string text(const ShownPixel& pixel) {
    if (!pixel) return ".";
    std::ostringstream out;
    if (pixel->kind == Paint::Kind::indexed) {
        out << '#' << pixel->index;
    } else {
        // The components are widened to int because a stream would print std::uint8_t as a
        // character.
        out << '(' << int{pixel->red} << ',' << int{pixel->green} << ',' << int{pixel->blue} << ')';
    }
    return out.str();
}

}  // namespace

Paint rgbPaint(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Paint{Paint::Kind::rgb, 0, red, green, blue};
}

Paint indexPaint(int index) {
    return Paint{Paint::Kind::indexed, index, 0, 0, 0};
}

// Needs at least one row, and rows of equal length, since the width is taken from the first. A
// letter missing from the legend makes at() throw. Transparent pixels still get an entry,
// keyColour, so that pixels and transparent stay in step.
RgbImage imageOf(const std::vector<std::string>& rows, const std::map<char, Rgb>& legend) {
    RgbImage image;
    image.height = static_cast<int>(rows.size());
    image.width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows) {
        for (char letter : row) {
            image.transparent.push_back(letter == '.');
            image.pixels.push_back(letter == '.' ? keyColour : legend.at(letter));
        }
    }
    return image;
}

ShownPixels pixelsShown(std::string_view bytes, int columns, int screenRows, int lines, int width) {
    ShownPixels shown;
    std::string fed;
    std::size_t lineStart = 0;
    int lineEnds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') {
            fed += bytes[i];
            continue;
        }
        // Only the drawing's lines are checked; the caption and what follows may end without a
        // reset. The raw bytes are examined, because the screen keeps no trace of a reset.
        if (++lineEnds <= lines && !bytes.substr(lineStart, i - lineStart).ends_with("\033[0m")) {
            shown.faults.push_back("line " + std::to_string(lineEnds) +
                                   " ends without its colours reset");
        }
        // A bare LF would move the cursor down without returning it to the first column, and each
        // line would start where the last one ended.
        fed += "\r\n";
        lineStart = i + 1;
    }
    VtermScreen screen(screenRows, columns);
    screen.feed(fed);
    for (int line = 1; line <= lines; ++line) {
        std::vector<ShownPixel> upper;
        std::vector<ShownPixel> lower;
        for (int column = 1; column <= width; ++column) {
            VtermScreen::PaintedCell cell = screen.paintedCell(line, column);
            std::string where =
                " at line " + std::to_string(line) + ", column " + std::to_string(column);
            if (cell.character == upperHalf || cell.character == lowerHalf) {
                // The fault is recorded, but the pixel is still added, as a hole.
                if (cell.foreground.kind == Paint::Kind::standard)
                    shown.faults.push_back("a block in the default foreground" + where);
                bool up = cell.character == upperHalf;
                upper.push_back(asPixel(up ? cell.foreground : cell.background));
                lower.push_back(asPixel(up ? cell.background : cell.foreground));
            } else if (cell.character == ' ' || cell.character == 0) {
                upper.push_back(asPixel(cell.background));
                lower.push_back(asPixel(cell.background));
            } else {
                shown.faults.push_back("the character U+" + std::to_string(cell.character) + where);
                // Two holes stand in for the unreadable cell, so that the columns after it keep
                // their places.
                upper.emplace_back();
                lower.emplace_back();
            }
        }
        // Looks at the one column after the drawing, which exists only if the drawing is narrower
        // than the screen.
        if (width < columns && screen.paintedCell(line, width + 1).character != 0)
            shown.faults.push_back("a cell written past the drawing at line " +
                                   std::to_string(line));
        // Screen line n becomes rows 2n - 2 and 2n - 1, counted from 0.
        shown.rows.push_back(std::move(upper));
        shown.rows.push_back(std::move(lower));
    }
    return shown;
}

std::vector<std::vector<ShownPixel>> pixelsOf(const std::vector<std::string>& rows,
                                              const std::map<char, Paint>& legend) {
    std::vector<std::vector<ShownPixel>> pixels;
    for (const std::string& row : rows) {
        std::vector<ShownPixel> line;
        for (char letter : row) {
            line.push_back(letter == '.' ? ShownPixel{} : ShownPixel{legend.at(letter)});
        }
        pixels.push_back(std::move(line));
    }
    return pixels;
}

std::string describe(const std::vector<std::vector<ShownPixel>>& rows) {
    std::string out;
    for (const std::vector<ShownPixel>& row : rows) {
        for (const ShownPixel& pixel : row) out += text(pixel) + ' ';
        out += '\n';
    }
    return out;
}

}  // namespace doomtools::dmgraph::test
