/*
 * Turns a typed name into a host path in stages: split it, apply its dots, walk its directories on
 * disk, then join the names found there. The typed name is kept beside the checked parts so that a
 * failed walk can be reported in the user's spelling.
 */
#include "dosfs/host_file_path.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "dosfs/dos_name.hpp"
#include "dosfs/entry_lookup.hpp"

namespace doomtools {
namespace {

bool namesNoFile(std::string_view lastTypedPart) {
    return lastTypedPart.empty() || lastTypedPart == "." || lastTypedPart == "..";
}

// The failing part's index refers to checked.parts, so this must be the same CheckedName whose
// leading parts were walked; typedEnd is then an offset into name.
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
    if (failure.error == ENOENT) throw PathError("no directory " + typed);
    if (failure.error == ENOTDIR) throw PathError(typed + " is not a directory");
    throw PathError("cannot enter directory " + typed + ": " + reason);
}

// A root of "/" already ends in a separator, so "pics" makes "/pics", not "//pics"; an empty path
// gains none and stays relative.
void appendPart(std::string& path, std::string_view part) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
}

}  // namespace

std::string hostPathFor(std::string_view name, const std::string& root) {
    DosName split = splitDosName(name);
    if (split.drive != 'C') throw PathError(std::string("no drive ") + split.drive + ":, only C:");
    // Tested before the dots are applied, so that a real last part remains for parts.size() - 1
    // and parts.back() below.
    if (namesNoFile(split.parts.back())) throw PathError("names a directory, not a file");

    std::size_t depth = 0;
    if (!split.fromRoot) {
        std::optional<std::size_t> below = currentDepthBelow(root);
        if (!below) throw PathError("the current directory cannot be found on drive C:");
        depth = *below;
    }
    std::optional<CheckedName> checked = applyDots(name, split, depth);
    if (!checked) throw PathError("leads above the root of drive C:");

    std::span<const NamePart> parts = checked->parts;
    DirectoryWalk walk =
        walkDirectories(root, split.fromRoot, checked->climb, parts.first(parts.size() - 1));
    if (walk.failure) raiseWalkFailure(*walk.failure, name, *checked);

    NamePart last = parts.back();
    last.shaped.clear();  // exact or case-blind only: see the header
    std::string path = split.fromRoot ? root : "";
    // For "..\pics\a.pcx" climb is 1, and the path grows from ".." to "../pics" to
    // "../pics/a.pcx", with directories spelled as on disk.
    for (std::size_t i = 0; i < checked->climb; ++i) appendPart(path, "..");
    for (const Text& directory : walk.diskNames) appendPart(path, directory);
    appendPart(path, findEntry(walk.directory.get(), last, false));
    return path;
}

}  // namespace doomtools
