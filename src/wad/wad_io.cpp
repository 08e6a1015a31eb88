/*
 * Moves byte ranges between memory and a file descriptor at explicit offsets, so the descriptor's
 * own position plays no part. Writing and syncing go through the caller's table of calls, while
 * reading uses pread directly. Failures surface as exceptions carrying errno, except an early end
 * of file, which is a format error.
 */
#include "wad/wad_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <cerrno>
#include <system_error>

#include "base/write_all.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {

int systemFtruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

void writeAll(const WadWriteCalls& calls, int fd, std::span<const std::uint8_t> bytes,
              std::int64_t offset) {
    // The count already written shifts the file position: with offset 100 and 4 bytes done, the
    // next call writes at 104.
    const int error = writeAllWith(
        fd, std::as_bytes(bytes), [&](const std::byte* data, std::size_t size, std::size_t done) {
            return calls.pwrite(fd, data, size, static_cast<off_t>(offset + done));
        });
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot write");
}

void syncFile(const WadWriteCalls& calls, int fd) {
    while (calls.fsync(fd) != 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "cannot sync");
    }
}

void readAll(int fd, std::span<std::uint8_t> bytes, std::int64_t offset) {
    while (!bytes.empty()) {
        ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "cannot read");
        }
        if (got == 0) throw FormatError("the file is shorter than its directory says");
        // The span and the offset advance by the same amount, so a short read resumes at the first
        // missing byte.
        bytes = bytes.subspan(static_cast<std::size_t>(got));
        offset += got;
    }
}

}  // namespace doomtools::dmgraph
