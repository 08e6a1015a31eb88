#pragma once
// The new file that a rewrite puts in a WAD's place: made beside it, locked, and given the
// WAD's name by one atomic rename, so that the name holds the old file or the new one whole.
// A rewrite that fails leaves nothing; one that is killed leaves at most a named leftover
// that removeLeftoverReplacements() recognises and removes.

#include <filesystem>
#include <string>

#include "base/unique_fd.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

class WadReplacement {
  public:
    // A new, empty file in the directory of `target`, locked (LOCK_EX) for as long as its
    // writer lives. std::system_error when the directory does not take it.
    WadReplacement(std::filesystem::path target, const WadWriteCalls& calls);
    ~WadReplacement();
    WadReplacement(const WadReplacement&) = delete;
    WadReplacement& operator=(const WadReplacement&) = delete;

    int fd() const { return fd_.get(); }
    // Renames the file over the target and hands it over, still locked. std::system_error
    // when it cannot be named or renamed; the target is then untouched.
    UniqueFd putInPlace();
    // Gives the file the target's name only where no file has it, and hands it over.
    // std::system_error (file_exists when the name is taken); the target is then untouched.
    UniqueFd putInPlaceAsNew();
    // Syncs the directory, so that the rename survives a power cut. std::system_error when the
    // sync fails.
    void syncDirectory() const;

  private:
    void nameUnnamedFile();

    std::filesystem::path target_;
    const WadWriteCalls& calls_;
    UniqueFd fd_;
    UniqueFd directory_;
    std::string name_;  // empty while the file has no name in the directory
};

// Removes the leftovers of rewrites of `target` whose writer is gone. Best effort: a name
// that cannot be checked or removed stays.
void removeLeftoverReplacements(const std::filesystem::path& target);

}  // namespace doomtools::dmgraph
