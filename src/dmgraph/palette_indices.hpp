#pragma once
// The palette indices a GIF or a PNG is written with: the picture's own, and one more for its
// transparent pixels.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pictures/images.hpp"
#include "pictures/palette.hpp"

namespace doomtools::dmgraph {

struct PaletteIndices {
    std::vector<std::uint8_t> indices;             // one per pixel
    std::optional<std::uint8_t> transparentIndex;  // none when every pixel is opaque
};

// The transparent pixels take the lowest index that no opaque pixel uses. When the picture
// uses all 256, the highest index whose colour the palette holds at a lower index too is
// freed by giving its pixels that lower twin: the colours stay the same. FormatError when no
// index can be freed; `format`, "GIF" or "PNG", names the file in its message.
PaletteIndices indicesWithTransparency(const IndexedPicture& picture, const Palette& palette,
                                       std::string_view format);

// Every transparent pixel takes `fill`.
std::vector<std::uint8_t> indicesFilled(const IndexedPicture& picture, std::uint8_t fill);

}  // namespace doomtools::dmgraph
