#include "files/printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/run_error.hpp"
#include "base/write_all.hpp"
#include "files/append_log.hpp"
#include "files/held_broken_pipe.hpp"

namespace doomtools::picbatch {

namespace {

// A FIFO nobody reads is a printer that is not ready: the open fails at once. Writes then
// wait for the reader, as they do for a real printer.
int openPrinter(const std::string& path) {
    return openForAppending(path).release();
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
    if (const int failure = writeAll(fd_, std::as_bytes(std::span(bytes))); failure != 0) {
        close();
        // A file-size limit stops a printer file as a full disk does.
        if (failure == ENOSPC || failure == EFBIG) raiseError(outOfPaper);
        if (failure == EIO || failure == EPIPE) raiseError(deviceFault);
        raiseError(deviceIoError);
    }
}

void Printer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace doomtools::picbatch
