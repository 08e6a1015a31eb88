#include "files/append_log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "base/write_all.hpp"
#include "files/held_broken_pipe.hpp"

namespace doomtools::picbatch {

UniqueFd openForAppending(const std::string& path, int extraFlags) {
    UniqueFd fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | extraFlags, 0666));
    if (!fd.valid()) return fd;
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        fd = UniqueFd();
        errno = error;
    }
    return fd;
}

namespace {

[[noreturn]] void throwSystemError(int error) {
    throw std::system_error(error, std::generic_category());
}

// A FIFO nobody reads refuses the log at once rather than holding up the start. The file is
// created only where there is none, so that the log knows whether it made it.
UniqueFd openLog(const std::string& path, bool& created) {
    UniqueFd fd = openForAppending(path);
    if (!fd.valid() && errno == ENOENT) {
        fd = openForAppending(path, O_CREAT | O_EXCL);
        created = fd.valid();
        if (!fd.valid() && errno == EEXIST) fd = openForAppending(path);
    }
    if (!fd.valid()) throwSystemError(errno);
    return fd;
}

// Holds the file's exclusive lock while it lives; a file that cannot be locked is written
// without.
class LogLock {
  public:
    explicit LogLock(int fd) : fd_(fd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~LogLock() { ::flock(fd_, LOCK_UN); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

  private:
    int fd_;
};

}  // namespace

AppendLog::AppendLog(std::string path, std::string header)
    : path_(std::move(path)), header_(std::move(header)), fd_(openLog(path_, created_)) {
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) throwSystemError(errno);
    // Only a regular file can be told to be new or to end inside a line.
    regular_ = S_ISREG(status.st_mode);
    if (regular_) {
        // The same file, whatever its name leads to by now; a file that may not be read is
        // written without the look at its last byte.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        reader_ = UniqueFd(::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    }
}

void AppendLog::append(std::string_view line) {
    if (!fd_.valid()) return fail(EBADF, true);
    std::optional<LogLock> lock;
    std::string withFront;
    std::string_view left = line;
    if (regular_) {
        lock.emplace(fd_.get());
        struct stat status {};
        char last = '\n';
        if (fstat(fd_.get(), &status) == 0 && status.st_size == 0) {
            withFront = header_;
        } else if (reader_.valid() && status.st_size > 0 &&
                   ::pread(reader_.get(), &last, 1, status.st_size - 1) == 1 && last != '\n') {
            withFront = "\n";
        }
        // The front goes out with the line, in one write.
        if (!withFront.empty()) {
            withFront += line;
            left = withFront;
        }
    }
    HeldBrokenPipe held;
    // Only a full disk or a size limit cuts a write to a file short; the rest of the line is
    // tried, and its own failure tells why.
    if (const int error = writeAll(fd_.get(), std::as_bytes(std::span(left))); error != 0) {
        fail(error, true);
    }
}

void AppendLog::close() {
    reader_ = UniqueFd();
    if (!fd_.valid()) return;
    // A close that fails has often lost what was written last (on a network file system).
    if (::close(fd_.release()) != 0 && errno != EINTR) fail(errno, false);
}

void AppendLog::abandon() {
    if (created_ && fd_.valid()) {
        // Under the lock, and only while the name still holds this file, empty: another
        // program that has written its first line into it meanwhile keeps its log.
        LogLock lock(fd_.get());
        struct stat held {};
        struct stat named {};
        if (::fstat(fd_.get(), &held) == 0 && held.st_size == 0 &&
            ::stat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            ::unlink(path_.c_str());
        }
    }
    close();
}

void AppendLog::fail(int error, bool lineLost) {
    if (!failure_) failure_ = Failure{std::strerror(error), 0};
    if (lineLost) failure_->lostLines += 1;
}

}  // namespace doomtools::picbatch
