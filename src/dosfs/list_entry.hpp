#pragma once
// Writing a list: the bytes of one entry that the entry reader gives back as a given text.

#include <optional>
#include <string>
#include <string_view>

namespace doomtools {

// `text` as one entry, without its line end: as it stands, or in double quotes when the
// reader would otherwise cut it at a comma or line end, or drop its blanks at either end.
// None when no spelling reads back as `text`: a NUL (dropped by the reader), a Ctrl-Z (the
// end of a disk file's data), or a double quote where the entry must begin with one (at its
// start, or anywhere in a text that needs quoting, since the first quote inside closes it).
std::optional<std::string> listEntryFor(std::string_view text);

}  // namespace doomtools
