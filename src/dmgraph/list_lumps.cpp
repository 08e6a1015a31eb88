#include "dmgraph/list_lumps.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "dosfs/list_entry.hpp"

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

}  // namespace

LumpList listLumps(const WadFile& wad, std::string_view pattern, std::optional<KindChoice> kind) {
    LumpList list;
    const std::string wanted(pattern);
    for (std::size_t index : entriesFound(wad)) {
        const std::string name(wad.entries()[index].name);
        if (!matches(wanted, name)) continue;
        std::vector<std::uint8_t> data = wad.read(index);
        std::optional<LumpKind> found = lumpKindAt(wad, index, data);
        if (!found || (kind && !kind->admits(roleOf(*found, wad.namespaceOf(index))))) continue;

        std::string leftOut = "lump " + name + " left out of the list: ";
        if (std::optional<std::string> problem = unnameableBecause(name)) {
            list.leftOut.push_back(leftOut + "its name " + *problem);
        } else if (std::optional<std::string> entry = listEntryFor(name)) {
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
