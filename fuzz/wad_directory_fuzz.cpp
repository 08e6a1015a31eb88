// Arbitrary bytes as a WAD file, kept in memory and opened through its /proc name as the tool
// opens a WAD, besides the header and directory decoders over the same bytes.
//
// What must hold: the WAD is refused with FormatError alone, or every lump it lists lies in
// the file and reads as exactly those bytes; the lookup finds a lump's own name at it or at a
// later entry of the same name; and a flat always lies before the place a new flat would go.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "breach.hpp"
#include "pictures/format_error.hpp"
#include "pictures/wad_file.hpp"
#include "pictures/wad_layout.hpp"

namespace {

using picbatch::fuzz::require;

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
        const dmgraph::WadHeader header =
            dmgraph::decodeWadHeader(file.first(std::min<std::size_t>(file.size(), 12)), fileSize);
        const auto offset = static_cast<std::size_t>(header.directoryOffset);
        const auto length = static_cast<std::size_t>(header.lumpCount) * dmgraph::wadEntrySize;
        require(offset + length <= file.size(), "a directory past the end of the file");
        (void)dmgraph::decodeWadDirectory(file.subspan(offset, length), fileSize);
    } catch (const dmgraph::FormatError&) {
    }
}

void checkOpened(const dmgraph::WadFile& wad, std::span<const std::uint8_t> file) {
    const std::vector<dmgraph::LumpEntry>& entries = wad.entries();
    const std::optional<std::size_t> newFlat = wad.newFlatPosition();
    for (std::size_t i = 0; i < entries.size() && i < mostEntriesChecked; ++i) {
        const dmgraph::LumpEntry& entry = entries[i];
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
        if (wad.isFlat(i)) require(newFlat && i < *newFlat, "a flat after the closing marker");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    decodeInMemory(file);

    const int fd = memfd_create("wad", MFD_CLOEXEC);
    require(fd >= 0, "no memory file");
    require(write(fd, data, size) == static_cast<ssize_t>(size), "cannot fill the memory file");
    try {
        const dmgraph::WadFile wad =
            dmgraph::WadFile::open("/proc/self/fd/" + std::to_string(fd), false);
        checkOpened(wad, file);
    } catch (const dmgraph::FormatError&) {
    }
    close(fd);
    return 0;
}
