#pragma once
// Reading a file whole, a picture file or a list, with a bound on what it may cost.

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

// Every byte up to the end of the data of `fd`, whatever it is: a file, a pipe or a terminal.
// `sizeHint` is what is expected, to reserve. FormatError `tooLarge` past `limit` bytes;
// std::system_error when a read fails.
std::vector<std::uint8_t> readToEnd(int fd, std::size_t limit, const std::string& tooLarge,
                                    std::size_t sizeHint = 0);

}  // namespace doomtools::dmgraph
