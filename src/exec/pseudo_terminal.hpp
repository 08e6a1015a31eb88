#pragma once
// A pseudo-terminal pair for one child command, both ends close-on-exec. The program keeps
// the slave end open as well, so that the keys the child left unread can still be taken from
// its input queue after the child has gone.

#include "base/unique_fd.hpp"

struct termios;

namespace picbatch {

struct PseudoTerminal {
    UniqueFd master;  // non-blocking
    UniqueFd slave;   // not the program's controlling terminal
};

// Opens a pair of rows x columns with these modes (null: the new terminal's own defaults),
// its echo off.
// Throws StartFailure.
PseudoTerminal openPseudoTerminal(int rows, int columns, const ::termios* modes);

}  // namespace picbatch
