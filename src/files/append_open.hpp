#pragma once
// Opening a file, a device or a FIFO to append to it, without waiting for a reader.

#include <string>

#include "base/unique_fd.hpp"

namespace doomtools::picbatch {

// Opens `path` write-only for appending, with `extraFlags` (O_CREAT) besides. Without
// O_NONBLOCK a FIFO nobody reads would hold the open for ever; with it the open fails at once
// (ENXIO). Writes then wait for the reader as usual. An invalid descriptor, with errno set,
// when the open fails.
UniqueFd openForAppending(const std::string& path, int extraFlags = 0);

}  // namespace doomtools::picbatch
