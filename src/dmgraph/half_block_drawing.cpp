#include "dmgraph/half_block_drawing.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace doomtools::dmgraph {
namespace {

// The origin's marks are drawn in the key colour: no palette of the game holds it and a
// picture file's pixels of it are read as holes, so a mark is never a pixel of the picture.
constexpr Rgb markColour = keyColour;

// The marks run one pixel past the picture on every side, so that the origin's row and column
// show even where the picture is opaque from edge to edge, as a sprite is down its middle.
constexpr int markMargin = 1;

constexpr std::string_view upperHalfBlock = "\u2580";
constexpr std::string_view lowerHalfBlock = "\u2584";
constexpr std::string_view reset = "\033[0m";
constexpr std::string_view defaultForeground = "39";
constexpr std::string_view defaultBackground = "49";

using Pixel = std::optional<Rgb>;  // none: a hole

// The part of the plane drawn: the picture and, when it lies near enough, its origin.
struct Region {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

bool withinReach(int position, int size) {
    return position >= -originReach && position < size + originReach;
}

// Whole-number scaling along one side: `up` cells for each pixel, or one cell for `down`
// pixels, its pixel the one nearest the cell's middle (the lower of two equally near).
struct Scale {
    int up = 1;
    int down = 1;
    int cells(int pixels) const { return up > 1 ? pixels * up : (pixels + down - 1) / down; }
    int source(int cell, int pixels) const {
        if (up > 1) return cell / up;
        return std::min(cell * down + (down - 1) / 2, pixels - 1);
    }
    // Whether the cell is drawn from, or for, the block of pixels that holds `pixel`.
    bool covers(int cell, int pixel) const {
        return up > 1 ? cell / up == pixel : cell == pixel / down;
    }
};

Scale scaleFor(int width, const DrawingRequest& request) {
    const int columns = std::max(request.columns, 1);
    Scale scale;
    if (width > columns) {
        scale.down = (width + columns - 1) / columns;
        return scale;
    }
    scale.up = std::clamp(columns / width, 1, std::max(request.scaleUp, 1));
    return scale;
}

// The pixels to draw, after scaling and with the marks on them, each worked out when it is
// drawn: an enlarged picture costs no memory beyond its output.
class Grid {
  public:
    Grid(const RgbImage& image, const Region& region, const Scale& scale,
         std::optional<PictureOffsets> origin)
        : image_(image),
          region_(region),
          scale_(scale),
          origin_(origin),
          width_(scale.cells(region.width)),
          height_(scale.cells(region.height)) {}

    int width() const { return width_; }
    int height() const { return height_; }

    // None for a hole, and for the row below an odd height.
    Pixel at(int x, int y) const {
        if (y >= height_) return std::nullopt;
        const int pictureX = region_.left + scale_.source(x, region_.width);
        const int pictureY = region_.top + scale_.source(y, region_.height);
        Pixel pixel;
        if (pictureX >= 0 && pictureX < image_.width && pictureY >= 0 && pictureY < image_.height) {
            std::size_t i =
                static_cast<std::size_t>(pictureY) * static_cast<std::size_t>(image_.width) +
                static_cast<std::size_t>(pictureX);
            if (image_.transparent.empty() || !image_.transparent[i]) pixel = image_.pixels[i];
        }
        if (!origin_) return pixel;
        const bool markColumn = scale_.covers(x, origin_->left - region_.left);
        const bool markRow = scale_.covers(y, origin_->top - region_.top);
        // The origin itself shows over the picture; its row and column only through it.
        if ((markRow && markColumn) || ((markRow || markColumn) && !pixel)) return markColour;
        return pixel;
    }

  private:
    const RgbImage& image_;
    Region region_;
    Scale scale_;
    std::optional<PictureOffsets> origin_;
    int width_;
    int height_;
};

// The colours the terminal is asked for, as SGR parameters, and the writing of them: only a
// parameter that differs from what the line already has is sent.
class LineWriter {
  public:
    LineWriter(ColourMode mode, std::string& out) : mode_(mode), out_(out) {}

