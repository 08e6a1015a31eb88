#pragma once
// Plain characters written to standard output while the program's screen is up: they land at
// the print position in the colours in force, a CR LF pair moving to the start of the next row.

#include <string_view>

#include "screen/console.hpp"

namespace doomtools::picbatch {

void writeTeletype(Console& console, std::string_view text);

}  // namespace doomtools::picbatch
