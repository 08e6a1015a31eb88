#pragma once
// Whole reads and writes at an offset: short transfers are continued and EINTR retried, so
// that callers see either every byte moved or an exception.

#include <cstdint>
#include <span>

#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// std::system_error when a call fails, or when it moves nothing, which would otherwise loop.
void writeAll(const WadWriteCalls& calls, int fd, std::span<const std::uint8_t> bytes,
              std::int64_t offset);
void syncFile(const WadWriteCalls& calls, int fd);

// FormatError when the file ends before the bytes: it shrank after its directory was checked.
void readAll(int fd, std::span<std::uint8_t> bytes, std::int64_t offset);

}  // namespace doomtools::dmgraph
