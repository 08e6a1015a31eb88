#pragma once
// dmgraph NAME -e PATH [-b]: a lump of the WAD written as a picture file.

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_location.hpp"
#include "pictures/palette.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// FileFailure naming the WAD or the picture file when either is at fault.
// A WAD without a palette of its own, such as a PWAD of replacements, is shown in the
// reference IWAD's.
void extractPicture(const Command& command, const WadLocation& wad, ReferenceIwad& reference);

// The steps of extractPicture, for a batch that opens the WAD and takes its palette once and
// extracts on several threads: extractFrom only reads `file` and `palette`.
//
// The palette pictures are shown in; FileFailure about the WAD when it holds the colour that
// marks transparent pixels and the command does not write them black.
Palette extractionPalette(const Command& command, const WadFile& file, const WadLocation& wad,
                          ReferenceIwad& reference);
// `target` is where the picture file lies on the disk: hostPathFor(command.picturePath).
void extractFrom(const Command& command, const WadLocation& wad, const WadFile& file,
                 const Palette& palette, const std::string& target);

}  // namespace doomtools::dmgraph
