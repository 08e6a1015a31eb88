/*
 * Opens a list for reading in two steps: prepare checks the name and works out its parts, then
 * openForReading walks the directories and opens the last part. The ListPath carries the result
 * between them, so a caller can act on a bad name before the list is opened. Alongside the
 * descriptors, openForReading builds the host path as text; that text is for messages and for the
 * result, and opens nothing itself.
 */
#include "dosfs/host_path.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>

#include "base/host_text.hpp"
#include "base/run_error.hpp"
#include "dosfs/entry_lookup.hpp"
#include "dosfs/file_errors.hpp"

namespace doomtools {
namespace {

// A part entered below a directory's host path.
std::string inside(const std::string& directory, std::string_view part) {
    // The empty test must come first, as back() needs at least one character.
    if (directory.empty() || directory.back() == '/') return directory + std::string(part);
    return directory + "/" + std::string(part);
}

FailureReason unknownDrive(const ListPath& path) {
    return {path.typed, std::string("no drive ") + path.drive + ":, only C:"};
}

}  // namespace

HostPath::HostPath(std::string root) : root_(std::move(root)) {}

ListPath HostPath::prepare(std::string_view name) const {
    DosName split = splitDosName(name);
    ListPath path;
    path.typed = hostTextFromDos(name);
    path.drive = split.drive;
    // An unknown drive is only noted here. "D:\X.DIR" still goes through the name checks and is
    // refused by openForReading, while "D:X.DIR" is refused below, since it needs a current
    // directory.
    path.onKnownDrive = split.drive == 'C';
    path.fromRoot = split.fromRoot;
    std::size_t depth = 0;
    if (!split.fromRoot) {
        // The current directory of the drive is needed first; only C: has one.
        if (!path.onKnownDrive) raiseError(deviceUnavailable, unknownDrive(path));
        std::optional<std::size_t> below = currentDepthBelow(root_);
        if (!below) {
            raiseError(deviceUnavailable,
                       {path.typed, "the current directory cannot be found on drive C:"});
        }
        depth = *below;
    }
    // Raises the error for a bad name itself, so the result needs no test.
    CheckedName checked = checkDosName(name, split, depth);
    path.climb = checked.climb;
    path.parts = std::move(checked.parts);
    return path;
}

OpenedList HostPath::openForReading(const ListPath& path) const {
    if (!path.onKnownDrive) raiseError(deviceUnavailable, unknownDrive(path));
    // Parts can be empty, as for a name that is only dots; size() - 1 would then wrap round, hence
    // the guard in the call below.
    std::span<const NamePart> parts = path.parts;
    DirectoryWalk walk = walkDirectories(root_, path.fromRoot, path.climb,
                                         parts.empty() ? parts : parts.first(parts.size() - 1));
    std::string tried = startOfWalk(path);
    // After a failure diskNames still holds the directories entered before it, so the text reaches
    // as far as the walk did.
    for (const Text& directory : walk.diskNames) tried = inside(tried, directory);
    if (walk.failure) {
        const int error = walk.failure->error;
        if (walk.failure->step == WalkFailure::Step::start) {
            raiseError(deviceUnavailable, {tried, systemWords(error)});
        }
        if (walk.failure->step == WalkFailure::Step::directory) {
            // The failing directory was not entered and so is not among diskNames; it is added
            // here to be named in the message.
            tried = inside(tried, walk.failure->triedName);
        }
        const std::string why = error == ENOENT    ? "no such directory"
                                : error == ENOTDIR ? "not a directory"
                                                   : systemWords(error);
        raiseError(directoryFailureError(error), {tried, why});
    }
    // Nothing left after "." and "..": the list is a directory, which is not opened as a file.
    if (parts.empty()) raiseError(pathFileAccessError, {tried, std::string(directoryAsList)});

    // With no match this is the typed part in host spelling, and openat below then reports the
    // reason.
    Text name = findEntry(walk.directory.get(), parts.back(), false);
    tried = inside(tried, name);
    // Without O_NONBLOCK a FIFO would hold the program until some writer opened it.
    int fd =
        openat(walk.directory.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        raiseError(listOpenFailureError(error),
                   {tried, error == ENOENT ? "no such file" : systemWords(error)});
    }
    return {UniqueFd(fd), std::move(tried)};
}

std::string HostPath::startOfWalk(const ListPath& path) const {
    std::string start = root_;
    if (!path.fromRoot) {
        // The path the walk started from, to name it; the walk itself never needs it.
        if (char* cwd = getcwd(nullptr, 0)) {
            // Given a null buffer, getcwd allocates one, which is freed once copied.
            start = cwd;
            std::free(cwd);
        } else {
            start = ".";
        }
    }
    for (std::size_t i = 0; i < path.climb; ++i) {
        // Each step cuts the last part: "/home/pics" becomes "/home", then "/". A slash at
        // position 0 is kept, as cutting there would leave nothing.
        const auto slash = start.find_last_of('/');
        start = slash == std::string::npos || slash == 0 ? "/" : start.substr(0, slash);
    }
    return start;
}

}  // namespace doomtools
