#pragma once
// Finding typed name parts on the host's disk, shared by the list and by names given on a
// command line. Each part is looked up in its directory in three rounds, and the first round
// that finds anything decides: the part exactly as typed, in the host's spelling (UTF-8, see
// base/host_text.hpp); a name equal to it with case ignored (see name_case.hpp); a name whose
// 8.3 cut (shapeDiskName, dos_name.hpp) equals the part's (skipped for a part without a shape).
// Several names found in the same round: the byte-wise smallest wins. For a directory on the way
// only directories count (a symbolic link counts as what it points to). Directories are entered one
// at a time from open descriptors, so the length of the host's absolute path never matters.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "base/unique_fd.hpp"
#include "dosfs/dos_name.hpp"

namespace doomtools {

// The disk name that the typed part stands for in the directory, or the part's host spelling
// when nothing matches, so that opening it fails with the host's own reason. A directory that
// cannot be listed is only searched for the exact spelling.
Text findEntry(int dirFd, const NamePart& part, bool wantDirectory);

// How many levels the current working directory lies below `root`; nullopt when it lies
// elsewhere or cannot be found (it was removed).
std::optional<std::size_t> currentDepthBelow(const std::string& root);

// Where a walk stopped: opening the start (the root or the current directory), one of the
// ".." steps out of the current directory, or the directory part with this index.
struct WalkFailure {
    enum class Step { start, climb, directory };
    Step step = Step::start;
    std::size_t part = 0;
    int error = 0;     // errno
    Text triedName{};  // the disk name the failing directory part was entered by
};

struct DirectoryWalk {
    UniqueFd directory;           // the last directory entered; invalid after a failure
    std::vector<Text> diskNames;  // the disk names of the directory parts entered
    std::optional<WalkFailure> failure;
};

// Enters the root or the current directory, climbs out of it, then enters each directory part.
DirectoryWalk walkDirectories(const std::string& root, bool fromRoot, std::size_t climb,
                              std::span<const NamePart> directories);

}  // namespace doomtools
