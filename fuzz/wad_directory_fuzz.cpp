// Arbitrary bytes as a WAD file, kept in memory and opened through its /proc name as the tool
// opens a WAD, besides the header and directory decoders over the same bytes.
//
// What must hold: the WAD is refused with FormatError alone, or every lump it lists lies in
// the file and reads as exactly those bytes; the lookup finds a lump's own name at it or at a
// later entry of the same name; and a flat always lies before the place a new flat would go.
// A WAD that opens takes an update (a lump replaced, or one added at the end): afterwards
// it opens again with every other lump byte for byte what it was and the new data in place,
// or the update is refused with FormatError and the file is untouched.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "breach.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_file.hpp"
#include "wad/wad_layout.hpp"

namespace {

using doomtools::picbatch::fuzz::require;

// Reading every lump of a huge directory adds nothing but time.
constexpr std::size_t mostEntriesChecked = 64;

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return upper(x) == upper(y);
    });
}

void decodeInMemory(std::span<const std::uint8_t> file) {
    const auto fileSize = static_cast<std::int64_t>(file.size());
    try {
        const doomtools::dmgraph::WadHeader header = doomtools::dmgraph::decodeWadHeader(
            file.first(std::min<std::size_t>(file.size(), 12)), fileSize);
        const auto offset = static_cast<std::size_t>(header.directoryOffset);
        const auto length =
            static_cast<std::size_t>(header.lumpCount) * doomtools::dmgraph::wadEntrySize;
        require(offset + length <= file.size(), "a directory past the end of the file");
        (void)doomtools::dmgraph::decodeWadDirectory(file.subspan(offset, length), fileSize);
    } catch (const doomtools::dmgraph::FormatError&) {
    }
}

void checkOpened(const doomtools::dmgraph::WadFile& wad, std::span<const std::uint8_t> file) {
    const std::vector<doomtools::dmgraph::LumpEntry>& entries = wad.entries();
    for (std::size_t i = 0; i < entries.size() && i < mostEntriesChecked; ++i) {
        const doomtools::dmgraph::LumpEntry& entry = entries[i];
        require(entry.size >= 0 && entry.name.size() <= 8, "an entry that cannot be");
        const std::vector<std::uint8_t> lump = wad.read(i);
        if (entry.size > 0) {
            require(entry.offset >= 0 &&
                        static_cast<std::size_t>(entry.offset) + lump.size() <= file.size(),
                    "a lump outside the file");
            require(std::ranges::equal(lump, file.subspan(entry.offset, entry.size)),
                    "a lump that reads as other bytes");
        } else {
            require(lump.empty(), "a marker with data");
        }
        const std::optional<std::size_t> found = wad.find(entry.name);
        require(found && *found >= i && sameNameIgnoringCase(entries[*found].name, entry.name),
                "a lump not found by its own name");
        // A lump inside a namespace lies before the marker where a new one of it goes.
        const doomtools::dmgraph::WadNamespace space = wad.namespaceOf(i);
        const std::optional<std::size_t> end = wad.namespaceEnd(space);
        require(space == doomtools::dmgraph::WadNamespace::none || (end && i < *end),
                "a lump of a namespace after its closing marker");
    }
}

std::vector<std::uint8_t> contentOf(int fd) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)));
    require(pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
            "cannot read the memory file");
    return bytes;
}

void checkUpdate(const std::string& path, int fd, std::span<const std::uint8_t> original,
                 bool replaceFirst) {
    constexpr std::uint8_t newData[] = {'N', 'E', 'W'};
    std::vector<doomtools::dmgraph::LumpEntry> before;
    std::size_t changed = 0;
    try {
        doomtools::dmgraph::WadFile wad = doomtools::dmgraph::WadFile::open(path, true);
        before = wad.entries();
        if (before.size() > mostEntriesChecked) return;
        if (replaceFirst && !before.empty()) {
            wad.replace(0, newData);
        } else {
            changed = before.size();
            wad.insert(changed, "FUZZED", newData);
        }
    } catch (const doomtools::dmgraph::FormatError&) {
        require(std::ranges::equal(contentOf(fd), original), "a refused update changed the WAD");
        return;
    }
    const doomtools::dmgraph::WadFile after = doomtools::dmgraph::WadFile::open(path, false);
    require(after.entries().size() == before.size() + (changed == before.size() ? 1 : 0),
            "an update lost or gained entries");
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i == changed) continue;
        const doomtools::dmgraph::LumpEntry& entry = before[i];
        require(after.entries()[i].name == entry.name, "an update renamed a lump");
        if (entry.size == 0) continue;
        require(std::ranges::equal(after.read(i), original.subspan(entry.offset, entry.size)),
                "an update changed a lump it did not replace");
    }
    require(std::ranges::equal(after.read(changed), newData), "an update lost its data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    decodeInMemory(file);

    const int fd = memfd_create("wad", MFD_CLOEXEC);
    require(fd >= 0, "no memory file");
    require(write(fd, data, size) == static_cast<ssize_t>(size), "cannot fill the memory file");
    try {
        const doomtools::dmgraph::WadFile wad =
            doomtools::dmgraph::WadFile::open("/proc/self/fd/" + std::to_string(fd), false);
        checkOpened(wad, file);
    } catch (const doomtools::dmgraph::FormatError&) {
        close(fd);
        return 0;
    }
    checkUpdate("/proc/self/fd/" + std::to_string(fd), fd, file, size % 2 == 1);
    close(fd);
    return 0;
}
