#include "tty/append_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tty/append_open.hpp"
#include "tty/held_broken_pipe.hpp"

namespace doomtools::picbatch {
namespace {

[[noreturn]] void throwSystemError(int error) {
    throw std::system_error(error, std::generic_category());
}

// A FIFO nobody reads refuses the log at once rather than holding up the start.
UniqueFd openLog(const std::string& path) {
    UniqueFd fd = openForAppending(path, O_CREAT);
    if (!fd.valid()) throwSystemError(errno);
    return fd;
}

}  // namespace

AppendLog::AppendLog(std::string path, std::string header)
    : path_(std::move(path)), header_(std::move(header)), fd_(openLog(path_)) {
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) throwSystemError(errno);
    // Only a regular file can be told to be new; a device or a FIFO gets no header.
    if (!S_ISREG(status.st_mode) || status.st_size > 0) header_.clear();
}

void AppendLog::append(std::string_view line) {
    if (!fd_.valid()) return fail(EBADF, true);
    // The header goes out with the first line, in one write; every later line as it stands.
    std::string withHeader;
    std::string_view left = line;
    if (!header_.empty()) {
        withHeader = header_ + std::string(line);
        left = withHeader;
    }
    HeldBrokenPipe held;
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
