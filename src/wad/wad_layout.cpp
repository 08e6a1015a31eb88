/*
 * Converts a WAD's header and directory between file bytes and structs, and computes how small the
 * file could be. Decoding starts with the header, whose count and offset tell the caller which
 * bytes to pass on as the directory; each entry is then checked against the same file size. Both
 * directions share the int32 helpers, which work byte by byte and so do not depend on the
 * machine's byte order. Encoding checks nothing, so its callers must pass values that already fit
 * the format.
 */
#include "wad/wad_layout.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "wad/format_error.hpp"
#include "wad/wad_names.hpp"

namespace doomtools::dmgraph {
namespace {

// Assembled unsigned, because the top byte may reach the sign bit; the final cast makes FF FF FF
// FF into -1. The caller guarantees four bytes from `at`.
std::int32_t int32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t value = static_cast<std::uint32_t>(bytes[at]) |
                          static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                          static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                          static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    return static_cast<std::int32_t>(value);
}

// Shifts the unsigned form, lowest byte first, so -2 is written as FE FF FF FF. `out` must have
// room for four bytes.
void putInt32(std::uint8_t* out, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string entryLabel(const LumpEntry& entry, std::size_t index) {
    return "lump \"" + printableLumpName(entry.name) + "\" (entry " + std::to_string(index) + ")";
}

// Markers (size 0) are never read, so their offset does not matter.
bool liesInFile(const LumpEntry& entry, std::int64_t fileSize) {
    if (entry.size == 0) return true;
    // The sum is taken in 64 bits: offset 2147483647 with size 1 gives 2147483648 instead of
    // overflowing. A lump may end exactly at the end of the file.
    return entry.size > 0 && entry.offset >= 0 &&
           std::int64_t{entry.offset} + entry.size <= fileSize;
}

// Why an entry that does not lie in the file is wrong; out of the directory's loop, which
// runs thousands of times per tool run.
[[noreturn]] void throwMisplaced(const LumpEntry& entry, std::size_t index, std::int64_t fileSize) {
    // Call this only after liesInFile has failed. The order matters: once both signs are ruled
    // out, running past the end is the one reason left, so the last throw needs no test.
    if (entry.size < 0) {
        throw FormatError(entryLabel(entry, index) + " has a negative size (" +
                          std::to_string(entry.size) + ")");
    }
    if (entry.offset < 0) {
        throw FormatError(entryLabel(entry, index) + " has a negative offset (" +
                          std::to_string(entry.offset) + ")");
    }
    throw FormatError(entryLabel(entry, index) + " of " + std::to_string(entry.size) +
                      " bytes at offset " + std::to_string(entry.offset) +
                      " runs past the end of the file (" + std::to_string(fileSize) + " bytes)");
}

}  // namespace

WadHeader decodeWadHeader(std::span<const std::uint8_t> start, std::int64_t fileSize) {
    // Both lengths are tested, since the span may hold less than the file does, and the reads
    // below reach byte 11 of the span.
    if (fileSize < wadHeaderSize || start.size() < wadHeaderSize) {
        throw FormatError("too short for a WAD: " + std::to_string(fileSize) +
                          " bytes, and the header alone takes 12");
    }
    WadHeader header;
    header.id.assign(start.begin(), start.begin() + 4);
    // The game refuses any other file, so no tool should read or write it as a WAD.
    if (header.id != "IWAD" && header.id != "PWAD") {
        throw FormatError("not a WAD: it starts with \"" + printableLumpName(header.id) +
                          "\", not IWAD or PWAD");
    }
    header.lumpCount = int32At(start, 4);
    header.directoryOffset = int32At(start, 8);
    if (header.lumpCount < 0) {
        throw FormatError("the header gives a negative number of lumps (" +
                          std::to_string(header.lumpCount) + ")");
    }
    if (header.directoryOffset < 0) {
        throw FormatError("the header gives a negative directory offset (" +
                          std::to_string(header.directoryOffset) + ")");
    }
    // In 64 bits, so that a huge count is refused here rather than allocated.
    std::int64_t directoryEnd =
        std::int64_t{header.directoryOffset} + std::int64_t{header.lumpCount} * wadEntrySize;
    // A directory may end exactly at the end of the file: 2 entries at offset 100 end at 132, so
    // 132 bytes are enough and 131 are refused.
    if (directoryEnd > fileSize) {
        throw FormatError("the directory of " + std::to_string(header.lumpCount) +
                          " entries at offset " + std::to_string(header.directoryOffset) +
                          " does not fit in the file (" + std::to_string(fileSize) + " bytes)");
    }
    return header;
}

static_assert(sizeof(LumpEntry) == wadEntrySize && std::is_trivially_copyable_v<LumpEntry> &&
                  offsetof(LumpEntry, size) == 4 && offsetof(LumpEntry, name) == 8,
              "an entry is decoded in the bytes of the directory entry it was read into, its "
              "fields where the file has them");

// Stops at the first bad entry by throwing, which leaves the entries before it decoded and those
// after it still raw. After an exception the span must not be used as a directory.
void decodeWadDirectoryInPlace(std::span<LumpEntry> entries, std::int64_t fileSize) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        LumpEntry& entry = entries[index];
        std::array<std::uint8_t, wadEntrySize> raw;
        // The fields are read from this copy because the assignments below overwrite the very
        // bytes they come from.
        std::memcpy(raw.data(), &entry, raw.size());
        // On a little-endian machine the two numbers already lie where the file has them.
        if constexpr (std::endian::native != std::endian::little) {
            entry.offset = int32At(raw, 0);
            entry.size = int32At(raw, 4);
        }
        entry.name = LumpName::fromField(raw.data() + 8);
        // The check has to follow the byte-order step, as it needs the numbers in the machine's
        // own form.
        if (!liesInFile(entry, fileSize)) throwMisplaced(entry, index, fileSize);
    }
}

