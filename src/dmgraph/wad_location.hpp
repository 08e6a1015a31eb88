#pragma once
// Which WAD the tool works on.

#include <string>

namespace doomtools::dmgraph {

struct WadLocation {
    std::string name;      // as the user named it (or DOOM.WAD), for messages
    std::string hostPath;  // where it lies on the disk
};

// The file that `variable` (DMGRAPH_WAD's value; null when unset) names, else DOOM.WAD in the
// current directory, both found on the disk as picture paths are (a DOS or a host name, in any
// case). An empty value counts as unset. FileFailure about the WAD when the name leads nowhere;
// a file that does not exist is left to whoever opens it.
WadLocation locateWad(const char* variable);

}  // namespace doomtools::dmgraph
