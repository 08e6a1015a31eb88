#pragma once
// Which kind of picture lump a lump is, and which kind a new one becomes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pictures/images.hpp"
#include "pictures/lump_codecs.hpp"

namespace doomtools::dmgraph {

// An existing lump, by where it lies first and by its bytes second, for extracting and
// replacing alike. Between the flat markers a 4096-byte lump is a flat whatever its bytes would
// also parse as, so a flat is never read or replaced as a picture; any other size there is
// none of the kinds. Elsewhere a valid picture lump is a picture, else 64000 bytes a raw
// screen, else none.
std::optional<LumpKind> kindOfLump(std::span<const std::uint8_t> data, bool betweenFlatMarkers);
// Why kindOfLump finds no kind, worded to follow "lump NAME".
std::string whyNoKind(std::span<const std::uint8_t> data, bool betweenFlatMarkers);

// A new lump: a flat when the picture is 64 x 64 without transparent pixels, the WAD has flat
// markers to put it between and the file gave no offsets; else a picture. Offsets belong to
// pictures alone, so a file that gives them (a PNG's grAb) asks for one.
LumpKind kindOfNewLump(const IndexedPicture& picture, bool wadHasFlatMarkers, bool fileGaveOffsets);

// "picture", "flat" or "raw screen", for messages.
const char* kindName(LumpKind kind);

}  // namespace doomtools::dmgraph
