#pragma once
// dmgraph NAME -e PATH [-b]: a lump of the WAD written as a picture file.

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_location.hpp"

namespace doomtools::dmgraph {

// FileFailure naming the WAD or the picture file when either is at fault.
// A WAD without a palette of its own, such as a PWAD of replacements, is shown in the
// reference IWAD's.
void extractPicture(const Command& command, const WadLocation& wad, ReferenceIwad& reference);

}  // namespace doomtools::dmgraph
