#pragma once
// dmgraph NAME -s PATH: a picture file put into the WAD as a lump; and dmgraph --delete NAME,
// which takes a lump out again.

#include <string>
#include <vector>

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_location.hpp"

namespace doomtools::dmgraph {

// What an insert that went through has to tell: a note of what it did that a replacement does
// not do, for standard output, and warnings of what the user may not have meant, each one line.
struct InsertReport {
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
};

// Replaces the lump the game finds under the name, as the kind of lump it is, or adds a new
// one where the game looks for its kind. FileFailure naming the WAD, the reference IWAD or the
// picture file when one is at fault; the WAD is then as it was.
InsertReport insertPicture(const Command& command, const WadLocation& wad,
                           ReferenceIwad& reference);

// Takes the lump the game finds under the name out of the WAD's directory, updating it as an
// insert does. FileFailure about the WAD when it has no such lump.
void deleteLump(const Command& command, const WadLocation& wad);

}  // namespace doomtools::dmgraph
