#pragma once
// Reads one entry of a list: gathers its raw characters from the source, then scans them as
// one item.

#include "base/text.hpp"
#include "dosfs/char_source.hpp"

namespace doomtools {

// The next entry. Raises 62 when the data end before an entry begins (and on every read
// after that), 5 for an entry of 32767 characters or more as stored, and lets the source's own
// read failures through unchanged.
Text readFileItem(CharSource& source);

}  // namespace doomtools
