#pragma once
// dmgraph --show NAME|FILE: a lump of the WAD, or a picture file, drawn as terminal text for
// standard output, with a caption line under it.

#include <string>

#include "dmgraph/command_line.hpp"
#include "dmgraph/show_terminal.hpp"

namespace doomtools::dmgraph {

// The bytes to write: the same whether they go to a terminal or a pipe. FileFailure naming the
// WAD, the reference IWAD or the picture file when one is at fault; std::runtime_error when
// the locale's character set cannot write the block glyphs. A picture file needs no WAD.
std::string showPicture(const Command& command, const char* wadVariable, const char* iwadVariable,
                        const TerminalFacts& terminal);

}  // namespace doomtools::dmgraph
