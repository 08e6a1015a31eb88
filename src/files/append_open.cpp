/*
 * Opens with O_NONBLOCK set, then clears it through fcntl; a descriptor comes back valid only if
 * both steps succeed.
 */
#include "files/append_open.hpp"

#include <fcntl.h>

#include <cerrno>

namespace doomtools::picbatch {

UniqueFd openForAppending(const std::string& path, int extraFlags) {
    UniqueFd fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | extraFlags, 0666));
    if (!fd.valid()) return fd;
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        // Dropping the descriptor may overwrite errno, so fcntl's error is kept across it.
        const int error = errno;
        fd = UniqueFd();
        errno = error;
    }
    return fd;
}

}  // namespace doomtools::picbatch
