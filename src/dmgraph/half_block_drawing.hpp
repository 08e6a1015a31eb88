#pragma once
// A picture drawn as terminal text: each character cell two pixels, one above the other, as
// the two halves of a block glyph in their colours. Bytes only: the caller writes them.

#include <optional>
#include <string>

#include "dmgraph/terminal_colours.hpp"
#include "pictures/images.hpp"
#include "pictures/picture_files.hpp"

namespace doomtools::dmgraph {

// How far outside the picture, in pixels, an origin may lie and still be drawn. A sprite's
// lies at its feet or a little beyond: in freedoom2.wad at most 34 pixels out (the arch-vile's
// fire, the hanging bodies over the floor they hang above). A weapon sprite's offsets place it
// on the screen, and put its origin 68 to 273 pixels out for 47 of its 49 frames.
inline constexpr int originReach = 64;

struct DrawingRequest {
    ColourMode mode = ColourMode::direct;
    int columns = 80;  // the terminal's width: no line may be longer
    int scaleUp = 1;   // each pixel this many cells wide and half-cells high, if it fits
    // The origin to mark: the pixel this far right of and below the top left, and its row
    // and column where the picture is transparent and in a margin of one pixel around it.
    std::optional<PictureOffsets> origin;
};

struct Drawing {
    std::string lines;         // one per two rows of pixels, each ending with the colours reset
    int scaleUp = 1;           // each pixel n cells wide, or
    int scaleDown = 1;         // each cell one pixel of n x n
    bool originDrawn = false;  // false also when none was asked for
};

// The image (its `transparent` flags empty or one per pixel) drawn from column 1, from the
// line the cursor is on. A hole shows the terminal's own background; no block is ever drawn
// in its default foreground. Scaled down by the smallest whole factor that makes it fit the
// columns, when it is wider; scaled up by request.scaleUp only as far as it still fits. An
// origin within originReach of the picture widens the drawing to include it, and the margin.
Drawing drawPicture(const RgbImage& image, const DrawingRequest& request);

}  // namespace doomtools::dmgraph
