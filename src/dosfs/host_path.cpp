#include "dosfs/host_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "base/run_error.hpp"
#include "base/unique_fd.hpp"
#include "dosfs/file_errors.hpp"

namespace picbatch {
namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using MallocedText = std::unique_ptr<char, FreeDeleter>;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && upperCase(a) == upperCase(b);
}

// The round (1, 2 or 3) in which a disk name matches the typed part, or nullopt.
std::optional<int> matchRound(std::string_view diskName, const NamePart& part) {
    if (diskName == part.typed) return 1;
    if (sameIgnoringCase(diskName, part.typed)) return 2;
    std::optional<Text> shaped = shapePart(upperCase(diskName));
    if (shaped && *shaped == part.shaped) return 3;
    return std::nullopt;
}

bool isDirectoryAt(int dirFd, const char* name) {
    struct stat status {};
    return fstatat(dirFd, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

bool existsAt(int dirFd, const char* name, bool wantDirectory) {
    if (wantDirectory) return isDirectoryAt(dirFd, name);
    struct stat status {};
    return fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The disk name that the typed part stands for in the directory, or the typed spelling itself
// when nothing matches, so that opening it fails with the host's own reason.
Text findEntry(int dirFd, const NamePart& part, bool wantDirectory) {
    if (existsAt(dirFd, part.typed.c_str(), wantDirectory)) return part.typed;

    int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return part.typed;
    DIR* directory = fdopendir(listFd);
    if (directory == nullptr) {
        ::close(listFd);
        return part.typed;
    }
    std::optional<Text> best;
    int bestRound = 4;
    while (dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::optional<int> round = matchRound(name, part);
        if (!round || *round > bestRound) continue;
        if (*round == bestRound && best && name >= *best) continue;
        if (wantDirectory && !isDirectoryAt(dirFd, entry->d_name)) continue;
        best = Text(name);
        bestRound = *round;
    }
    closedir(directory);
    return best.value_or(part.typed);
}

UniqueFd openDirectory(const char* path, int atFd, ErrorNumber (*failure)(int)) {
    int fd = openat(atFd, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) raiseError(failure(errno));
    return UniqueFd(fd);
}

ErrorNumber driveUnavailable(int) {
    return deviceUnavailable;
}

}  // namespace

HostPath::HostPath(std::string root) : root_(std::move(root)) {}

std::size_t HostPath::currentDirectoryDepth() const {
    MallocedText cwd(getcwd(nullptr, 0));
    MallocedText root(realpath(root_.c_str(), nullptr));
    if (!cwd || !root) raiseError(deviceUnavailable);
    std::string_view current = cwd.get();
    std::string_view rootPath = root.get();
    std::string_view below;  // the current directory's path under the root: "" or "/A/B"
    if (rootPath == "/") {
        below = current == "/" ? "" : current;
    } else if (current == rootPath) {
        below = "";
    } else if (current.starts_with(rootPath) && current[rootPath.size()] == '/') {
        below = current.substr(rootPath.size());
    } else {
        raiseError(deviceUnavailable);  // the current directory is not on this drive
    }
    return static_cast<std::size_t>(std::count(below.begin(), below.end(), '/'));
}

ListPath HostPath::prepare(std::string_view name) const {
    DosName split = splitDosName(name);
    ListPath path;
    path.onKnownDrive = split.drive == 'C';
    path.fromRoot = split.fromRoot;
    std::size_t depth = 0;
    if (!split.fromRoot) {
        // The current directory of the drive is needed first; only C: has one.
        if (!path.onKnownDrive) raiseError(deviceUnavailable);
        depth = currentDirectoryDepth();
    }
    CheckedName checked = checkDosName(name, split, depth);
    path.climb = checked.climb;
    path.parts = std::move(checked.parts);
    return path;
}

int HostPath::openForReading(const ListPath& path) const {
    if (!path.onKnownDrive) raiseError(deviceUnavailable);
    UniqueFd directory = path.fromRoot ? openDirectory(root_.c_str(), AT_FDCWD, driveUnavailable)
                                       : openDirectory(".", AT_FDCWD, driveUnavailable);
    for (std::size_t i = 0; i < path.climb; ++i) {
        directory = openDirectory("..", directory.get(), directoryFailureError);
    }
    // Nothing left after "." and "..": the list is a directory, which is not opened as a file.
    if (path.parts.empty()) raiseError(pathFileAccessError);

    for (std::size_t i = 0; i + 1 < path.parts.size(); ++i) {
        Text name = findEntry(directory.get(), path.parts[i], true);
        directory = openDirectory(name.c_str(), directory.get(), directoryFailureError);
    }
    Text name = findEntry(directory.get(), path.parts.back(), false);
    // Without O_NONBLOCK a FIFO would hold the program until some writer opened it.
    int fd = openat(directory.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) raiseError(listOpenFailureError(errno));
    return fd;
}

}  // namespace picbatch
