#pragma once
// The process's signals while a terminal exists: handlers that only note a signal and wake
// the terminal's wait through a pipe, and the terminal's restore on a crash signal, at exit
// and on std::terminate. The terminal is its one user.

#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>

#include "tty/terminal.hpp"

namespace doomtools::picbatch {

// Opens the wake-up pipe, installs the handlers and hooks `terminal`'s leave() onto exit and
// std::terminate. Returns the pipe's read end, readable whenever a noted signal has arrived
// since takeNotedSignals() last emptied it. Throws std::system_error when there is no pipe.
int installSignalHandling(Terminal& terminal);
// Puts back the handlers found by installSignalHandling(), then closes the pipe.
void removeSignalHandling();
// The signals noted since the last look.
ArrivedSignals takeNotedSignals();

// From the call until endStartup(): a std::terminate that an allocation caused (a bad_alloc,
// or no exception at all, when not even the exception could be made) writes `report` to
// standard output, after giving back a terminal that was entered, and ends the program with
// status 0, as a start-up without memory ends. Any other std::terminate goes on to the handler
// it replaced. Allocates nothing, so that it can be the program's first static constructor;
// `report` must outlive the start-up.
void reportOutOfMemoryDuringStartup(std::string_view report);
void endStartup();

void setDefaultAction(int signal, struct sigaction* previous);

// All a crash handler needs, prepared by Terminal::enter(): a handler may not allocate or
// look up.
extern volatile std::sig_atomic_t screenTaken;
extern int restoreModesFd;
extern int restoreOutputFd;
extern termios restoreModes;
extern std::string_view restoreBytes;

}  // namespace doomtools::picbatch
