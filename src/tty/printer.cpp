#include "tty/printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/run_error.hpp"
#include "tty/held_broken_pipe.hpp"

namespace doomtools::picbatch {

namespace {

// Without O_NONBLOCK a FIFO nobody reads would hold the open for ever; with it the open fails
// at once (ENXIO), which is a printer that is not ready. Writes then wait for the reader, as
// they do for a real printer.
int openPrinter(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Printer::Printer(std::string path) : path_(std::move(path)) {}

Printer::~Printer() {
    close();
}

std::string Printer::configuredPath() {
    const char* configured = std::getenv("PICBATCH_PRINTER");
    return configured && *configured ? configured : "/dev/lp0";
}

void Printer::send(std::string_view bytes) {
    if (fd_ < 0) {
        fd_ = openPrinter(path_);
        if (fd_ < 0) raiseError(deviceTimeout);
    }
    HeldBrokenPipe held;
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            const int failure = errno;
            close();
            if (failure == ENOSPC) raiseError(outOfPaper);
            if (failure == EIO || failure == EPIPE) raiseError(deviceFault);
            raiseError(deviceIoError);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void Printer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace doomtools::picbatch