std::vector<LumpEntry> decodeWadDirectory(std::span<const std::uint8_t> directory,
                                          std::int64_t fileSize) {
    // The division drops a trailing partial entry: 40 bytes give 2 entries, and the last 8 bytes
    // are ignored.
    std::vector<LumpEntry> entries(directory.size() / wadEntrySize);
    // std::copy rather than memcpy, which may not be given the null of an empty directory.
    std::copy_n(directory.data(), entries.size() * wadEntrySize,
                reinterpret_cast<std::uint8_t*>(entries.data()));
    decodeWadDirectoryInPlace(entries, fileSize);
    return entries;
}

// Entries keep their order and take 16 bytes apiece: offset, size, then the name with its NUL
// padding. An empty span gives an empty vector.
std::vector<std::uint8_t> encodeWadDirectory(std::span<const LumpEntry> entries) {
    std::vector<std::uint8_t> bytes(entries.size() * wadEntrySize, 0);
    std::uint8_t* out = bytes.data();
    for (const LumpEntry& entry : entries) {
        putInt32(out, entry.offset);
        putInt32(out + 4, entry.size);
        std::copy(entry.name.bytes().begin(), entry.name.bytes().end(), out + 8);
        out += wadEntrySize;
    }
    return bytes;
}

// Kept apart from the whole header so that these eight bytes can be written on their own at
// wadCountsOffset, leaving the identification untouched.
std::array<std::uint8_t, 8> encodeWadCounts(std::int32_t lumpCount, std::int32_t directoryOffset) {
    std::array<std::uint8_t, 8> bytes{};
    putInt32(bytes.data(), lumpCount);
    putInt32(bytes.data() + 4, directoryOffset);
    return bytes;
}

std::array<std::uint8_t, wadHeaderSize> encodeWadHeader(const WadHeader& header) {
    std::array<std::uint8_t, wadHeaderSize> bytes{};
    // An identification shorter than four bytes is padded with NULs by the zeroed array, and a
    // longer one is cut, so the counts always start at byte 4.
    std::copy_n(header.id.begin(), std::min<std::size_t>(header.id.size(), 4), bytes.begin());
    auto counts = encodeWadCounts(header.lumpCount, header.directoryOffset);
    std::copy(counts.begin(), counts.end(), bytes.begin() + wadCountsOffset);
    return bytes;
}

// Sorts the lumps' byte ranges and sweeps them once, adding only what lies beyond the part already
// covered. For lumps at 12-20, 12-20 and 16-30, header and directory take 12 + 48 = 60; the ranges
// then add 8, 0 and 10, giving 78.
std::int64_t compactWadSize(std::span<const LumpEntry> entries) {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const LumpEntry& entry : entries) {
        // Markers hold no data, so they cost only their directory entry.
        if (entry.size > 0)
            ranges.emplace_back(entry.offset, std::int64_t{entry.offset} + entry.size);
    }
    // Ordered by start, so that one running end is enough to tell which bytes were counted before.
    std::sort(ranges.begin(), ranges.end());
    std::int64_t total = wadHeaderSize + static_cast<std::int64_t>(entries.size()) * wadEntrySize;
    std::int64_t coveredTo = 0;
    for (auto [start, end] : ranges) {
        start = std::max(start, coveredTo);
        if (end > start) total += end - start;
        // The maximum matters when a range lies inside an earlier one: after 12-50, a range 20-30
        // must not pull the end back to 30, or later bytes would be counted twice.
        coveredTo = std::max(coveredTo, end);
    }
    return total;
}

}  // namespace doomtools::dmgraph
