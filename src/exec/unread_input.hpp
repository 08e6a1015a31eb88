#pragma once
// The keys a finished child left in its terminal's input queue, given back as the real
// terminal sent them as far as that can be told.

#include <string>

struct termios;

namespace doomtools::picbatch {

// Switches the terminal to non-canonical input, so that a line still being typed can be
// read too, and takes everything waiting, without blocking. Output held by a stop key flows
// again. The line discipline's input
// translations are undone by undoInputTranslation, judged by the modes in force before.
std::string takeUnreadInput(int terminal);

// Undoes what the line discipline did to typed bytes on their way in, where that can be
// told: CR turned into NL (ICRNL) and NL into CR (INLCR) are turned back, and a canonical
// end-of-file key, which the queue keeps as a byte 0, becomes that key again. Line edits
// (erase, kill), a dropped CR (IGNCR) and the signal keys, which empty the queue, cannot be
// undone.
std::string undoInputTranslation(std::string bytes, const ::termios& modes);

}  // namespace doomtools::picbatch
