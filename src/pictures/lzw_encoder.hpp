#pragma once
// The compressed image data of a GIF image whose pixels are 8-bit indices: the minimum code
// size byte, the variable-length LZW codes packed least significant bit first into sub-blocks
// of up to 255 bytes, and the empty sub-block that ends them.

#include <cstdint>
#include <span>
#include <vector>

namespace doomtools::dmgraph {

// Appends the image data of `indices` (rows in display order) to `out`.
void appendLzwImageData(std::span<const std::uint8_t> indices, std::vector<std::uint8_t>& out);

}  // namespace doomtools::dmgraph
