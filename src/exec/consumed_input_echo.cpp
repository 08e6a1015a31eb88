#include "exec/consumed_input_echo.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace doomtools::picbatch {
namespace {

constexpr char deleteKey = 0x7f;

// Whether `c` is the key the terminal's control character `slot` names, where one is set.
bool isKey(char c, const ::termios& modes, int slot) {
    const cc_t key = modes.c_cc[slot];
    return key != _POSIX_VDISABLE && c == static_cast<char>(key);
}

bool isSignalKey(char c, const ::termios& modes) {
    if ((modes.c_lflag & ISIG) == 0) return false;
    return isKey(c, modes, VINTR) || isKey(c, modes, VQUIT) || isKey(c, modes, VSUSP);
}

bool isLineEnd(char c, const ::termios& modes) {
    const bool crIsNl = (modes.c_iflag & ICRNL) != 0 && (modes.c_iflag & IGNCR) == 0;
    if (c == '\n' || (c == '\r' && crIsNl)) return true;
    if (isKey(c, modes, VEOL) || isKey(c, modes, VEOL2) || isKey(c, modes, VEOF)) return true;
    // A signal key never waits in the queue: the terminal acts on it at once.
    return isSignalKey(c, modes);
}

}  // namespace

void ConsumedInputEcho::sent(std::string_view bytes, bool echoed) {
    pending_ += bytes;
    echoed_.append(bytes.size(), echoed ? 1 : 0);
}

std::string ConsumedInputEcho::takeEcho() {
    if (pending_.empty()) return {};
    termios modes{};
    int queued = 0;
    if (::tcgetattr(terminal_, &modes) != 0 || ::ioctl(terminal_, TIOCINQ, &queued) != 0) {
        return {};
    }
    std::size_t unread = static_cast<std::size_t>(std::max(queued, 0));
    // A canonical terminal counts only finished lines as waiting.
    if ((modes.c_lflag & ICANON) != 0) unread += unfinishedLineLength(pending_, modes);
    const std::size_t read = pending_.size() - std::min(unread, pending_.size());

    // A signal key empties the queue of what stood before it: that was thrown away, not
    // read (Ctrl-Alt-C comes as Esc and Ctrl-C, and only the Ctrl-C is seen).
    const std::size_t from =
        read - readPastSignalKeys(std::string_view(pending_).substr(0, read), modes);
    std::string shown;
    for (std::size_t i = from; i < read; ++i) {
        if (echoed_[i] != 0) shown += pending_[i];
    }
    pending_.erase(0, read);
    echoed_.erase(0, read);
    if ((modes.c_lflag & ECHO) != 0) return {};
    return echoOf(shown, modes);
}

std::string echoOf(std::string_view bytes, const ::termios& modes) {
    const bool crIsNl = (modes.c_iflag & ICRNL) != 0 && (modes.c_iflag & IGNCR) == 0;
    const bool nlIsCrNl = (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
    const bool controlAsCaret = (modes.c_lflag & ECHOCTL) != 0;
    const cc_t eraseKey = modes.c_cc[VERASE];
    const bool visibleErase =
        (modes.c_lflag & (ICANON | ECHOE)) == (ICANON | ECHOE) && eraseKey != _POSIX_VDISABLE;
    std::string echo;
    std::size_t onLine = 0;  // characters typed on the line so far, which an erase can take
    for (char c : bytes) {
        if (c == '\n' || (c == '\r' && crIsNl)) {
            echo += nlIsCrNl ? "\r\n" : "\n";
            onLine = 0;
            continue;
        }
        if (visibleErase && c == static_cast<char>(eraseKey)) {
            // Nothing to take back at the start of a line: the terminal echoes nothing then.
            if (onLine > 0) {
                echo += "\b \b";
                --onLine;
            }
            continue;
        }
        ++onLine;
        if (controlAsCaret && c != '\t' &&
            (c == deleteKey || static_cast<unsigned char>(c) < 0x20)) {
            echo += '^';
            echo += static_cast<char>(c ^ 0x40);
        } else {
            echo += c;
        }
    }
    return echo;
}

std::size_t unfinishedLineLength(std::string_view bytes, const ::termios& modes) {
    auto lastEnd = std::find_if(bytes.rbegin(), bytes.rend(),
                                [&modes](char c) { return isLineEnd(c, modes); });
    return static_cast<std::size_t>(lastEnd - bytes.rbegin());
}

std::size_t readPastSignalKeys(std::string_view taken, const ::termios& modes) {
    if ((modes.c_lflag & NOFLSH) != 0) return taken.size();
    for (std::size_t i = taken.size(); i > 0; --i) {
        if (isSignalKey(taken[i - 1], modes)) return taken.size() - (i - 1);
    }
    return taken.size();
}

}  // namespace doomtools::picbatch
