#pragma once
// The new file that a rewrite puts in a WAD's place: a file beside it (base/beside_file.hpp),
// locked until it is renamed, whose calls are the WAD's replaceable ones, so that the tests
// that stop or fail a rewrite reach them too.

#include <filesystem>

#include "base/beside_file.hpp"
#include "wad/wad_file.hpp"
#include "wad/wad_io.hpp"

namespace doomtools::dmgraph {

class WadReplacement : public BesideFile {
  public:
    // Made 0600 until the WAD's mode is copied onto it.
    WadReplacement(std::filesystem::path target, const WadWriteCalls& calls)
        : BesideFile(
              std::move(target), 0600,
              BesideCalls{
                  .flock = calls.flock, .rename = calls.rename, .linkUnnamed = calls.linkUnnamed}),
          calls_(calls) {}

    // Syncs the directory, so that the rename survives a power cut. std::system_error when the
    // sync fails.
    void syncDirectory() const { syncFile(calls_, directoryFd()); }

  private:
    const WadWriteCalls& calls_;
};

}  // namespace doomtools::dmgraph