    void cell(Pixel upper, Pixel lower) {
        if (!upper && !lower) {
            paint(std::nullopt, defaultBackground);
            out_ += ' ';
        } else if (!upper) {
            paint(foreground(*lower), defaultBackground);
            out_ += lowerHalfBlock;
        } else if (!lower) {
            paint(foreground(*upper), defaultBackground);
            out_ += upperHalfBlock;
        } else if (mode_ == ColourMode::console16 && lowerIsBetterInFront(*upper, *lower)) {
            paint(foreground(*lower), background(*upper));
            out_ += lowerHalfBlock;
        } else {
            paint(foreground(*upper), background(*lower));
            out_ += upperHalfBlock;
        }
    }

    void end() {
        out_ += reset;
        out_ += '\n';
    }

  private:
    // The console draws only its dark 8 colours behind a glyph: a cell whose lower pixel is
    // bright is nearer its colours as the lower half block, the lower pixel in front.
    static bool lowerIsBetterInFront(Rgb upper, Rgb lower) {
        auto error = [](Rgb front, Rgb back) {
            return consoleMiss(front, 16) + consoleMiss(back, 8);
        };
        return error(lower, upper) < error(upper, lower);
    }

    std::string foreground(Rgb colour) const {
        switch (mode_) {
            case ColourMode::console16: {
                int index = nearestConsoleColour(colour, 16);
                return std::to_string(index < 8 ? 30 + index : 90 + index - 8);
            }
            case ColourMode::xterm256:
                return "38;5;" + std::to_string(nearestXtermColour(colour));
            case ColourMode::direct:
                break;
        }
        return "38;2;" + rgbParameters(colour);
    }
    std::string background(Rgb colour) const {
        switch (mode_) {
            case ColourMode::console16:
                return std::to_string(40 + nearestConsoleColour(colour, 8));
            case ColourMode::xterm256:
                return "48;5;" + std::to_string(nearestXtermColour(colour));
            case ColourMode::direct:
                break;
        }
        return "48;2;" + rgbParameters(colour);
    }
    static std::string rgbParameters(Rgb colour) {
        return std::to_string(colour.red) + ';' + std::to_string(colour.green) + ';' +
               std::to_string(colour.blue);
    }

    // A blank cell shows only its background, so its foreground is left as it is.
    void paint(std::optional<std::string> front, std::string_view back) {
        std::string parameters;
        if (front && *front != foreground_) {
            parameters = *front;
            foreground_ = *front;
        }
        if (back != background_) {
            if (!parameters.empty()) parameters += ';';
            parameters += back;
            background_ = back;
        }
        if (!parameters.empty()) out_ += "\033[" + parameters + "m";
    }

    ColourMode mode_;
    std::string& out_;
    std::string foreground_{defaultForeground};
    std::string background_{defaultBackground};
};

}  // namespace

Drawing drawPicture(const RgbImage& image, const DrawingRequest& request) {
    Region region{0, 0, image.width, image.height};
    std::optional<PictureOffsets> origin;
    if (request.origin && withinReach(request.origin->left, image.width) &&
        withinReach(request.origin->top, image.height)) {
        origin = request.origin;
        const int right = std::max(image.width, origin->left + 1);
        const int bottom = std::max(image.height, origin->top + 1);
        region.left = std::min(0, origin->left) - markMargin;
        region.top = std::min(0, origin->top) - markMargin;
        region.width = right + markMargin - region.left;
        region.height = bottom + markMargin - region.top;
    }
    const Scale scale = scaleFor(region.width, request);
    const Grid grid(image, region, scale, origin);

    Drawing drawing;
    drawing.scaleUp = scale.up;
    drawing.scaleDown = scale.down;
    drawing.originDrawn = origin.has_value();
    for (int y = 0; y < grid.height(); y += 2) {
        LineWriter line(request.mode, drawing.lines);
        for (int x = 0; x < grid.width(); ++x) line.cell(grid.at(x, y), grid.at(x, y + 1));
        line.end();
    }
    return drawing;
}

}  // namespace doomtools::dmgraph
