#pragma once
// Which WADs the tool works on: the WAD itself, and the IWAD it is played with, which fills in
// what a PWAD of replacements lacks.

#include <optional>
#include <string>

#include "pictures/palette.hpp"
#include "wad/wad_file.hpp"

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

// The IWAD a WAD is played with: the file that `variable` (DMGRAPH_IWAD's value) names, else
// DOOM.WAD in the current directory; never the WAD itself. A PWAD takes its palette from it
// when it has none of its own, and a lump new to any WAD takes from it the kind, namespace and
// offsets of the lump of its name. Opened for reading when first asked for, so that a run that
// needs nothing of it never touches it.
class ReferenceIwad {
  public:
    ReferenceIwad(const char* variable, const WadLocation& wad);

    // The open IWAD; null when there is none: no DMGRAPH_IWAD and no DOOM.WAD but the WAD
    // itself. FileFailure about the IWAD when DMGRAPH_IWAD names a file that cannot be read as
    // a WAD, or DOOM.WAD exists and cannot be.
    const WadFile* file();
    // As the user named it, for messages.
    const std::string& name() const { return location_.name; }

  private:
    WadLocation location_;
    std::string wadHostPath_;
    bool named_ = false;   // by DMGRAPH_IWAD: then it must be there
    bool looked_ = false;  // file() has been asked once
    std::optional<WadFile> file_;
};

// The first palette of the WAD's own PLAYPAL, else of the reference IWAD's. FileFailure about
// the WAD, naming both ways to give it one, when neither has it.
Palette playPalette(const WadFile& file, const WadLocation& wad, ReferenceIwad& reference);

}  // namespace doomtools::dmgraph
