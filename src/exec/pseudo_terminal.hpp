#pragma once
// A pseudo-terminal pair for child commands, both ends close-on-exec. The program keeps the
// slave end open as well, so that the keys a child left unread can still be taken from its
// input queue after the child has gone.

#include <termios.h>

#include <optional>
#include <string>

#include "base/unique_fd.hpp"

namespace doomtools::picbatch {

struct PseudoTerminal {
    UniqueFd master;   // non-blocking
    UniqueFd slave;    // not the program's controlling terminal
    std::string name;  // the slave's, for a child to open as its controlling terminal
};

// Opens a pair of rows x columns with these modes (null: the new terminal's own defaults),
// its echo off.
// Throws StartFailure.
PseudoTerminal openPseudoTerminal(int rows, int columns, const ::termios* modes);

// The terminal child commands run on, kept from one command to the next: opening and closing
// a pseudo-terminal costs about as much as starting a small tool. Each command gets it as a
// new one would be: rows x columns, the given modes with echo off, output not held by a
// stop key. Its input queue is the caller's to empty when a command ends.
class ChildTerminal {
  public:
    ChildTerminal(int rows, int columns) : rows_(rows), columns_(columns) {}

    // Opens it the first time; afterwards sets it back. Throws StartFailure.
    const PseudoTerminal& ready(const ::termios* modes);
    // The next command gets a terminal of its own again.
    void close() { terminal_.reset(); }

  private:
    int rows_;
    int columns_;
    std::optional<PseudoTerminal> terminal_;
    ::termios ownModes_{};  // as first opened, for a command given no modes
};

}  // namespace doomtools::picbatch
