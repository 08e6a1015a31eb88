#pragma once
// Texts are byte strings in the PC character set, compared byte for byte.

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace doomtools {

using Text = std::string;

inline constexpr std::size_t maxTextLength = 32767;

// Lower-case a-z become A-Z; every other byte stays as it is.
Text upperCase(std::string_view text);
constexpr char upperCaseChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The one-byte text with that code; a code outside 0-255 raises error 5.
Text charFromCode(int code, std::source_location where = std::source_location::current());

// count copies of the byte with that code; a negative count or a bad code raises error 5.
Text repeatChar(int count, int code, std::source_location where = std::source_location::current());

// first followed by second; more than 32767 bytes in all raises error 5.
Text join(std::string_view first, std::string_view second,
          std::source_location where = std::source_location::current());

}  // namespace doomtools
