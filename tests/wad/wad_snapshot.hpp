/*
 * Reduces a WAD, given as an open WadFile or as a path, to one value that tests can compare with
 * EXPECT_EQ and that prints itself when they differ.
 */
#pragma once
// What a WAD reads as, for comparing it before and after an update: its id, its directory
// and the bytes of every lump.

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/wad_builder.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph::test {

struct WadSnapshot {
    std::string id;
    std::vector<LumpEntry> entries;
    std::vector<std::string> lumps;
    // Compares the directory as well as the bytes, so the same lumps listed in another order are
    // not equal.
    bool operator==(const WadSnapshot&) const = default;
};

inline WadSnapshot snapshotOf(const WadFile& wad) {
    WadSnapshot snapshot{wad.id(), wad.entries(), {}};
    for (std::size_t i = 0; i < wad.entries().size(); ++i) {
        snapshot.lumps.push_back(toText(wad.read(i)));
    }
    return snapshot;
}

// Opens the file afresh for reading, so this shows what reached it, not what another WadFile holds
// in memory.
inline WadSnapshot snapshotOf(const std::string& path) {
    return snapshotOf(WadFile::open(path, false));
}

inline std::vector<std::string> namesOf(const WadSnapshot& snapshot) {
    std::vector<std::string> names;
    for (const LumpEntry& entry : snapshot.entries) names.push_back(entry.name);
    return names;
}

inline std::ostream& operator<<(std::ostream& out, const WadSnapshot& snapshot) {
    out << snapshot.id << " {";
    for (std::size_t i = 0; i < snapshot.entries.size(); ++i) {
        const LumpEntry& entry = snapshot.entries[i];
        // A lump shorter than twelve bytes prints whole, an empty one as "".
        out << ' ' << entry.name.view() << '@' << entry.offset << '+' << entry.size << " \""
            << snapshot.lumps[i].substr(0, 12) << '"';
    }
    return out << " }";
}

}  // namespace doomtools::dmgraph::test
