/*
 * Chooses the name first and resolves it inside aboutFile, so a failed lookup is reported under
 * that name.
 */
#include "dmgraph/wad_location.hpp"

#include "dmgraph/file_failure.hpp"
#include "dosfs/host_file_path.hpp"

namespace doomtools::dmgraph {

WadLocation locateWad(const char* variable) {
    WadLocation wad;
    wad.name = variable != nullptr && *variable != '\0' ? variable : "DOOM.WAD";
    wad.hostPath = aboutFile(wad.name, [&] { return hostPathFor(wad.name); });
    return wad;
}

}  // namespace doomtools::dmgraph
