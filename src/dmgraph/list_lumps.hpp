#pragma once
// A batch list made from the WAD: the names of its picture lumps, one entry each, in the
// format the batch front end reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dmgraph/command_line.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

struct LumpList {
    std::string entries;  // each followed by CR LF
    // One line for each name that would be listed but that no entry, or no command line of
    // the tool, gives back unchanged.
    std::vector<std::string> leftOut;
};

// Each name whose lump the game finds (the last of that name, ignoring case) is a picture,
// flat or raw screen as extracting decides it and, when `kind` is given, of a role it admits
// (a sprite, a patch or a graphic by where it lies); and,
// when `pattern` is not empty, matches it as a shell pattern in any case. Names are listed
// once, in the order of the entries the game finds, so a name given again by a later lump
// takes that lump's place. FormatError when the WAD cannot be read.
LumpList listLumps(const WadFile& wad, std::string_view pattern, std::optional<KindChoice> kind);

}  // namespace doomtools::dmgraph
