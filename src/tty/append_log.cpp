#include "tty/append_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tty/held_broken_pipe.hpp"

namespace doomtools::picbatch {
namespace {

[[noreturn]] void throwSystemError(int error) {
    throw std::system_error(error, std::generic_category());
}

// Without O_NONBLOCK a FIFO nobody reads would hold the open, and the start, for ever; with it
// the open fails at once (ENXIO). The writes then wait for the reader as usual.
UniqueFd openForAppending(const std::string& path) {
    UniqueFd fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!fd.valid()) throwSystemError(errno);
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) throwSystemError(errno);
    return fd;
}

}  // namespace

AppendLog::AppendLog(std::string path, std::string header)
    : path_(std::move(path)), header_(std::move(header)), fd_(openForAppending(path_)) {
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) throwSystemError(errno);
    // Only a regular file can be told to be new; a device or a FIFO gets no header.
    if (!S_ISREG(status.st_mode) || status.st_size > 0) header_.clear();
}

void AppendLog::append(std::string_view line) {
    if (!fd_.valid()) return fail(EBADF, true);
    std::string bytes = header_;
    bytes += line;
    HeldBrokenPipe held;
    std::string_view left = bytes;
    while (!left.empty()) {
        const ssize_t written = ::write(fd_.get(), left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(errno, true);
        // Only a full disk or a size limit cuts a write to a file short; the rest of the line
        // is tried, and its own failure tells why.
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    header_.clear();
}

void AppendLog::close() {
    if (!fd_.valid()) return;
    // A close that fails has often lost what was written last (on a network file system).
    if (::close(fd_.release()) != 0 && errno != EINTR) fail(errno, false);
}

void AppendLog::fail(int error, bool lineLost) {
    if (!failure_) failure_ = Failure{std::strerror(error), 0};
    if (lineLost) failure_->lostLines += 1;
}

}  // namespace doomtools::picbatch
