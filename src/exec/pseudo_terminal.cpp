#include "exec/pseudo_terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>

#include "exec/start_failure.hpp"

namespace picbatch {
namespace {

[[noreturn]] void fail() {
    throw StartFailure{errno};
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

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(pair.master.get(), TIOCSWINSZ, &size) != 0) fail();
    termios start{};
    if (modes != nullptr) {
        start = *modes;
    } else if (::tcgetattr(pair.slave.get(), &start) != 0) {
        fail();
    }
    // Keys are echoed by the child session once the child has read them: the terminal's own
    // echo would also show the keys typed to halt the run, which the child never reads.
    start.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (::tcsetattr(pair.slave.get(), TCSANOW, &start) != 0) fail();
    return pair;
}

}  // namespace picbatch
