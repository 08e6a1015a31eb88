#pragma once
// How many columns a terminal gives a character, by the C library's Unicode tables whatever
// locale the program runs in.

namespace doomtools::picbatch {

// 1 or 2 for a character that is shown, 0 for one that combines with the one before it or
// takes no room, -1 for one that is not a printable character.
int characterWidth(char32_t character);

}  // namespace doomtools::picbatch
