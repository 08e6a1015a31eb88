#include "dosfs/host_path.hpp"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <span>

#include "base/run_error.hpp"
#include "dosfs/entry_lookup.hpp"
#include "dosfs/file_errors.hpp"

namespace doomtools {

HostPath::HostPath(std::string root) : root_(std::move(root)) {}

ListPath HostPath::prepare(std::string_view name) const {
    DosName split = splitDosName(name);
    ListPath path;
    path.onKnownDrive = split.drive == 'C';
    path.fromRoot = split.fromRoot;
    std::size_t depth = 0;
    if (!split.fromRoot) {
        // The current directory of the drive is needed first; only C: has one.
        if (!path.onKnownDrive) raiseError(deviceUnavailable);
        std::optional<std::size_t> below = currentDepthBelow(root_);
        if (!below) raiseError(deviceUnavailable);  // the current directory is not on this drive
        depth = *below;
    }
    CheckedName checked = checkDosName(name, split, depth);
    path.climb = checked.climb;
    path.parts = std::move(checked.parts);
    return path;
}

int HostPath::openForReading(const ListPath& path) const {
    if (!path.onKnownDrive) raiseError(deviceUnavailable);
    std::span<const NamePart> parts = path.parts;
    DirectoryWalk walk = walkDirectories(root_, path.fromRoot, path.climb,
                                         parts.empty() ? parts : parts.first(parts.size() - 1));
    if (walk.failure) {
        if (walk.failure->step == WalkFailure::Step::start) raiseError(deviceUnavailable);
        raiseError(directoryFailureError(walk.failure->error));
    }
    // Nothing left after "." and "..": the list is a directory, which is not opened as a file.
    if (parts.empty()) raiseError(pathFileAccessError);

    Text name = findEntry(walk.directory.get(), parts.back(), false);
    // Without O_NONBLOCK a FIFO would hold the program until some writer opened it.
    int fd =
        openat(walk.directory.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) raiseError(listOpenFailureError(errno));
    return fd;
}

}  // namespace doomtools
