#pragma once
// Reading a picture file whole, with a bound on what it may cost.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace doomtools::dmgraph {

// Far above any picture file of the game's sizes, even as P3 text; below what could exhaust
// memory.
inline constexpr std::size_t maxPictureFileBytes = std::size_t{256} << 20;

// The file's bytes. FormatError when it is not a regular file or holds more than `limit`
// bytes; std::system_error when it cannot be opened or read.
std::vector<std::uint8_t> readWholeFile(const std::string& hostPath,
                                        std::size_t limit = maxPictureFileBytes);

}  // namespace doomtools::dmgraph
