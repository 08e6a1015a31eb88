#include "exec/unread_input.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace doomtools::picbatch {

std::string takeUnreadInput(int terminal) {
    termios modes{};
    if (::tcgetattr(terminal, &modes) != 0) return {};
    termios immediate = modes;
    immediate.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Without the stop and start keys the terminal lets go of output a stop key held.
    immediate.c_iflag &= ~static_cast<tcflag_t>(IXON);
    immediate.c_cc[VMIN] = 0;
    immediate.c_cc[VTIME] = 0;
    if (::tcsetattr(terminal, TCSANOW, &immediate) != 0) return {};

    std::string bytes;
    char buffer[1024];
    for (;;) {
        ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return undoInputTranslation(std::move(bytes), modes);
}

std::string undoInputTranslation(std::string bytes, const ::termios& modes) {
    const bool crToNl = (modes.c_iflag & ICRNL) != 0 && (modes.c_iflag & IGNCR) == 0;
    const bool nlToCr = (modes.c_iflag & INLCR) != 0;
    const cc_t endOfFile = modes.c_cc[VEOF];
    const bool endOfFileKept = (modes.c_lflag & ICANON) != 0 && endOfFile != _POSIX_VDISABLE;
    for (char& c : bytes) {
        if (c == '\n' && crToNl) {
            c = '\r';
        } else if (c == '\r' && nlToCr) {
            c = '\n';
        } else if (c == '\0' && endOfFileKept) {
            c = static_cast<char>(endOfFile);
        }
    }
    return bytes;
}

}  // namespace doomtools::picbatch
