#pragma once
// Which kind of picture lump a lump is: how its bytes read, and what it is to the game by
// where it lies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pictures/images.hpp"
#include "pictures/lump_codecs.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// An existing lump, by where it lies first and by its bytes second, for extracting and
// replacing alike. Between the flat markers a 4096-byte lump is a flat whatever its bytes would
// also parse as, so a flat is never read or replaced as a picture; any other size there is
// none of the kinds. Elsewhere a valid picture lump is a picture, else 64000 bytes a raw
// screen, else none.
std::optional<LumpKind> kindOfLump(std::span<const std::uint8_t> data, bool betweenFlatMarkers);
// Why kindOfLump finds no kind, worded to follow "lump NAME".
std::string whyNoKind(std::span<const std::uint8_t> data, bool betweenFlatMarkers);

// What a picture lump is to the game: the kind its bytes are and the namespace it must lie in.
// A sprite, a patch and a graphic are all pictures; only their place tells them apart.
enum class LumpRole { sprite, flat, patch, graphic, rawScreen };

LumpKind kindOfRole(LumpRole role);
WadNamespace namespaceOfRole(LumpRole role);
// An existing lump of `kind` lying in `space`. A picture between flat markers cannot be, so it
// is not asked for.
LumpRole roleOf(LumpKind kind, WadNamespace space);

// "picture", "flat" or "raw screen", for messages.
const char* kindName(LumpKind kind);
// "sprite", "flat", "patch", "graphic" or "raw screen", for messages.
const char* roleName(LumpRole role);

}  // namespace doomtools::dmgraph
