#pragma once
// The screenshots that `xwd` takes of an X display, read into colours. The file is a header of
// big-endian 32-bit fields, the window's name, a table of colours and the pixels in the byte
// order and bits per pixel the header gives: whatever the X server chose for its screen.

#include <cstdint>
#include <span>

#include "pictures/images.hpp"

namespace doomtools::dmgraph::test {

// A ZPixmap dump of 8, 16, 24 or 32 bits per pixel: of a TrueColor visual, whose channels the
// header's masks pick out of each pixel (scaled to 0-255 when a mask is not 8 bits wide), or of
// a PseudoColor, StaticColor, GrayScale or StaticGray visual, whose pixels are looked up in the
// file's colour table. std::runtime_error for any other form (DirectColor, whose pixels index
// colour tables the file does not hold), a damaged header or a short file.
RgbImage readXwd(std::span<const std::uint8_t> file);

}  // namespace doomtools::dmgraph::test
