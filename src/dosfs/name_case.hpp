#pragma once
// The case that the lookup rounds ignore when a typed name part is compared with a disk name.
//
// Both sides are compared in the PC character set, the disk name taken back from UTF-8 where
// every character has a code. a-z fold onto A-Z, and so do the accented letters for which the
// PC character set has both cases (é and É, ü and Ü, ç and Ç, ñ and Ñ, ...), so that a typed
// "CAFÉ" finds a directory "café". Letters whose capital the character set lacks (à, è, ...)
// stay as they are rather than losing their accent, which would make distinct names equal.

#include <string_view>

#include "base/text.hpp"

namespace doomtools {

// The host name (or typed text) in the PC character set, upper-cased as described above.
Text caseFoldedName(std::string_view name);

}  // namespace doomtools
