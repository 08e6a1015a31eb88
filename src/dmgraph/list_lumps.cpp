#include "dmgraph/list_lumps.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "dosfs/read_file_item.hpp"

namespace doomtools::dmgraph {
namespace {

// The entries the game finds, in directory order: walking back from the end, the first entry
// of each name is its last. Names compare as the game compares them, with only A-Z folded.
std::vector<std::size_t> entriesFound(const WadFile& wad) {
    const std::vector<LumpEntry>& entries = wad.entries();
    std::unordered_set<std::uint64_t> seen;
    std::vector<std::size_t> found;
    for (std::size_t index = entries.size(); index-- > 0;) {
        if (seen.insert(entries[index].name.foldedKey()).second) found.push_back(index);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

// The tool runs in the C locale, where FNM_CASEFOLD folds A-Z alone, as the lookup does.
bool matches(const std::string& pattern, const std::string& name) {
    return pattern.empty() || fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// The batch front end writes an entry's picture to DIR\NAME.EXT, or NAME.EXT in the current
// directory, and the tool reads that path as a DOS name: a separator in NAME would put the
// file in another directory, and a colon second makes NAME.EXT's first letter a drive. A `*`,
// `?` or any other character is taken as it stands on the way, by the front end (which starts
// the tool without a shell) and by the tool.
std::optional<std::string> pathProblem(const std::string& entry) {
    if (entry.find('/') != std::string::npos) {
        return "holds /, which a picture path reads as a directory";
    }
    if (entry == "." || entry == "..") return "is " + entry + ", which a path reads as a directory";
    if (entry.size() > 1 && entry[1] == ':') {
        return "has a colon second, which a picture path in the current directory reads as a "
               "drive";
    }
    return std::nullopt;
}

}  // namespace

LumpList listLumps(const WadFile& wad, std::string_view pattern, std::optional<KindChoice> kind) {
    LumpList list;
    const std::string wanted(pattern);
    for (std::size_t index : entriesFound(wad)) {
        const std::string name(wad.entries()[index].name);
        // The name the entry gives the tool, which finds the lump again by it.
        const std::string listed = caretedName(name);
        if (!matches(wanted, name) && !matches(wanted, listed)) continue;
        std::vector<std::uint8_t> data = wad.read(index);
        std::optional<LumpKind> found = lumpKindAt(wad, index, data);
        if (!found || (kind && !kind->admits(roleOf(*found, wad.namespaceOf(index))))) continue;

        std::string leftOut = "lump " + name + " left out of the list: ";
        // A name without `\` is its own entry, and the game finds this lump under it: only a
        // name written with `^` is looked up again, which keeps the list one walk of the
        // directory for a WAD of plain names.
        std::optional<std::size_t> foundAgain =
            listed == name ? std::optional(index) : findLumpNamed(wad, listed);
        std::optional<std::string> problem = unnameableBecause(listed);
        if (!problem) problem = pathProblem(listed);
        if (problem) {
            list.leftOut.push_back(leftOut + "its name " + *problem);
        } else if (foundAgain != index) {
            std::string instead =
                foundAgain ? "the lump " + std::string(wad.entries()[*foundAgain].name) : "no lump";
            list.leftOut.push_back(leftOut + "its name written with ^ for \\, " + listed +
                                   ", finds " + instead);
        } else if (std::optional<std::string> entry = listEntryFor(listed)) {
            list.entries += *entry + "\r\n";
        } else {
            list.leftOut.push_back(leftOut +
                                   "no list entry reads back as a name with a double quote first, "
                                   "or with a double quote and a comma");
        }
    }
    return list;
}

}  // namespace doomtools::dmgraph
