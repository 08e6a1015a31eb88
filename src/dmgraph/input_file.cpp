#include "dmgraph/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/unique_fd.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::size_t readChunk = 64 * 1024;

[[noreturn]] void raiseSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& hostPath, std::size_t limit) {
    // Without O_NONBLOCK a FIFO would hold the tool until some writer opened it.
    UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) raiseSystemError("cannot open");
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) raiseSystemError("cannot read");
    if (!S_ISREG(status.st_mode)) throw FormatError("not a regular file");
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        throw FormatError("larger than any picture file: " + std::to_string(status.st_size) +
                          " bytes");
    }

    // The size is a hint only: the file may grow or shrink while it is read.
    return readToEnd(fd.get(), limit,
                     "larger than any picture file: over " + std::to_string(limit) + " bytes",
                     static_cast<std::size_t>(status.st_size));
}

std::vector<std::uint8_t> readToEnd(int fd, std::size_t limit, const std::string& tooLarge,
                                    std::size_t sizeHint) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::min(sizeHint, limit));
    for (;;) {
        std::size_t start = bytes.size();
        bytes.resize(start + readChunk);
        ssize_t got = read(fd, bytes.data() + start, readChunk);
        if (got < 0 && errno == EINTR) {
            bytes.resize(start);
            continue;
        }
        if (got < 0) raiseSystemError("cannot read");
        bytes.resize(start + static_cast<std::size_t>(got));
        if (got == 0) return bytes;
        if (bytes.size() > limit) throw FormatError(tooLarge);
    }
}

}  // namespace doomtools::dmgraph
