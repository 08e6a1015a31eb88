#pragma once
// Texts crossing to the host: the program's texts are in the PC character set, while Linux
// names and arguments are UTF-8.
//
// The rule, for every text handed to the host: a byte string that is already valid UTF-8 is
// passed unchanged (a list written on Linux, or a plain ASCII name); any other is taken as the
// PC character set and each byte from 128 up becomes the UTF-8 form of its glyph. Bytes below
// 128 always stay as they are, control codes included, because the host reads them as such.
// The whole text is judged at once: a text holding both a UTF-8 sequence and a lone PC byte is
// not valid UTF-8, so all of its high bytes are read as PC characters. A run of PC characters
// that happens to form valid UTF-8 ("├⌐", bytes C3 A9) is taken as UTF-8 ("é"): the two
// readings cannot be told apart, and a name from Linux is the likelier one.

#include <string>
#include <string_view>

#include "base/text.hpp"

namespace doomtools {

// Whether the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing past
// U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The host's spelling of a text, by the rule above.
std::string hostTextFromDos(std::string_view text);

// The way back, for comparing a host name with typed text: valid UTF-8 whose every character
// has a PC code becomes those codes; anything else is returned unchanged, since no typed text
// can spell it other than byte for byte.
Text dosTextFromHost(std::string_view hostText);

}  // namespace doomtools
