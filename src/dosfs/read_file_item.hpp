#pragma once
// Reads one entry of a list: gathers its raw characters from the source, then scans them as
// one item. And writing a list: the bytes of one entry that the reader gives back as a given
// text.

#include <optional>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "dosfs/char_source.hpp"

namespace doomtools {

// The next entry. Raises 62 when the data end before an entry begins (and on every read
// after that), 5 for an entry of 32767 characters or more as stored, and lets the source's own
// read failures through unchanged.
Text readFileItem(CharSource& source);

// `text` as one entry, without its line end: as it stands, or in double quotes when the
// reader would otherwise cut it at a comma or line end, or drop its blanks at either end.
// None when no spelling reads back as `text`: a NUL (dropped by the reader), a Ctrl-Z (the
// end of a disk file's data), or a double quote where the entry must begin with one (at its
// start, or anywhere in a text that needs quoting, since the first quote inside closes it).
std::optional<std::string> listEntryFor(std::string_view text);

}  // namespace doomtools
