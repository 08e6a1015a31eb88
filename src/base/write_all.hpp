#pragma once
// The one loop that puts a whole buffer out through write(2) or a call like it: EINTR is
// retried, a short write is continued, a descriptor someone made non-blocking is waited on.
// Async-signal-safe (no allocation, no exception, only write and poll), so that the crash
// handler's restore uses it as every other writer does.

#include <poll.h>
#include <unistd.h>

#include <sys/types.h>
#include <cerrno>
#include <cstddef>
#include <span>

namespace doomtools {

// `write(data, size, done)` moves at most `size` bytes of the rest, `done` bytes into the
// buffer, as write(2) does. 0 when every byte went out, else the errno that stopped it:
// ENOSPC and EFBIG end it as any other error does, after what fitted went out; a call that
// moves nothing gives EIO, since calling it again would loop for ever. Throws only what `write`
// throws: a test's call may stop the loop as a kill would.
template <typename Write>
int writeAllWith(int fd, std::span<const std::byte> bytes, Write write) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(bytes.data() + done, bytes.size() - done, done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written == 0) {
            return EIO;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd output{fd, POLLOUT, 0};
            if (::poll(&output, 1, -1) < 0 && errno != EINTR) return errno;
            if (output.revents & (POLLERR | POLLHUP | POLLNVAL)) return EIO;
        } else {
            return errno;
        }
    }
    return 0;
}

// The loop over write(2) itself.
inline int writeAll(int fd, std::span<const std::byte> bytes) noexcept {
    return writeAllWith(fd, bytes, [fd](const std::byte* data, std::size_t size, std::size_t) {
        return ::write(fd, data, size);
    });
}

}  // namespace doomtools
