#pragma once
// The command line of dmgraph --show NAME|FILE [--offsets] [--colours MODE] [--scale N].

#include <optional>
#include <span>
#include <string>

#include "dmgraph/terminal_colours.hpp"

namespace doomtools::dmgraph {

struct Command;

inline constexpr int maxShowScale = 16;

struct ShowOptions {
    bool markOrigin = false;            // --offsets
    std::optional<ColourMode> colours;  // --colours; none: by the terminal's environment
    int scale = 1;                      // --scale: each pixel this many cells wide
    bool operator==(const ShowOptions&) const = default;
};

// The words after --show, in any order: one picture and the options. A word with a / or a
// picture extension is a file, set as the command's picture path and format; any other is a
// lump name, looked up as an extraction looks it up. UsageError when they are not that.
void parseShow(std::span<const std::string> rest, Command& command);

}  // namespace doomtools::dmgraph
