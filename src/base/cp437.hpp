#pragma once
// The PC character set: every one of the 256 codes has a glyph, the control codes included.

#include <cstdint>
#include <optional>
#include <string_view>

namespace doomtools {

// The Unicode character that shows the glyph of a code (code 0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t code);

// The same glyph as UTF-8 bytes, ready to be written to a terminal.
std::string_view cp437ToUtf8(std::uint8_t code);

// The code whose glyph is this character, if the character set has it. A plain space is 32.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

}  // namespace doomtools
