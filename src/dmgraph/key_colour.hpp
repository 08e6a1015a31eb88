#pragma once
// Which pixels of a picture file are holes.

#include "pictures/images.hpp"

namespace doomtools::dmgraph {

// Flags every pixel of exactly the key colour transparent, besides those the file already
// flagged (a GIF's transparent index). Afterwards `transparent` holds one flag per pixel.
void markKeyColourTransparent(RgbImage& image);

}  // namespace doomtools::dmgraph
