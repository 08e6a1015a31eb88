/*
 * Finds typed names on a disk that tells case apart and walks down to the directory they lead to.
 * findEntry tries the exact spelling, then scans for the best match: same name, same name but for
 * case, same 8.3 form. walkDirectories uses it for one level at a time, holding each directory by
 * descriptor, so that every lookup happens in the directory really entered.
 */
#include "dosfs/entry_lookup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "dosfs/name_case.hpp"

namespace doomtools {
namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using MallocedText = std::unique_ptr<char, FreeDeleter>;

// The round (1, 2 or 3) in which a disk name matches the typed part, or nullopt.
std::optional<int> matchRound(std::string_view diskName, const NamePart& part) {
    if (diskName == part.host) return 1;
    Text folded = caseFoldedName(diskName);
    if (folded == part.folded) return 2;
    if (part.shaped.empty()) return std::nullopt;
    std::optional<Text> shaped = shapeDiskName(folded);
    if (shaped && *shaped == part.shaped) return 3;
    return std::nullopt;
}

bool isDirectoryAt(int dirFd, const char* name) {
    struct stat status {};
    // Flag 0 follows symbolic links, so a link to a directory can be walked through; existsAt does
    // not follow them for files, so even a dangling link counts as present.
    return fstatat(dirFd, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

bool existsAt(int dirFd, const char* name, bool wantDirectory) {
    if (wantDirectory) return isDirectoryAt(dirFd, name);
    struct stat status {};
    return fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

Text findEntry(int dirFd, const NamePart& part, bool wantDirectory) {
    if (existsAt(dirFd, part.host.c_str(), wantDirectory)) return part.host;

    // A new descriptor is needed because closedir closes the one it was given, and because
    // walkDirectories holds its directories with O_PATH, which cannot be read.
    int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return part.host;
    DIR* directory = fdopendir(listFd);
    if (directory == nullptr) {
        ::close(listFd);
        return part.host;
    }
    std::optional<Text> best;
    int bestRound = 4;
    while (dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::optional<int> round = matchRound(name, part);
        if (!round || *round > bestRound) continue;
        // Among equals the smallest name in byte order wins, so the result does not depend on the
        // order readdir delivers.
        if (*round == bestRound && best && name >= *best) continue;
        if (wantDirectory && !isDirectoryAt(dirFd, entry->d_name)) continue;
        best = Text(name);
        bestRound = *round;
    }
    closedir(directory);
    // With no match the typed spelling comes back, for the caller to create or to fail on.
    return best.value_or(part.host);
}

std::optional<std::size_t> currentDepthBelow(const std::string& root) {
    MallocedText cwd(getcwd(nullptr, 0));
    MallocedText rootPath(realpath(root.c_str(), nullptr));
    if (!cwd || !rootPath) return std::nullopt;
    std::string_view current = cwd.get();
    std::string_view top = rootPath.get();
    std::string_view below;  // the current directory's path under the root: "" or "/A/B"
    if (top == "/") {
        below = current == "/" ? "" : current;
    } else if (current == top) {
        // The slash test keeps /dosx from passing as below /dos. For /dos/A/B the rest is /A/B,
        // whose two slashes give depth 2.
        below = "";
    } else if (current.starts_with(top) && current[top.size()] == '/') {
        below = current.substr(top.size());
    } else {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::count(below.begin(), below.end(), '/'));
}

DirectoryWalk walkDirectories(const std::string& root, bool fromRoot, std::size_t climb,
                              std::span<const NamePart> directories) {
    DirectoryWalk walk;
    // Enters `name` from `atFd`, or records the failure while errno still holds its reason.
    auto enter = [&walk](int atFd, const char* name, WalkFailure::Step step, std::size_t part) {
        // O_PATH needs no read permission on the directory, only search permission on the way to
        // it.
        int fd = openat(atFd, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            walk.failure = WalkFailure{step, part, errno, name};
            walk.directory.reset();
            return false;
        }
        // The old descriptor is replaced only now, since openat above still needed it as atFd.
        walk.directory = UniqueFd(fd);
        return true;
    };
    if (!enter(AT_FDCWD, fromRoot ? root.c_str() : ".", WalkFailure::Step::start, 0)) return walk;
    for (std::size_t i = 0; i < climb; ++i) {
        if (!enter(walk.directory.get(), "..", WalkFailure::Step::climb, i)) return walk;
    }
    for (std::size_t i = 0; i < directories.size(); ++i) {
        Text name = findEntry(walk.directory.get(), directories[i], true);
        if (!enter(walk.directory.get(), name.c_str(), WalkFailure::Step::directory, i)) {
            return walk;
        }
        // Added only once entered, so after a failure diskNames holds just the directories that
        // were reached.
        walk.diskNames.push_back(std::move(name));
    }
    return walk;
}

}  // namespace doomtools
