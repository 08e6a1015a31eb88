#pragma once
// Bad input: a damaged WAD, lump or picture file, or a picture the target cannot hold. The
// message names the problem; whoever reports it adds the file. The WAD layer raises it, and
// the picture formats above it raise the same.

#include <stdexcept>
#include <string>

namespace doomtools::dmgraph {

struct FormatError : std::runtime_error {
    explicit FormatError(const std::string& problem) : std::runtime_error(problem) {}
};

}  // namespace doomtools::dmgraph
