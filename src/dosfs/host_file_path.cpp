/*
 * Turns a DOS-style name into a host path by walking its directories and treating the last part
 * separately, since that file may not exist yet. walkToLastPart does the shared work: it splits
 * the name, applies the dots, walks the directories and builds the path from the names found on
 * the disk. hostPathFor then looks the last part up on the disk at each call. DirectoryFiles lists
 * the directory once and answers plain names from memory, handing other names to hostPathFor.
 */
#include "dosfs/host_file_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "dosfs/dos_name.hpp"
#include "dosfs/entry_lookup.hpp"
#include "dosfs/name_case.hpp"

namespace doomtools {
namespace {

// Tests the part as typed, before the dots are applied, so "pics\.." is refused and not resolved
// to the parent directory.
bool namesNoFile(std::string_view lastTypedPart) {
    return lastTypedPart.empty() || lastTypedPart == "." || lastTypedPart == "..";
}

[[noreturn]] void raiseWalkFailure(const WalkFailure& failure, std::string_view name,
                                   const CheckedName& checked) {
    const char* reason = std::strerror(failure.error);
    switch (failure.step) {
        case WalkFailure::Step::start:
            throw PathError(std::string("cannot open the starting directory: ") + reason);
        case WalkFailure::Step::climb:
            throw PathError(std::string("cannot enter a parent directory: ") + reason);
        case WalkFailure::Step::directory:
            break;
    }
    // The directory as the user typed it, up to and including the failing part.
    std::string typed(name.substr(0, checked.parts[failure.part].typedEnd));
    // A missing directory and a non-directory get wording of their own; other errors carry the
    // system's reason.
    if (failure.error == ENOENT) throw PathError("no directory " + typed);
    if (failure.error == ENOTDIR) throw PathError(typed + " is not a directory");
    throw PathError("cannot enter directory " + typed + ": " + reason);
}

// An empty path gets no separator, so a relative name stays relative: "" and "pics" give "pics",
// while "/" and "DOOM" give "/DOOM".
void appendPart(std::string& path, std::string_view part) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
}

// The directories of `name` entered, and its last part still to find.
struct WalkedName {
    std::string path;  // the directories' host path
    UniqueFd directory;
    NamePart last;
};

WalkedName walkToLastPart(std::string_view name, const std::string& root) {
    DosName split = splitDosName(name);
    if (split.drive != 'C') throw PathError(std::string("no drive ") + split.drive + ":, only C:");
    if (namesNoFile(split.parts.back())) throw PathError("names a directory, not a file");

    // Depth is how many ".." steps may leave the starting directory; a name from the root starts
    // at 0.
    std::size_t depth = 0;
    if (!split.fromRoot) {
        std::optional<std::size_t> below = currentDepthBelow(root);
        if (!below) throw PathError("the current directory cannot be found on drive C:");
        depth = *below;
    }
    std::optional<CheckedName> checked = applyDots(name, split, depth);
    if (!checked) throw PathError("leads above the root of drive C:");

    // A view into checked, which must outlive it. The same indexes serve raiseWalkFailure, because
    // the walk gets a prefix of these parts.
    std::span<const NamePart> parts = checked->parts;
    DirectoryWalk walk =
        walkDirectories(root, split.fromRoot, checked->climb, parts.first(parts.size() - 1));
    if (walk.failure) raiseWalkFailure(*walk.failure, name, *checked);

    WalkedName walked{split.fromRoot ? root : "", std::move(walk.directory), parts.back()};
    // findEntry skips its 8.3 round for a part without a shape.
    walked.last.shaped.clear();  // exact or case-blind only: see the header
    // Climbs come before names, in the order of the walk: one climb and the disk name "Pics" give
    // "../Pics".
    for (std::size_t i = 0; i < checked->climb; ++i) appendPart(walked.path, "..");
    for (const Text& directory : walk.diskNames) appendPart(walked.path, directory);
    return walked;
}

}  // namespace

// When nothing matches, findEntry returns the host spelling of the part, so a new file gets a
// usable path too.
std::string hostPathFor(std::string_view name, const std::string& root) {
    WalkedName walked = walkToLastPart(name, root);
    appendPart(walked.path, findEntry(walked.directory.get(), walked.last, false));
    return walked.path;
}

DirectoryFiles::DirectoryFiles(std::string_view directory, const std::string& root)
    : directory_(directory), root_(root) {
    // Any file name stands for the last part: only the directories before it are walked.
    WalkedName walked = walkToLastPart(directory_ + "\\_", root);
    path_ = std::move(walked.path);
    // An empty path means the current directory and must stay empty; a slash here would move the
    // files to the host's root.
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    // fdopendir takes over the descriptor it is given and closedir closes it, so the listing needs
    // one apart from the one walked.directory owns.
    int listFd = openat(walked.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;  // then only the exact spellings are found, as findEntry does
    DIR* listing = fdopendir(listFd);
    if (listing == nullptr) {
        ::close(listFd);
        return;
    }
    while (dirent* entry = readdir(listing)) {
        std::string_view found = entry->d_name;
        if (found == "." || found == "..") continue;
        names_.emplace(found);
    }
    closedir(listing);
    // The set runs in byte order and emplace keeps the first entry of a key, so of "A.PPM" and
    // "a.ppm" the upper-case one is kept.
    for (const std::string& found : names_) folded_.emplace(caseFoldedName(found), found);
}

std::string DirectoryFiles::hostPathOf(std::string_view fileName) {
    const bool plain = !fileName.empty() && fileName != "." && fileName != ".." &&
                       fileName.find_first_of("\\/") == std::string_view::npos &&
                       !(fileName.size() >= 2 && fileName[1] == ':');
    if (!plain) return hostPathFor(directory_ + "\\" + std::string(fileName), root_);
    DosName split = splitDosName(fileName);
    std::optional<CheckedName> checked = applyDots(fileName, split, 0);
    if (!checked || checked->parts.size() != 1) {
        return hostPathFor(directory_ + "\\" + std::string(fileName), root_);
    }
    // The order of the lookups is that of findEntry: the exact spelling first, then the folded
    // one.
    const NamePart& part = checked->parts.front();
    if (names_.contains(part.host)) return path_ + part.host;
    if (auto match = folded_.find(part.folded); match != folded_.end()) {
        return path_ + match->second;
    }
    // Reached only when neither lookup matched, so both containers gain the name together. After a
    // new "Map.ppm", a later "MAP.PPM" misses the set, matches the folded key and gets the path of
    // "Map.ppm".
    names_.insert(part.host);
    folded_.emplace(part.folded, part.host);
    return path_ + part.host;
}

}  // namespace doomtools
