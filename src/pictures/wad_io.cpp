#include "pictures/wad_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "pictures/format_error.hpp"

namespace dmgraph {

void writeAll(const WadWriteCalls& calls, int fd, std::span<const std::uint8_t> bytes,
              std::int64_t offset) {
    while (!bytes.empty()) {
        ssize_t written = calls.pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "cannot write");
        }
        if (written == 0) {
            throw std::system_error(std::make_error_code(std::errc::io_error),
                                    "cannot write (nothing was written)");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += written;
    }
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
        bytes = bytes.subspan(static_cast<std::size_t>(got));
        offset += got;
    }
}

}  // namespace dmgraph
