#pragma once
// Which kind of picture lump a lump is, and which kind a new one becomes.

#include <cstddef>
#include <optional>

#include "pictures/images.hpp"
#include "pictures/lump_codecs.hpp"

namespace dmgraph {

// An existing lump: a valid picture lump is a picture; else 4096 bytes between the flat
// markers a flat; else 64000 bytes a raw screen; else none, it is not a picture.
std::optional<LumpKind> kindOfLump(bool validPicture, bool betweenFlatMarkers, std::size_t size);

// A new lump: a flat when the picture is 64 x 64 without transparent pixels and the WAD has
// flat markers to put it between; else a picture.
LumpKind kindOfNewLump(const IndexedPicture& picture, bool wadHasFlatMarkers);

// "picture", "flat" or "raw screen", for messages.
const char* kindName(LumpKind kind);

}  // namespace dmgraph
