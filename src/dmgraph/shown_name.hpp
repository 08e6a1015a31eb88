#pragma once
// A name or a path as a message shows it: one line, and nothing in it that a terminal would
// act on.
//
// Lump names and paths come from WADs and command lines and may hold any byte. Shown raw, a
// newline would split the message in two and an ESC sequence could clear or retitle the
// user's terminal. So these are written as escapes: tab, newline and carriage return as \t,
// \n and \r, every other byte below 0x20 and DEL as a backslash and three octal digits
// (\033, \177). Above 0x7F the text passes as it stands where it is valid UTF-8, except the
// C1 controls U+0080 to U+009F, whose two bytes are escaped (\302\233): a UTF-8 terminal
// takes U+009B for a CSI. A byte that is not part of valid UTF-8 is escaped too (\233, \351),
// since an 8-bit terminal may take 0x80-0x9F for C1 controls, and so that a message is valid
// UTF-8 whatever the name held. A backslash stays as it is: it separates the parts of the
// paths the tool is given. What is shown holds no byte this function would escape, so showing
// it again changes nothing.

#include <string>
#include <string_view>

namespace doomtools::dmgraph {

std::string shownName(std::string_view raw);

}  // namespace doomtools::dmgraph
