#pragma once
// Unicode characters as UTF-8 bytes, the form the terminal reads and shows.

#include <string>

namespace doomtools {

// U+FFFD, written for a value that is no character: a surrogate or a value past U+10FFFF.
inline constexpr char32_t replacementCharacter = 0xFFFD;

// Appends the one to four bytes of the character.
void appendUtf8(std::string& out, char32_t character);

// The character's bytes on their own.
std::string encodeUtf8(char32_t character);

}  // namespace doomtools
