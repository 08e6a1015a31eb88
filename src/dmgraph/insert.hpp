#pragma once
// dmgraph NAME -s PATH: a picture file put into the WAD as a lump.

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_location.hpp"

namespace doomtools::dmgraph {

// Replaces the lump the game finds under the name, as the kind of lump it is, or adds a new
// one. FileFailure naming the WAD or the picture file when either is at fault.
void insertPicture(const Command& command, const WadLocation& wad);

}  // namespace doomtools::dmgraph
