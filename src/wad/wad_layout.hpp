#pragma once
// The WAD's header and directory as bytes: decoded with every field checked against the
// file's size, and encoded for an update or a rewrite. Integers are little-endian int32.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

inline constexpr std::int64_t wadHeaderSize = 12;
inline constexpr std::int64_t wadEntrySize = 16;
// Where the lump count and the directory offset sit: the eight bytes an update switches.
inline constexpr std::int64_t wadCountsOffset = 4;
// Every offset and size is a signed 32-bit field.
inline constexpr std::int64_t largestWadOffset = INT32_MAX;

struct WadHeader {
    std::string id;
    std::int32_t lumpCount = 0;
    std::int32_t directoryOffset = 0;
};

// `start` holds the file's first bytes (up to 12). FormatError when the file is too short for
// a header, its identification is neither IWAD nor PWAD, a field is negative, or the
// directory does not fit inside the file.
WadHeader decodeWadHeader(std::span<const std::uint8_t> start, std::int64_t fileSize);

// FormatError for an entry with a negative size, or a lump that is not inside the file.
// Markers (size 0) are never read, so their offset is not checked.
std::vector<LumpEntry> decodeWadDirectory(std::span<const std::uint8_t> directory,
                                          std::int64_t fileSize);
// The same in place: `entries` hold the directory's bytes as read from the file, an entry's
// 16 bytes in each, and become the entries they encode. A name's bytes after its first NUL
// are dropped.
void decodeWadDirectoryInPlace(std::span<LumpEntry> entries, std::int64_t fileSize);

std::vector<std::uint8_t> encodeWadDirectory(std::span<const LumpEntry> entries);
std::array<std::uint8_t, 8> encodeWadCounts(std::int32_t lumpCount, std::int32_t directoryOffset);
std::array<std::uint8_t, wadHeaderSize> encodeWadHeader(const WadHeader& header);

// The size of a WAD that holds these entries and nothing else: the header, the directory and
// each byte some lump covers, once however lumps overlap or share data.
std::int64_t compactWadSize(std::span<const LumpEntry> entries);

}  // namespace doomtools::dmgraph
