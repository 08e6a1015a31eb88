#include "exec/pseudo_terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "exec/start_failure.hpp"

namespace doomtools::picbatch {
namespace {

[[noreturn]] void fail() {
    throw StartFailure{errno};
}

void setSize(int master, int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(master, TIOCSWINSZ, &size) != 0) fail();
}

// Keys are echoed by the child session once the child has read them: the terminal's own
// echo would also show the keys typed to halt the run, which the child never reads.
termios withoutEcho(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    return modes;
}

void setModes(int slave, const termios& modes) {
    const termios wanted = withoutEcho(modes);
    if (::tcsetattr(slave, TCSANOW, &wanted) != 0) fail();
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc) &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// Most tools leave their terminal as they got it: a look costs less than setting it again.
void setSizeUnlessSo(int master, int rows, int columns) {
    winsize size{};
    if (::ioctl(master, TIOCGWINSZ, &size) == 0 && size.ws_row == rows && size.ws_col == columns &&
        size.ws_xpixel == 0 && size.ws_ypixel == 0) {
        return;
    }
    setSize(master, rows, columns);
}

void setModesUnlessSo(int slave, const termios& modes) {
    termios now{};
    if (::tcgetattr(slave, &now) == 0 && sameModes(now, withoutEcho(modes))) return;
    setModes(slave, modes);
}

}  // namespace

PseudoTerminal openPseudoTerminal(int rows, int columns, const ::termios* modes) {
    PseudoTerminal pair;
    pair.master = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!pair.master.valid()) fail();
    if (::grantpt(pair.master.get()) != 0 || ::unlockpt(pair.master.get()) != 0) fail();
    // Asking the master for its peer avoids looking the slave up by name.
    pair.slave = UniqueFd(::ioctl(pair.master.get(), TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pair.slave.valid()) fail();
    std::array<char, 64> name{};
    if (int error = ::ptsname_r(pair.master.get(), name.data(), name.size())) {
        throw StartFailure{error};
    }
    pair.name = name.data();

    setSize(pair.master.get(), rows, columns);
    termios start{};
    if (modes != nullptr) {
        start = *modes;
    } else if (::tcgetattr(pair.slave.get(), &start) != 0) {
        fail();
    }
    setModes(pair.slave.get(), start);
    return pair;
}

const PseudoTerminal& ChildTerminal::ready(const ::termios* modes) {
    if (!terminal_) {
        terminal_ = openPseudoTerminal(rows_, columns_, modes);
        if (modes == nullptr && ::tcgetattr(terminal_->slave.get(), &ownModes_) != 0) fail();
        return *terminal_;
    }
    // Undone, whatever the last command changed: the size, the modes, output held by a
    // stop key.
    const int slave = terminal_->slave.get();
    setSizeUnlessSo(terminal_->master.get(), rows_, columns_);
    setModesUnlessSo(slave, modes != nullptr ? *modes : ownModes_);
    if (::tcflow(slave, TCOON) != 0) fail();
    return *terminal_;
}

}  // namespace doomtools::picbatch
