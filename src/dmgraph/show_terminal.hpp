#pragma once
// What dmgraph --show needs to know of the terminal it draws on: its width, the colours it
// draws and whether the locale can write the block glyphs. Read from the process here, so
// that the drawing itself is bytes made from values.

#include <initializer_list>
#include <string>

namespace doomtools::dmgraph {

struct TerminalFacts {
    std::string codeset;    // the locale's character set, as nl_langinfo(CODESET) names it
    std::string colorTerm;  // COLORTERM; empty when unset
    std::string term;       // TERM; empty when unset
    int columns = 80;
};

// The width of the first of `descriptors` that is a terminal reporting one, else the number
// in `columnsVariable` (COLUMNS), else 80. A descriptor that is -1 or no terminal, a width of
// 0 (a pseudo-terminal nobody sized) and a value that is not a whole number above 0 are passed
// over.
int terminalColumns(std::initializer_list<int> descriptors, const char* columnsVariable);

// The locale of the environment (LC_ALL, LC_CTYPE, LANG), the environment's COLORTERM and
// TERM, and the width of standard output, else standard error, else /dev/tty. The process's
// own locale is left as it is.
TerminalFacts processTerminalFacts();

// Whether the character set writes the block glyphs as UTF-8.
bool isUtf8(const std::string& codeset);

}  // namespace doomtools::dmgraph
