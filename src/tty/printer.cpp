#include "tty/printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "base/run_error.hpp"

namespace picbatch {

namespace {

// A write to a printer whose reader went away raises SIGPIPE, which would end the program.
// For the length of one write it is held back, then taken if the write raised it: the write's
// EPIPE tells the fault.
class HeldBrokenPipe {
  public:
    HeldBrokenPipe() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
        sigset_t pending;
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~HeldBrokenPipe() {
        const timespec noWait{};
        // One that was already pending came from elsewhere: it is left for its own handling.
        if (!wasPending_) {
            while (sigtimedwait(&pipeOnly_, nullptr, &noWait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    HeldBrokenPipe(const HeldBrokenPipe&) = delete;
    HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;

  private:
    sigset_t pipeOnly_{};
    sigset_t previous_{};
    bool wasPending_ = false;
};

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

}  // namespace picbatch
